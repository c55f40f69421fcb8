/*
 * Checks the HV number and the quarter entered for a run, returning the message to show or an
 * empty view when the input passes, and makes a quarter's run form.
 */
#include "inputs.h"

#include "check/text.h"
#include "platform/utf8.h"

namespace rk {

std::string_view CheckHvNrInput(std::string_view hvnr) {
    if (hvnr.empty()) return "Bitte zuerst HV-Nummer angeben!";
    if (!IsNumeric(hvnr)) return "HV-Nummer muss numerisch sein!";
    return {};
}

std::string_view CheckQuartalInput(std::string_view quartal) {
    if (Utf8Length(quartal) != 6) return "Bitte zuerst Quartal in der Form JJJJQQ angeben!";
    if (!IsNumeric(quartal)) return "Quartal muss numerisch sein!";
    const std::string_view qq = EingabeQuartal(quartal);
    // The fifth and sixth characters, as in "202403" giving "03".
    if (qq != "01" && qq != "02" && qq != "03" && qq != "04") return "Quartal muss mit 01, 02, 03 oder 04 enden!";
    return {};
}

std::string QuartalRunForm(std::string_view quartal) {
    std::string run(quartal);
    // Texts of four bytes or fewer are returned unchanged; "202403" becomes "202423".
    if (run.size() > 4) run[4] = '2';
    return run;
}

}  // namespace rk
