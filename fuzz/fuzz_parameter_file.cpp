// Fuzz target: reads arbitrary bytes as the parameter file rk2.par.
//
// Whatever the file holds, the values are valid UTF-8 and no longer than the fixed part allows.
// And what rk read it writes back before a check: reading that line again must give the same
// values, or every start would change the inputs a little more.

#include "app/parameter_file.h"
#include "platform/utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view value) {
    std::fprintf(stderr, "fuzz_parameter_file: %s: [%.*s]\n", what, static_cast<int>(value.size()), value.data());
    std::abort();
}

void CheckField(const char* name, std::string_view value, std::size_t maxChars) {
    if (!rk::IsValidUtf8(value)) Fail(name, value);
    if (maxChars && rk::Utf8Length(value) > maxChars) Fail(name, value);
    if (maxChars && !value.empty() && value.back() == ' ') Fail(name, value);
}

bool HasBlank(std::string_view text) { return text.find(' ') != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const rk::ParameterValues v = rk::ParseParameterText(bytes);
    CheckField("datei", v.datei, 0);
    CheckField("hvNr", v.hvNr, 0);
    CheckField("quartal", v.quartal, 0);
    CheckField("vnr", v.vnr, 5);
    CheckField("arztname", v.arztname, 20);
    CheckField("ort", v.ort, 20);
    CheckField("fach", v.fach, 3);

    // Values the window could have written: a path, and HV number and quarter as one word each.
    if (v.hvNr.empty() || v.quartal.empty() || HasBlank(v.hvNr) || HasBlank(v.quartal)) return 0;
    if (v.datei.find_first_not_of(' ') == std::string::npos) return 0;
    // A byte-order mark at the start is what editors put there, and is dropped when read.
    if (v.datei.starts_with("\xEF\xBB\xBF")) return 0;
    const std::string line = rk::FormatParameterLine(v);
    if (!(rk::ParseParameterText(line) == v)) Fail("read back differently", line);
    return 0;
}
