// Fuzz target: runs a whole check over arbitrary bytes taken as a billing file.
//
// The bytes go into a memory file (memfd) that the run opens by its /proc path, so the check
// reads them through the same line reader, lock and all, as any billing file. Besides what the
// sanitizers catch, every run must leave valid UTF-8 message lines that begin with the record
// counter, and a tally in strictly ascending order.

#include "check/check_run.h"
#include "platform/message_box.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line = {}) {
    std::fprintf(stderr, "fuzz_check: %s: [%.*s]\n", what, static_cast<int>(line.size()), line.data());
    std::abort();
}

bool IsUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        if (c < 0x80)
            more = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        if (s.size() - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

class CheckingLog : public rk::MessageLog {
public:
    void Append(std::string_view line) override {
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits < 5 || digits >= line.size() || line[digits] != ' ') Fail("line without record counter", line);
        if (!IsUtf8(line)) Fail("line is not UTF-8", line);
    }
    void Clear() override {}
};

struct Target {
    int fd = -1;
    std::string path;
    rk::CheckRun run;
    CheckingLog log;

    Target() {
        fd = ::memfd_create("rk-fuzz", MFD_CLOEXEC);
        if (fd < 0) Fail("memfd_create");
        path = "/proc/self/fd/" + std::to_string(fd);
        run.SetMessageLog(&log);
        run.m_strDatei = path;
        run.m_strHvNr = "123456";
        run.m_strQuartal = "201123";  // quarter 201103 in its run form
        run.m_strVNr = "V1";
        run.m_strArztname = "MUSTERMANN";
        run.m_strOrt = "QUELLSTADT";
        // A file that cannot be opened would test nothing: treat it as a failure of the harness.
        rk::SetMessageBoxHandler(
            [](std::string_view text, rk::MsgButtons) -> rk::MsgAnswer { Fail("message box", text); });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Target t;
    if (::ftruncate(t.fd, 0) != 0) Fail("ftruncate");
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::pwrite(t.fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) Fail("pwrite");
        done += static_cast<std::size_t>(n);
    }
    // Inputs of odd length run for a radiologist, whose vouchers count services as diagnoses.
    t.run.m_strFach = size % 2 ? "RAD" : "AM";
    t.run.RunCheck();
    if (t.run.m_bOeffnenFehler) Fail("billing file not read");

    bool first = true;
    std::int32_t previous = 0;
    std::size_t entries = 0;
    t.run.m_listPositions.ForEach([&](const rk::PositionEntry& e) {
        if (!first && e.m_nPosition <= previous) Fail("tally out of order");
        first = false;
        previous = e.m_nPosition;
        ++entries;
    });
    if (entries != t.run.m_listPositions.GetCount()) Fail("tally count");
    return 0;
}
