// A service line (block mark "L") of a block record: date, fee position, count; every line,
// faulty or not, adds its position and count to the run's tally.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"

namespace rk {
namespace {

const BlockDateTexts kLeistungTexte{&msg::F34Leistung, &msg::F32Leistung, &msg::F33Leistung};

}  // namespace

bool CheckRun::CheckServiceLine(std::string_view line) {
    using namespace field;
    bool ok = CheckBlockDate(Mid(line, kLeistungsDatum), kLeistungTexte);

    // Fast path for a well-formed position and count ("000" and four digits, "00" and two digits
    // not "00"): no finding, and the tally entry from the digits. Anything else takes the rules.
    constexpr FieldDef kVorsatz = PartOf(kPositionsnummer, part::kPositionVorsatz);
    constexpr FieldDef kGebuehrenposition = PartOf(kPositionsnummer, part::kGebuehrenposition);
    constexpr FieldDef kAnzahlVorsatz = PartOf(kAnzahl, part::kAnzahlVorsatz);
    constexpr FieldDef kAnzahlWert = PartOf(kAnzahl, part::kAnzahlWert);
    if (line.size() >= kAnzahl.offset + kAnzahl.length) {
        const char* p = line.data();
        if (Equals(Mid(line, kVorsatz), "000") && IsNumeric(Mid(line, kGebuehrenposition)) &&
            Equals(Mid(line, kAnzahlVorsatz), "00") && IsNumeric(Mid(line, kAnzahlWert)) &&
            !Equals(Mid(line, kAnzahlWert), "00")) {
            const char* gebuehrenposition = p + kGebuehrenposition.offset;
            m_listPositions.AddPosition(
                PositionEntry(TwoDigits(gebuehrenposition) * 100 + TwoDigits(gebuehrenposition + 2),
                              TwoDigits(p + kAnzahlWert.offset)));
            return ok;
        }
    }

    const std::string_view position = Mid(line, kPositionsnummer);
    const std::string_view anzahl = Mid(line, kAnzahl);
    const std::string_view anzahlWert = Mid(anzahl, part::kAnzahlWert);

    // Position: "000" and a four-digit fee position; the two tests report separately.
    if (!Equals(Mid(position, part::kPositionVorsatz), "000")) {
        EmitBlock(msg::F27, line, position);
        ok = false;
    }
    if (!IsNumeric(Mid(position, part::kGebuehrenposition))) {
        EmitBlock(msg::F27, line, position);
        ok = false;
    }

    // Count: "00" and a two-digit count that is not 0.
    if (!Equals(Mid(anzahl, part::kAnzahlVorsatz), "00")) {
        EmitBlock(msg::F28Anzahl, line, anzahl);
        ok = false;
    }
    if (Equals(anzahlWert, "00")) EmitBlock(msg::W28, line, anzahl);
    if (!IsNumeric(anzahlWert)) {
        EmitBlock(msg::F28Anzahl, line, anzahl);
        ok = false;
    }

    // The tally takes what the fields give as numbers, also from a faulty line. A position field
    // that the end of the record cuts to "0000" is the one line left out.
    if (!Equals(position, "0000")) m_listPositions.AddPosition(PositionEntry(Atoi(position), Atoi(anzahlWert)));
    return ok;
}

}  // namespace rk
