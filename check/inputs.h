#pragma once
// Checks of the run inputs that both the window and rkcheck make, with the window's messages.

#include "check/text.h"

#include <string>
#include <string_view>

namespace rk {

/// Empty when the HV number is acceptable, else the message ("Bitte zuerst HV-Nummer angeben!",
/// "HV-Nummer muss numerisch sein!").
std::string_view CheckHvNrInput(std::string_view hvnr);

/// Empty when the quarter JJJJQQ is acceptable, else the message. Counts characters, not bytes.
std::string_view CheckQuartalInput(std::string_view quartal);

/// The form the run uses: the fifth character replaced by '2' (JJJJQQ -> JJJJ2Q).
std::string QuartalRunForm(std::string_view quartal);

/// The year JJ of a quarter JJJJQQ, or of its run form JJJJ2Q (shorter when the text is).
constexpr std::string_view EingabeJahr(std::string_view quartal) { return Mid(quartal, 2, 2); }
/// The quarter QQ of a quarter JJJJQQ, "2Q" in its run form JJJJ2Q (shorter when the text is).
constexpr std::string_view EingabeQuartal(std::string_view quartal) { return Mid(quartal, 4, 2); }

}  // namespace rk
