// The run driver: reads the billing file, removes the EDIFACT envelope, checks record numbers,
// record types, the record key and the order of records, and hands each record to its check.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"
#include "platform/codepage.h"
#include "platform/line_reader.h"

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

// Envelope segments: returns how many leading characters of a line to drop (0: a record),
// or -1 for a line that is skipped whole.
int EnvelopeCut(std::string_view line) {
    if (line.empty() || line[0] != 'U') return 0;  // all four segments begin with U
    const std::string_view first9 = Left(line, 9);
    const std::string_view first8 = Left(line, 8);
    if (Equals(first9, "UNB+IBMA:")) return 43;  // interchange header
    if (Equals(first9, "UNA:+.? '")) return 52;  // service string advice with blank, then the header
    if (Equals(first8, "UNA:+.?'")) return 51;   // service string advice without blank, then the header
    if (Equals(first8, "UNZ+1+1'")) return -1;   // interchange trailer
    return 0;
}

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

}  // namespace

void CheckRun::MarkVoucherContents() {
    if (Equals(m_strFach, "RAD")) {
        // For radiologists the service lines stand in for the diagnoses.
        if (m_nLeistungen > 0) m_bHatLeistungen = m_bHatDiagnosen = true;
    } else {
        if (m_nDiagnosen > 0) m_bHatDiagnosen = true;
        if (m_nLeistungen > 0) m_bHatLeistungen = true;
    }
}

bool CheckRun::RunCheck() {
    WaitCursor wait(m_pHost);

    ResetRunState();
    int expected = -1;     // record number the next record must carry, after raising it
    int summaryState = 0;  // 0 none, 1 last so far, 10 followed by a record, 11+ several
    int dependants = 0;    // records 02 since the last record 01
    int eeaAddresses = 0;  // records 06 with address mark "3" since the last record 01
    std::string strVT;     // carrier code of the current insured person
    std::string strAdressKz;
    std::string referenceKey;

    if (m_pList) m_pList->Clear();

    LineReader reader;
    if (const LineReader::OpenResult opened = reader.Open(m_strDatei); opened != LineReader::OpenResult::Ok) {
        // Told in the outcome, not here: the host shows it (a box, stderr), and runs in
        // threads of their own share nothing.
        m_bOeffnenFehler = m_bFehler = true;
        m_failure = FailureOf(opened);
        m_strFailure = "Fehler beim Öffnen von " + m_strDatei;
        return false;
    }

    std::string_view raw;
    unsigned progressTick = 0;
    while (reader.Next(raw)) {
        if (m_pHost && (++progressTick & 0x1FFF) == 0) m_pHost->Progress(reader.BytesRead(), reader.FileSize());

        const int cut = EnvelopeCut(raw);
        if (cut < 0) continue;
        if (cut > 0) {
            if (raw.size() <= static_cast<std::size_t>(cut)) continue;  // nothing left of the line
            raw.remove_prefix(static_cast<std::size_t>(cut));
        }
        m_strZeile.assign(raw);
        const std::string_view line = m_strZeile;
        m_place = {reader.LineNumber(), reader.LineOffset(), static_cast<std::size_t>(cut)};

        // Record number
        const std::string_view satznummer = Mid(line, field::kSatznummer);
        AssignText(m_strSatznummer, satznummer);
        ++expected;
        if (summaryState == 1) summaryState = 10;
        const int number = Atoi(satznummer);  // from the line: reading the copy back at once stalls
        if (number != expected) {
            Emit(msg::F03, {m_nZeile, Raw(m_strSatznummer), expected});
            m_bFehler = true;
            expected = number;
        }

        // Record type
        const std::string_view satzart = Mid(line, field::kSatzart);
        bool ok = true;
        if (Equals(satzart, "00")) {
            AssignCp850AsUtf8(m_strDiskArztname, Mid(line, field::kArztname));
            AssignCp850AsUtf8(m_strDiskOrt, Mid(line, field::kArztOrt));
            referenceKey.assign(Mid(line, field::kSatzschluessel));
            ok = CheckDoctorRecord();
        } else if (Equals(satzart, "01")) {
            ++m_nAnzahl01;
            m_nDiagnosen = m_nLeistungen = 0;
            if (m_nAnzahl01 > 1) {
                if (Equals(strVT, "93") && eeaAddresses == 0)
                    Emit(msg::W54, {m_nZeile, Raw(m_strSchein), U8(m_strZuname), U8(m_strVorname)});
                if (dependants == 0 && !m_strPendingMsg.empty()) {
                    AddMessage(m_pending.With(m_strPendingMsg));
                    m_bWarnungen = true;
                }
            }
            eeaAddresses = dependants = 0;
            m_strPendingMsg.clear();
            m_pending = {};
            ok = CheckInsuredRecord(strVT);
        } else if (Equals(satzart, "02")) {
            ++m_nAnzahl02;
            ++dependants;
            ok = CheckDependantRecord(strVT);
        } else if (Equals(satzart, "03")) {
            ++m_nAnzahl03;
            m_bOhneSatzart03 = false;
            ok = CheckBlockRecord();
            MarkVoucherContents();
        } else if (Equals(satzart, "06")) {
            ++m_nAnzahl06;
            ok = CheckAddressRecord(strVT, strAdressKz);
            if (Equals(strAdressKz, "3")) ++eeaAddresses;
        } else if (Equals(satzart, "99")) {
            ++summaryState;
            ok = CheckSummaryRecord();
        } else {
            Emit(msg::W02, {m_nZeile, Raw(m_strSchein), Raw(satzart)});
        }
        if (!ok) m_bFehler = true;

        // Record key
        const std::string_view key = Mid(line, field::kSatzschluessel);
        if (!SameText(key, referenceKey)) {
            Emit(msg::F29, {m_nZeile, Raw(m_strSchein), Raw(key), Raw(referenceKey)});
            m_bFehler = true;
        }
        ++m_nZeile;
    }

    if (reader.ReadFailed()) {
        // A file that cannot be read to its end has not been checked: say so, and report it
        // like a file that could not be opened rather than as a finished run.
        reader.Close();
        m_bOeffnenFehler = m_bFehler = true;
        m_failure = ReadFailure::ReadError;
        m_strFailure = "Fehler beim Lesen von " + m_strDatei;
        return false;
    }
    reader.Close();
    if (m_pHost) m_pHost->Progress(reader.BytesRead(), reader.FileSize());

    // The messages about the end of the file stand at its last line.
    m_place = {std::max<std::uint64_t>(reader.LineNumber(), 1), reader.LineOffset(), 0};

    // The last insured person of the file
    if (Equals(strVT, "93") && eeaAddresses == 0)
        Emit(msg::W54, {m_nZeile, Raw(m_strSchein), U8(m_strZuname), U8(m_strVorname)});
    if (dependants == 0 && !m_strPendingMsg.empty()) {
        AddMessage(m_pending.With(m_strPendingMsg));
        m_bWarnungen = true;
    }
    if (!m_bArztsatzErster) {
        Emit(msg::F01, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    }
    if (summaryState == 0) {
        Emit(msg::F40, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    } else if (summaryState == 10) {
        Emit(msg::F43, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    } else if (summaryState >= 11) {
        Emit(msg::F41, {m_nZeile, Raw(m_strSchein)});
        m_bFehler = true;
    }

    if (m_pHost) m_pHost->EnableDlgItemDrucken(true);
    return !m_bFehler;
}

}  // namespace rk
