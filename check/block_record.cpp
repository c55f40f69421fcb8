// Record type 03, the block record: three slots of 35 characters, each a diagnosis ("D"), a
// justification ("B") or a service line ("L"), or empty. Also the date rules that every dated
// block line of a voucher obeys.

#include "check/check_run.h"
#include "check/code_list.h"
#include "check/fields.h"
#include "check/text.h"

#include <bit>

namespace rk {
namespace {

const BlockDateTexts kDiagnoseTexte{&msg::F34Diagnose, &msg::F32Diagnose, &msg::F33Diagnose};
const BlockDateTexts kBegruendungTexte{&msg::F34Begruendung, &msg::F32Begruendung, &msg::F33Begruendung};

// Is the month m0 m1 one of the months of the voucher's quarter, "01" to "04" (any other text
// has none)?
bool MonthInScheinQuartal(std::string_view quartal, char m0, char m1) {
    return quartal.size() == 2 && quartal[0] == '0' && MonthInQuarter(quartal[1], m0, m1);
}

}  // namespace

void CheckRun::EmitBlock(const MessageDef& def, std::string_view slot) {
    Emit(def, {m_nZeile, Raw(m_strSchein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr)}, SlotBase(slot));
}

void CheckRun::EmitBlock(const MessageDef& def, std::string_view slot, std::string_view own) {
    EmitBlockAt(def, SlotBase(slot), own);
}

void CheckRun::EmitBlockAt(const MessageDef& def, std::size_t base, std::string_view own, std::string_view own2) {
    Emit(def, {m_nZeile, Raw(m_strSchein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), Raw(own), Raw(own2)},
         base);
}

void CheckRun::EmitBlockAt(const MessageDef& def, std::size_t base, std::string_view own) {
    Emit(def, {m_nZeile, Raw(m_strSchein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), Raw(own)}, base);
}

bool CheckRun::CheckBlockDate(std::string_view datum, const BlockDateTexts& texts) {
    // Fast path for nearly every line: four digits TTMM in order, in the quarter, with a day from
    // 01 to 31, after a key of four bytes. It only answers "no finding"; anything else takes the
    // rules below. As integers with the first byte highest, four-byte keys compare like texts.
    if (datum.size() == 4 && m_strLetztesDatum.size() == 4 && IsNumeric(datum)) {
        const char* d = datum.data();
        char* letztes = m_strLetztesDatum.data();
        const std::uint32_t key = std::rotl(BigEndian4(d), 16);  // TTMM -> MMTT
        const int tag = TwoDigits(d);
        if (key >= BigEndian4(letztes) && tag >= 1 && tag <= 31 &&
            MonthInScheinQuartal(m_strScheinQuartal, d[2], d[3])) {
            // Stored as one word: the next line reads it back as one.
            StoreBigEndian4(letztes, key);
            return true;
        }
    }
    return CheckBlockDateRules(datum, texts);
}

bool CheckRun::CheckBlockDateRules(std::string_view datum, const BlockDateTexts& texts) {
    bool ok = true;
    const std::size_t base = BaseOf(datum, *texts.tag->field);  // the slot the date was cut from
    const std::string_view tag = Mid(datum, field::part::kTag);
    const std::string_view monat = Mid(datum, field::part::kMonat);

    // Sort order: month before day (MMTT), compared as bytes with the previous dated line of
    // the voucher. The key replaces the previous one also when it is out of order, so that one
    // line out of place gives one message.
    char keyBuf[4];
    std::size_t keyLength = 0;
    for (char c : monat) keyBuf[keyLength++] = c;
    for (char c : tag) keyBuf[keyLength++] = c;
    const std::string_view key(keyBuf, keyLength);
    if (CompareText(key, m_strLetztesDatum) < 0) {
        EmitBlockAt(*texts.sortierfolge, base, key);
        ok = false;
    }
    m_strLetztesDatum.assign(key);

    // Month: one of the three two-digit months of the voucher's quarter; a voucher without a
    // quarter has no valid month. Only the diagnosis text shows the quarter; the other texts
    // leave the second value unused.
    if (monat.size() != 2 || !MonthInScheinQuartal(m_strScheinQuartal, monat[0], monat[1])) {
        EmitBlockAt(*texts.monat, base, datum, m_strScheinQuartal);
        ok = false;
    }

    // Day: between "01" and "31" as text, and all digits; the two tests report separately.
    if (CompareText(tag, "01") < 0 || CompareText(tag, "31") > 0) {
        EmitBlockAt(*texts.tag, base, datum);
        ok = false;
    }
    if (!IsNumeric(tag)) {
        EmitBlockAt(*texts.tag, base, datum);
        ok = false;
    }
    return ok;
}

bool CheckRun::CheckBlockRecord() {
    const std::string_view line = m_strZeile;
    bool ok = true;
    for (std::size_t i = 0; i < field::kBloecke; ++i) {
        // Each line check gets the record from its slot on, so that the slot's offsets apply.
        const std::string_view slot = Mid(line, field::BlockBeginn(i));
        if (slot.empty()) continue;  // the record ends before this slot
        // The counters are raised before the check, so that a faulty line still counts.
        switch (slot[0]) {
            case 'D':
                ++m_nDiagnosen;
                if (!CheckDiagnosisLine(slot)) ok = false;
                break;
            case 'B':
                if (!CheckJustificationLine(slot)) ok = false;
                break;
            case 'L':
                ++m_nLeistungen;
                if (!CheckServiceLine(slot)) ok = false;
                break;
            case ' ':
                break;
            default:
                EmitBlock(msg::F28Block, slot, Mid(slot, field::kBlockkennzeichen));
                ok = false;
                break;
        }
    }
    return ok;
}

bool CheckRun::CheckDiagnosisLine(std::string_view line) {
    using namespace field;
    bool ok = CheckBlockDate(Mid(line, kDiagnoseDatum), kDiagnoseTexte);
    if (const std::string_view kennzeichen = Mid(line, kDiagnosekennzeichen); !Equals(kennzeichen, "2")) {
        EmitBlock(msg::F37, line, kennzeichen);
        ok = false;
    }
    if (IsBlank(Mid(line, kDiagnosetext))) EmitBlock(msg::W38, line);
    return ok;
}

bool CheckRun::CheckJustificationLine(std::string_view line) {
    using namespace field;
    const bool ok = CheckBlockDate(Mid(line, kBegruendungsDatum), kBegruendungTexte);
    // The text ends before the slot's last character, which is not looked at.
    if (IsBlank(Mid(line, kBegruendungstext))) EmitBlock(msg::W39, line);
    return ok;
}

}  // namespace rk
