#pragma once
// The EDIFACT envelope around the records of a billing file. The run drops it; the window's
// record pane finds the records behind it the same way.

#include "check/text.h"

#include <string_view>

namespace rk {

/// How many leading characters of a line are envelope (0: the line is a record), or -1 for a
/// line that is skipped whole.
constexpr int EnvelopeCut(std::string_view line) {
    if (line.empty() || line[0] != 'U') return 0;  // all four segments begin with U
    const std::string_view first9 = Left(line, 9);
    const std::string_view first8 = Left(line, 8);
    if (Equals(first9, "UNB+IBMA:")) return 43;  // interchange header
    if (Equals(first9, "UNA:+.? '")) return 52;  // service string advice with blank, then the header
    if (Equals(first8, "UNA:+.?'")) return 51;   // service string advice without blank, then the header
    if (Equals(first8, "UNZ+1+1'")) return -1;   // interchange trailer
    return 0;
}

}  // namespace rk
