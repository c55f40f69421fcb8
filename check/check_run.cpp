#include "check_run.h"

#include <algorithm>
#include <functional>

namespace rk {

CheckRun::CheckRun() { ResetRunState(); }

void CheckRun::ResetRunState() {
    m_nZeile = 1;
    m_nAnzahl01 = m_nAnzahl02 = m_nAnzahl03 = m_nAnzahl06 = 0;
    m_nSoll01 = m_nSoll02 = m_nSoll03 = m_nSoll06 = 0;
    m_nFaelleMitglieder = m_nFaelleGkkAndere = m_nFaelleFremdkassen = m_nFaelleGrenzgaenger = 0;
    m_nFaelleFuersorge = m_nFaelleKriegsbeschaedigte = m_nFaelleEwr = m_nFaelleEisenbahn = m_nFaelleBauern = 0;
    m_bOeffnenFehler = m_bFehler = m_bWarnungen = false;
    m_bArztsatzErster = m_bOhneSatzart03 = false;
    m_bHatLeistungen = m_bHatDiagnosen = true;
    m_nDiagnosen = m_nLeistungen = 0;
    m_strSatznummer.clear();
    m_strSchein = "00000";
    m_strPendingMsg.clear();
    m_pending = {};
    m_place = {};
    m_failure = ReadFailure::None;
    m_strFailure.clear();
    // A run must not show the doctor or the patients of the file checked before it, and the same
    // file must always give the same result: these start empty in every run.
    m_strDiskArztname.clear();
    m_strDiskOrt.clear();
    m_strZuname.clear();
    m_strVorname.clear();
    m_strSvNr.clear();
    m_strLetztesDatum.clear();
    m_strScheinQuartal.clear();
    m_strZeile.clear();
    m_vt.clear();
    m_adressKz.clear();
    m_satzschluessel.clear();
    // Each run starts with an empty tally, so that a run never adds to the last one's positions
    // and the position statement can be printed again after the run.
    m_listPositions.RemoveAll();
}

void CheckRun::AddMessage(const Finding& finding) {
    if (m_pList) m_pList->Add(finding);
}

RunOutcome CheckRun::Outcome() const {
    RunOutcome outcome;
    if (m_bOeffnenFehler) {
        outcome.result = RunResult::NotRead;
        outcome.failure = m_failure == ReadFailure::None ? ReadFailure::Other : m_failure;
        outcome.message = m_strFailure;
    } else if (m_bFehler) {
        outcome.result = RunResult::Errors;
    } else if (m_bWarnungen) {
        outcome.result = RunResult::Warnings;
    }
    return outcome;
}

Finding PreparedFinding::With(std::string_view text) const {
    const auto part = [text](Placed p) -> std::string_view {
        return p.end > p.begin ? text.substr(p.begin, p.end - p.begin) : "";
    };
    Finding f;
    f.def = def;
    f.line = line;
    f.offset = offset;
    f.record = record;
    f.voucher = part(voucher);
    f.field = def ? def->field : nullptr;
    f.column = column;
    f.length = length;
    f.value = part(value);
    f.text = text;
    return f;
}

std::size_t CheckRun::SlotBase(std::string_view slot) const {
    const std::string_view record = m_strZeile;
    const std::less_equal<const char*> le;
    if (slot.empty() || !le(record.data(), slot.data()) || !le(slot.data(), record.data() + record.size())) return 0;
    return static_cast<std::size_t>(slot.data() - record.data());
}

std::size_t CheckRun::BaseOf(std::string_view cut, const FieldDef& f) const {
    if (cut.empty()) return m_strZeile.size();
    const std::size_t at = SlotBase(cut);
    return at >= f.offset ? at - f.offset : 0;
}

void CheckRun::Prepare(PreparedFinding& p, std::string& out, const MessageDef& def, std::initializer_list<FmtArg> args,
                       std::size_t base) const {
    // Only the placeholders up to the voucher number and the value are noted.
    std::array<Placed, 8> placed{};
    const auto noted = static_cast<std::size_t>(std::max(def.value.last + 1, def.voucher ? 2 : 0));
    out.clear();
    AppendFormat(out, def.format, args, std::span(placed).first(noted));

    p.def = &def;
    p.line = m_place.line;
    p.offset = m_place.offset;
    p.record = m_nZeile;  // every format prints it first
    p.voucher = def.voucher ? placed[1] : Placed{};
    p.value = def.value.first >= 0 ? Placed{placed[static_cast<std::size_t>(def.value.first)].begin,
                                            placed[static_cast<std::size_t>(def.value.last)].end}
                                   : Placed{};
    if (def.field) {
        // The field as the record holds it: a short record cuts it, down to nothing at its end.
        const std::size_t start = base + def.field->offset;
        const std::size_t size = m_strZeile.size();
        const std::size_t at = std::min(start, size);
        p.column = static_cast<unsigned>(m_place.prefix + at + 1);
        p.length = static_cast<unsigned>(std::min<std::size_t>(def.field->length, size - at));
    } else {
        p.column = p.length = 0;
    }
}

void CheckRun::Emit(const MessageDef& def, std::initializer_list<FmtArg> args, std::size_t base) {
    if (def.IsWarning()) m_bWarnungen = true;
    if (!m_pList) return;
    PreparedFinding p;
    Prepare(p, m_msgBuf, def, args, base);
    m_pList->Add(p.With(m_msgBuf));
}

}  // namespace rk
