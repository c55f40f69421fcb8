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

    // Fast path for a well-formed position and count ("000" and four digits, "00" and two digits
    // not "00"): no finding, and the tally entry from the digits. Anything else takes the rules.
    if (line.size() >= 28) {
        const char* p = line.data();
        if (Equals(Mid(line, 9, 3), "000") && IsNumeric(Mid(line, 12, 4)) && Equals(Mid(line, 24, 2), "00") &&
            IsNumeric(Mid(line, 26, 2)) && !Equals(Mid(line, 26, 2), "00")) {
            m_listPositions.AddPosition(PositionEntry(TwoDigits(p + 12) * 100 + TwoDigits(p + 14), TwoDigits(p + 26)));
            return ok;
        }
    }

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
