// A service line (block mark "L") of a block record: date, fee position, count; every line,
// faulty or not, adds its position and count to the run's tally.

#include "check/check_run.h"
#include "check/text.h"

namespace rk {
namespace {

const BlockDateTexts kLeistungTexte{&msg::F34Leistung, &msg::F32Leistung, &msg::F33Leistung};

}  // namespace

bool CheckRun::CheckServiceLine(std::string_view line) {
    bool ok = CheckBlockDate(Mid(line, 5, 4), kLeistungTexte);

    // Position: "000" and a four-digit fee position; the two tests report separately.
    const std::string_view position = Mid(line, 9, 7);
    if (!Equals(Left(position, 3), "000")) {
        EmitBlock(msg::F27, position);
        ok = false;
    }
    if (!IsNumeric(Mid(position, 3, 4))) {
        EmitBlock(msg::F27, position);
        ok = false;
    }

    // Count: "00" and a two-digit count that is not 0.
    const std::string_view anzahl = Mid(line, 24, 4);
    const std::string_view anzahlWert = Mid(anzahl, 2, 2);
    if (!Equals(Left(anzahl, 2), "00")) {
        EmitBlock(msg::F28Anzahl, anzahl);
        ok = false;
    }
    if (Equals(anzahlWert, "00")) EmitBlock(msg::W28, anzahl);
    if (!IsNumeric(anzahlWert)) {
        EmitBlock(msg::F28Anzahl, anzahl);
        ok = false;
    }

    // The tally takes what the fields give as numbers, also from a faulty line. A position field
    // that the end of the record cuts to "0000" is the one line left out.
    if (!Equals(position, "0000")) m_listPositions.AddPosition(PositionEntry(Atoi(position), Atoi(anzahlWert)));
    return ok;
}

}  // namespace rk
