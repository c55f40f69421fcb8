// Fuzz target: runs a whole check over arbitrary bytes taken as a billing file.
//
// The bytes go into a memory file (memfd) that the run opens by its /proc path, so the check
// reads them through the same line reader, lock and all, as any billing file. Besides what the
// sanitizers catch, every finding must hold together with its line and with the bytes it points
// at (see CheckingLog), and the tally must be in strictly ascending order.

#include "check/check_run.h"
#include "platform/line_reader.h"
#include "platform/utf8.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view line = {}) {
    std::fprintf(stderr, "fuzz_check: %s: [%.*s]\n", what, static_cast<int>(line.size()), line.data());
    std::abort();
}

// Is `part` a piece of `whole`?
bool Inside(std::string_view part, std::string_view whole) {
    const std::less_equal<const char*> le;
    return le(whole.data(), part.data()) && le(part.data() + part.size(), whole.data() + whole.size());
}

class CheckingLog : public rk::MessageLog {
public:
    std::string_view file;  // the bytes the run reads

    void Add(const rk::Finding& f) override {
        const std::string_view line = f.text;
        if (!rk::IsValidUtf8(line)) Fail("line is not UTF-8", line);
        if (!f.def) Fail("finding without catalogue entry", line);

        // The line: record counter, voucher number (or five blanks), code.
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (digits < 5 || digits >= line.size() || line[digits] != ' ') Fail("line without record counter", line);
        char counter[16];
        std::snprintf(counter, sizeof counter, "%05d", f.record);
        if (line.substr(0, digits) != counter) Fail("record counter differs from the finding's", line);
        const bool hasVoucher = f.def->format.starts_with("%05d %s");
        if (hasVoucher && !line.substr(digits + 1).starts_with(f.voucher))
            Fail("voucher not where the line has it", line);
        if (!hasVoucher && !f.voucher.empty()) Fail("voucher on a line without one", line);
        const std::size_t code = digits + 1 + (hasVoucher ? f.voucher.size() : 5) + 1;
        if (line.substr(code, 3) != f.def->code || line.substr(code + 3, 1) != " ")
            Fail("code not after the voucher", line);
        // A whole voucher number (five characters; a short record gives a shorter one) after a
        // five-digit counter puts the code at column 12.
        if (digits == 5 && (!hasVoucher || rk::Utf8Length(f.voucher) == 5) &&
            rk::Utf8Length(line.substr(0, code)) != 12)
            Fail("code not at column 12", line);

        // The place: a line start in the file, counted from 1.
        if (f.line < 1 || f.offset > file.size()) Fail("place outside the file", line);
        if (f.offset > 0 && file[f.offset - 1] != '\n') Fail("offset is no line start", line);
        if (static_cast<std::uint64_t>(
                std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(f.offset), '\n')) +
                1 !=
            f.line)
            Fail("line number does not match the offset", line);

        // The field: inside the physical line, as the reader gives it.
        if (f.def->field) {
            if (f.field != f.def->field) Fail("field differs from the catalogue's", line);
            std::string_view physical = file.substr(f.offset);
            physical = physical.substr(0, std::min(physical.find('\n'), physical.find('\x1a')));
            if (physical.size() < file.size() - f.offset && file[f.offset + physical.size()] == '\n' &&
                physical.ends_with('\r'))
                physical.remove_suffix(1);
            physical = physical.substr(0, rk::LineReader::kMaxKeptLine);
            if (f.column < 1 || f.column - 1 + f.length > physical.size() || f.length > f.field->length)
                Fail("field outside its line", line);
        } else {
            if (f.field || f.column != 0 || f.length != 0) Fail("column without a field", line);
            if (f.def->whole == rk::Whole::None) Fail("neither field nor whole record, voucher or file", line);
        }

        // The value: what the line shows, so a part of it.
        if (!rk::IsValidUtf8(f.value)) Fail("value is not UTF-8", f.value);
        if (!f.value.empty() && !Inside(f.value, line)) Fail("value is not a part of the line", line);
        if (f.def->value.first < 0 && !f.value.empty()) Fail("value where the line shows none", line);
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
    t.log.file = std::string_view(reinterpret_cast<const char*>(data), size);
    t.run.RunCheck();
    // A file that cannot be read would test nothing: a failure of the harness.
    if (const rk::RunOutcome outcome = t.run.Outcome(); !outcome.Checked())
        Fail("billing file not read", outcome.message);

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
