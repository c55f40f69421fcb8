// The run driver: reads the billing file, removes the EDIFACT envelope, checks record numbers,
// record types, the record key and the order of records, and hands each record to its check.

#include "check/check_run.h"
#include "check/envelope.h"
#include "check/fields.h"
#include "check/text.h"
#include "platform/codepage.h"
#include "platform/failure_text.h"
#include "platform/line_reader.h"

#include <algorithm>

namespace rk {
namespace {

struct WaitCursor {
    CheckHost* host;
    explicit WaitCursor(CheckHost* h) : host(h) {
        if (host) host->BeginWaitCursor();
    }
    ~WaitCursor() {
        if (host) host->EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

ReadFailure FailureOf(LineReader::OpenResult r) {
    switch (r) {
        case LineReader::OpenResult::Ok:
            return ReadFailure::None;
        case LineReader::OpenResult::NotFound:
            return ReadFailure::NotFound;
        case LineReader::OpenResult::NoPermission:
            return ReadFailure::NoPermission;
        case LineReader::OpenResult::Locked:
            return ReadFailure::Locked;
        case LineReader::OpenResult::NotAFile:
            return ReadFailure::NotAFile;
        case LineReader::OpenResult::Failed:
            break;
    }
    return ReadFailure::Other;
}

// Where the summary record (99) stands in the file read so far.
enum class SummaryState : unsigned char {
    None,      // none yet
    Last,      // one, and it is the last record so far
    Followed,  // one, and another record came after it
    Several,   // more than one
};

}  // namespace

/// The counts the driver carries from record to record. Numbers only: the loop keeps them in
/// registers.
struct CheckRun::DriverState {
    int expected = -1;  // record number the next record must carry, after raising it
    SummaryState summary = SummaryState::None;
    int dependants = 0;    // records 02 since the last record 01
    int eeaAddresses = 0;  // records 06 with address mark "3" since the last record 01
};

void CheckRun::MarkVoucherContents() {
    if (Equals(m_strFach, "RAD")) {
        // For radiologists the service lines stand in for the diagnoses.
        if (m_nLeistungen > 0) m_bHatLeistungen = m_bHatDiagnosen = true;
    } else {
        if (m_nDiagnosen > 0) m_bHatDiagnosen = true;
        if (m_nLeistungen > 0) m_bHatLeistungen = true;
    }
}

bool CheckRun::NotRead(ReadFailure failure, std::string_view what, int error) {
    // Told in the outcome, not here: the host shows it (a box, stderr), and runs in threads of
    // their own share nothing.
    m_bOeffnenFehler = m_bFehler = true;
    m_failure = failure;
    m_strFailure = ReadFailureText(what, m_strDatei, error);
    return false;
}

inline bool CheckRun::TakeRecord(std::string_view raw, std::uint64_t lineNumber, std::uint64_t lineOffset) {
    const int cut = EnvelopeCut(raw);
    if (cut < 0) return false;
    if (cut > 0) {
        if (raw.size() <= static_cast<std::size_t>(cut)) return false;  // nothing left of the line
        raw.remove_prefix(static_cast<std::size_t>(cut));
    }
    m_strZeile.assign(raw);
    m_place = {lineNumber, lineOffset, static_cast<std::size_t>(cut)};
    return true;
}

inline void CheckRun::CheckRecordNumber(DriverState& s) {
    const std::string_view satznummer = Mid(m_strZeile, field::kSatznummer);
    AssignText(m_strSatznummer, satznummer);
    ++s.expected;
    if (s.summary == SummaryState::Last) s.summary = SummaryState::Followed;
    const int number = Atoi(satznummer);  // from the line: reading the copy back at once stalls
    if (number != s.expected) {
        Emit(msg::F03, {m_nZeile, Raw(m_strSatznummer), s.expected});
        m_bFehler = true;
        s.expected = number;
    }
}

inline void CheckRun::CloseInsuredPerson(int dependants, int eeaAddresses) {
    if (Equals(m_vt, "93") && eeaAddresses == 0)
        Emit(msg::W54, {m_nZeile, Raw(m_strSchein), ZunameArg(), VornameArg()});
    if (dependants == 0 && !m_strPendingMsg.empty()) {
        if (m_queue)
            m_queue->AddMade(m_pending, m_strPendingMsg);
        else
            AddMessage(m_pending.With(m_strPendingMsg));
        m_bWarnungen = true;
    }
}

[[gnu::always_inline]] inline bool CheckRun::DispatchRecord(DriverState& s) {
    const std::string_view line = m_strZeile;
    const std::string_view satzart = Mid(line, field::kSatzart);
    // The type as one number of two bytes: one jump instead of a comparison per type. A type cut
    // short by the end of the record is none of them.
    switch (satzart.size() == 2 ? Key2(satzart[0], satzart[1]) : 0u) {
        case Key2('0', '0'):
            AssignCp850AsUtf8(m_strDiskArztname, Mid(line, field::kArztname));
            AssignCp850AsUtf8(m_strDiskOrt, Mid(line, field::kArztOrt));
            m_satzschluessel.assign(Mid(line, field::kSatzschluessel));
            return CheckDoctorRecord();
        case Key2('0', '1'):
            ++m_nAnzahl01;
            m_nDiagnosen = m_nLeistungen = 0;
            if (m_nAnzahl01 > 1) CloseInsuredPerson(s.dependants, s.eeaAddresses);
            s.eeaAddresses = s.dependants = 0;
            m_strPendingMsg.clear();
            m_pending = {};
            return CheckInsuredRecord(m_vt);
        case Key2('0', '2'):
            ++m_nAnzahl02;
            ++s.dependants;
            return CheckDependantRecord(m_vt);
        case Key2('0', '3'): {
            ++m_nAnzahl03;
            m_bOhneSatzart03 = false;
            const bool ok = CheckBlockRecord();
            MarkVoucherContents();
            return ok;
        }
        case Key2('0', '6'): {
            ++m_nAnzahl06;
            const bool ok = CheckAddressRecord(m_vt, m_adressKz);
            if (Equals(m_adressKz, "3")) ++s.eeaAddresses;
            return ok;
        }
        case Key2('9', '9'):
            s.summary = s.summary == SummaryState::None ? SummaryState::Last : SummaryState::Several;
            return CheckSummaryRecord();
        default:
            Emit(msg::W02, {m_nZeile, Raw(m_strSchein), Raw(satzart)});
            return true;
    }
}

inline void CheckRun::CheckRecordKey() {
    const std::string_view key = Mid(m_strZeile, field::kSatzschluessel);
    if (!SameText(key, m_satzschluessel)) {
        Emit(msg::F29, {m_nZeile, Raw(m_strSchein), Raw(key), Raw(m_satzschluessel)});
        m_bFehler = true;
    }
}

void CheckRun::CheckEndOfFile(DriverState s) {
    CloseInsuredPerson(s.dependants, s.eeaAddresses);  // the last insured person of the file
    if (!m_bArztsatzErster) {
        Emit(msg::F01, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    }
    const MessageDef* summary = nullptr;
    switch (s.summary) {
        case SummaryState::None:
            summary = &msg::F40;
            break;
        case SummaryState::Followed:
            summary = &msg::F43;
            break;
        case SummaryState::Several:
            summary = &msg::F41;
            break;
        case SummaryState::Last:
            break;
    }
    if (summary) {
        Emit(*summary, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    }
}

bool CheckRun::RunCheck() {
    if (!m_lineThread || !m_pList) return CheckFile();
    FindingQueue queue(*m_pList);
    struct Detach {
        FindingQueue*& queue;
        ~Detach() { queue = nullptr; }
    } detach{m_queue};
    m_queue = &queue;
    const bool ok = CheckFile();
    m_queue = nullptr;
    queue.Finish();
    return ok;
}

bool CheckRun::CheckFile() {
    WaitCursor wait(m_pHost);
    ResetRunState();
    if (m_pList) m_pList->Clear();

    LineReader reader;
    if (const LineReader::OpenResult opened = reader.Open(m_strDatei); opened != LineReader::OpenResult::Ok)
        return NotRead(FailureOf(opened), "Fehler beim Öffnen von ", reader.Error());

    DriverState state;
    std::string_view raw;
    unsigned progressTick = 0;
    while (reader.Next(raw)) {
        if (m_pHost && (++progressTick & 0x1FFF) == 0) m_pHost->Progress(reader.BytesRead(), reader.FileSize());
        if (!TakeRecord(raw, reader.LineNumber(), reader.LineOffset())) continue;  // an envelope line
        CheckRecordNumber(state);
        if (!DispatchRecord(state)) m_bFehler = true;
        CheckRecordKey();
        ++m_nZeile;
    }

    // A file that cannot be read to its end, or that another program changed meanwhile, has not
    // been checked: say so, and report it like a file that could not be opened rather than as a
    // finished run.
    if (reader.ReadFailed() || reader.Changed()) {
        reader.Close();
        return NotRead(reader.Changed() ? ReadFailure::Changed : ReadFailure::ReadError, "Fehler beim Lesen von ",
                       reader.Error());
    }
    reader.Close();
    if (m_pHost) m_pHost->Progress(reader.BytesRead(), reader.FileSize());

    // The messages about the end of the file stand at its last line.
    m_place = {std::max<std::uint64_t>(reader.LineNumber(), 1), reader.LineOffset(), 0};
    CheckEndOfFile(state);

    if (m_pHost) m_pHost->EnableDlgItemDrucken(true);
    return !m_bFehler;
}

}  // namespace rk
