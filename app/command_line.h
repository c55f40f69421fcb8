#pragma once
// The nine positional arguments of rk: "HVNR Quartal(YYYYMM) Fach VNr Ort Datei Arztname
// Fehlerdatei Auto". The system hands them over already split, one argument per element.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

/// The message shown for a wrong number of arguments.
inline constexpr std::string_view kUsage =
    "Verwendung: RK.EXE HVNR Quartal(YYYYMM) Fach VNr Ort Datei Arztname Fehlerdatei Auto";

/// Number of arguments that name a value (all but Auto).
inline constexpr std::size_t kValueArguments = 8;

struct Arguments {
    /// Arguments 1 to 8 in their order (HVNR, Quartal, Fach, VNr, Ort, Datei, Arztname,
    /// Fehlerdatei); empty where the command line did not reach them.
    std::array<std::string, kValueArguments> values;
    int nAuto = 0;               // from the last argument
    std::size_t count = 0;       // number of arguments
    bool kommandozeile = false;  // any argument given

    /// None, one, two or nine arguments; any other number gets the usage message.
    bool CountAccepted() const { return count == 0 || count == 1 || count == 2 || count == 9; }
};

/// Takes the arguments (without the program's name) by the counting rules of the program:
/// an argument fills the value of its position when another argument follows it (so one
/// argument fills nothing, two fill the HV number); the last argument, when there are at least
/// two, is the automatic-mode number (decimal, 0 without digits).
Arguments SplitArguments(const std::vector<std::string>& args);

}  // namespace rk
