// Fuzz target: rk's command line. The bytes are split at NUL into arguments, as the system
// hands them over; the counting rules must hold for any of them, and the automatic-mode number
// must be the C library's reading of the last argument, clamped to int.

#include "app/command_line.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_command_line: %s\n", what);
    std::abort();
}

// strtol as atoi would be if it did not overflow: from leading white space, a sign and digits.
int Reference(const std::string& text) {
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size > 0) {
        args.emplace_back();
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == 0)
                args.emplace_back();
            else
                args.back() += static_cast<char>(data[i]);
        }
    }
    const rk::Arguments a = rk::SplitArguments(args);
    if (a.count != args.size()) Fail("count");
    if (a.kommandozeile != !args.empty()) Fail("kommandozeile");
    if (a.CountAccepted() != (args.size() == 0 || args.size() == 1 || args.size() == 2 || args.size() == 9))
        Fail("accepted counts");
    for (std::size_t k = 0; k < rk::kValueArguments; ++k) {
        // An argument is taken when another one follows it.
        const std::string expected = k + 1 < args.size() ? args[k] : std::string();
        if (a.values[k] != expected) Fail("value of an argument");
    }
    // strtol stops at a NUL, which cannot be in an argument; it also reads "0x" as 0 like atoi.
    const int nAuto = args.size() >= 2 ? Reference(args.back()) : 0;
    if (a.nAuto != nAuto) Fail("automatic-mode number");
    return 0;
}
