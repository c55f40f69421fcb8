#include "check_run.h"

#include "platform/codepage.h"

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
    m_namesShown = false;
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

std::string CheckRun::Zuname() const {
    std::string name;
    AppendCp850AsUtf8(name, TrimRight(m_strZuname));
    return name;
}

std::string CheckRun::Vorname() const {
    std::string name;
    AppendCp850AsUtf8(name, TrimRight(m_strVorname));
    return name;
}

void CheckRun::ShowNames() {
    AssignCp850AsUtf8(m_zunameShown, TrimRight(m_strZuname));
    AssignCp850AsUtf8(m_vornameShown, TrimRight(m_strVorname));
    m_namesShown = true;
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

void CheckRun::Place(PreparedFinding& p, const MessageDef& def, std::size_t base) const {
    p.def = &def;
    p.line = m_place.line;
    p.offset = m_place.offset;
    p.record = m_nZeile;  // every format prints it first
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

std::string_view CheckRun::Prepare(PreparedFinding& p, const MessageDef& def, std::initializer_list<FmtArg> args,
                                   std::size_t base) {
    Place(p, def, base);
    return FillFindingLine(m_line, p, args);
}

void CheckRun::Emit(const MessageDef& def, std::initializer_list<FmtArg> args, std::size_t base) {
    if (def.IsWarning()) m_bWarnungen = true;
    if (!m_pList) return;
    PreparedFinding p;
    Place(p, def, base);
    if (m_queue) {
        m_queue->Add(p, args);
        return;
    }
    const std::string_view text = FillFindingLine(m_line, p, args);
    m_pList->Add(p.With(text));
}

}  // namespace rk
