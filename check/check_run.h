#pragma once
// The state of one check run and its operations: the run driver and one check per record type.
// The window owns one CheckRun; rkcheck and the tests make their own.
//
// Texts are bytes as they stand in the billing file, except the doctor's name and place that the
// run converts from CP850 when it takes them (m_strDiskArztname, m_strDiskOrt): those are UTF-8.
// The names of the insured person are kept as the record holds them and converted only for a
// message. The inputs of a run are UTF-8.

#include "check/finding.h"
#include "check/finding_queue.h"
#include "check/format.h"
#include "check/message_log.h"
#include "check/messages.h"
#include "check/position_tally.h"
#include "check/text.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rk {

/// What a run may ask of the program that hosts it. Every operation has a default that does
/// nothing, so a host overrides only what it shows.
class CheckHost {
public:
    virtual ~CheckHost() = default;
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    virtual void EnableDlgItemDrucken(bool /*enable*/) {}
    /// Called now and then while the file is read (bytes read so far, size of the file; the
    /// size is 0 when it is not known).
    virtual void Progress(std::uint64_t /*bytesRead*/, std::uint64_t /*fileSize*/) {}
};

/// The texts one kind of dated block line (diagnosis, justification, service) reports its date
/// findings with.
struct BlockDateTexts {
    const MessageDef* sortierfolge;  // F34
    const MessageDef* monat;         // F32
    const MessageDef* tag;           // F33
};

/// Where the record being examined stands in the file.
struct RecordPlace {
    std::uint64_t line = 0;    // physical line, 1-based
    std::uint64_t offset = 0;  // byte offset of the line's first byte
    std::size_t prefix = 0;    // bytes of envelope cut from the front of the line
};

class CheckRun {
public:
    CheckRun();

    // ---- Inputs of a run (UTF-8). m_strQuartal holds the run form JJJJ2Q during a run.
    std::string m_strDatei;
    std::string m_strHvNr;
    std::string m_strQuartal;
    std::string m_strArztname;
    std::string m_strVNr;
    std::string m_strFach;
    std::string m_strOrt;

    // ---- Results of a run
    bool m_bFehler = false;
    bool m_bWarnungen = false;
    bool m_bOeffnenFehler = false;
    int m_nAnzahl01 = 0;
    int m_nAnzahl02 = 0;
    int m_nAnzahl03 = 0;
    int m_nAnzahl06 = 0;
    int m_nSoll01 = 0;
    int m_nSoll02 = 0;
    int m_nSoll03 = 0;
    int m_nSoll06 = 0;
    int m_nFaelleMitglieder = 0;
    int m_nFaelleGkkAndere = 0;
    int m_nFaelleFremdkassen = 0;
    int m_nFaelleGrenzgaenger = 0;
    int m_nFaelleFuersorge = 0;
    int m_nFaelleKriegsbeschaedigte = 0;
    int m_nFaelleEwr = 0;
    int m_nFaelleEisenbahn = 0;
    int m_nFaelleBauern = 0;
    std::string m_strDiskArztname;  // UTF-8
    std::string m_strDiskOrt;       // UTF-8
    PositionTally m_listPositions;

    // ---- State while reading
    std::string m_strZeile;
    int m_nZeile = 1;
    std::string m_strSatznummer;
    std::string m_strSchein = "00000";
    std::string m_strZuname;  // the name fields of the last record 01 as cut, trailing blanks and all (CP850)
    std::string m_strVorname;
    std::string m_strSvNr;
    std::string m_strPendingMsg;  // a finished message line (UTF-8): the text of m_pending
    PreparedFinding m_pending;    // the rest of that finding
    bool m_bArztsatzErster = false;
    bool m_bOhneSatzart03 = false;
    bool m_bHatDiagnosen = true;
    bool m_bHatLeistungen = true;
    int m_nDiagnosen = 0;
    int m_nLeistungen = 0;
    std::string m_strLetztesDatum;
    std::string m_strScheinQuartal;
    RecordPlace m_place;  // of the record in m_strZeile; at the end of a run the file's last line

    /// The message log of the run; without one, messages are dropped.
    void SetMessageLog(MessageLog* log) { m_pList = log; }
    void SetHost(CheckHost* host) { m_pHost = host; }

    /// Checks the billing file m_strDatei from start to end. TRUE when no error was found.
    bool RunCheck();

    /// With a thread of their own for the message lines (off unless turned on), a run that finds
    /// much fills its lines beside the check; the log then receives the findings on that thread,
    /// in the same order, and has them all when RunCheck returns.
    void SetLineThread(bool on) { m_lineThread = on; }

    /// The outcome of the last run, read from its flags (m_bOeffnenFehler, m_bFehler,
    /// m_bWarnungen), with the reason and message when the file could not be read.
    RunOutcome Outcome() const;

    /// After each block record: marks the voucher as having diagnoses and services from the
    /// counts of its lines so far (never clears a mark; the next record 01 does).
    void MarkVoucherContents();

    /// Hands a finding to the log.
    void AddMessage(const Finding& finding);

    // ---- The record checks. Each reads m_strZeile, adds its messages, sets m_bWarnungen with
    // every warning, and returns false exactly when it added an error.
    bool CheckDoctorRecord();
    bool CheckInsuredRecord(std::string& strVT);
    bool CheckDependantRecord(std::string_view strVT);
    bool CheckAddressRecord(std::string_view strVT, std::string& strAdressKz);
    bool CheckBlockRecord();
    bool CheckDiagnosisLine(std::string_view line);
    bool CheckJustificationLine(std::string_view line);
    bool CheckServiceLine(std::string_view line);
    bool CheckSummaryRecord();

    /// The names of the insured person without their trailing blanks, as UTF-8.
    std::string Zuname() const;
    std::string Vorname() const;

    /// Social-security number: mode 0 tests the digits only, mode 1 also length and check digit.
    static bool CheckSvNumber(std::string_view number, int mode);

    /// Resets every member that a run starts afresh (everything but the inputs).
    void ResetRunState();

    /// The fast paths of the checks (on unless turned off): they answer "no finding" for the
    /// usual records at once and leave everything else to the rules. With them off every record
    /// goes through the rules; the findings and the results must be the same either way, which
    /// the differential tool and the fuzzer compare.
    void SetFastPaths(bool on) { m_fastPaths = on; }

private:
    // ---- Steps of RunCheck
    struct DriverState;
    /// The run itself, with the message log given (directly or through m_queue).
    bool CheckFile();
    /// Takes the failure into the outcome: the file could not be opened or read, for the reason
    /// `error` (platform/failure_text.h). Returns false.
    bool NotRead(ReadFailure failure, std::string_view what, int error);
    /// The envelope: cuts its prefix from `raw` and takes the rest into m_strZeile and m_place.
    /// False for a line that holds no record.
    bool TakeRecord(std::string_view raw, std::uint64_t lineNumber, std::uint64_t lineOffset);
    void CheckRecordNumber(DriverState& s);
    /// Counts the record by its type and hands it to its check; false when that found an error.
    bool DispatchRecord(DriverState& s);
    void CheckRecordKey();
    /// The closing rules of an insured person, at the next record 01 and at the end of the file:
    /// with the records 02, and 06 with address mark "3", that came since its record 01.
    void CloseInsuredPerson(int dependants, int eeaAddresses);
    void CheckEndOfFile(DriverState s);

    /// The whole block record at once, for the record that no rule finds anything in; false,
    /// with nothing changed, for any other.
    bool TakeCleanBlockRecord();

    /// The whole record 02 or 06 at once, for the usual record that no rule finds anything in;
    /// false, with nothing changed, for any other.
    bool TakeCleanDependantRecord() const;
    bool TakeCleanAddressRecord(std::string& strAdressKz) const;

    // ---- Steps of CheckInsuredRecord, in the order of its rules
    struct InsuredFields;
    /// The whole record at once, for the record that no rule finds anything in; false, with
    /// nothing changed, for any other.
    bool TakeCleanInsuredRecord(std::string& strVT);
    /// What the rules leave behind of a record 01 that none of them finds anything in.
    void KeepCleanInsuredRecord(std::string& strVT);
    InsuredFields TakeInsuredFields(std::string& strVT);
    void CloseVoucher(const InsuredFields& f);
    bool CheckCarrier(const InsuredFields& f);
    bool CheckVoucherNumber(const InsuredFields& f);
    void CheckVoucherTypeAndNames(const InsuredFields& f);
    bool CheckInsuredSvNumber(const InsuredFields& f, bool okSoFar);
    bool CheckSex(const InsuredFields& f);
    bool CheckCategory(const InsuredFields& f);
    bool CheckTreatmentYear(const InsuredFields& f);
    bool CheckTreatmentMonth(const InsuredFields& f);
    bool CheckTreatmentDay(const InsuredFields& f);
    void TakeScheinQuartal(const InsuredFields& f);
    void CheckReferringDoctor(const InsuredFields& f);
    /// A message about the record 01 being checked: its own voucher number `schein`, the names and
    /// SV number just taken, then `own`.
    template <typename... Own>
    [[gnu::noinline, gnu::cold]] void EmitInsured(std::string_view schein, const MessageDef& def, Own... own);

    // ---- Making findings
    /// The names of the insured person as message arguments: trimmed and converted when the first
    /// message about the person is written, and kept for the next ones.
    FmtArg ZunameArg() {
        if (!m_namesShown) ShowNames();
        return U8(m_zunameShown);
    }
    FmtArg VornameArg() {
        if (!m_namesShown) ShowNames();
        return U8(m_vornameShown);
    }
    [[gnu::cold, gnu::noinline]] void ShowNames();
    /// Fills `def` with `args`, hands the finding to the log and, for a warning, sets
    /// m_bWarnungen. `base`: where the part of the record begins that the field's offset counts
    /// from (a block slot; the shifted layout of a summary record), 0 for the record itself.
    [[gnu::noinline]] void Emit(const MessageDef& def, std::initializer_list<FmtArg> args, std::size_t base = 0);
    /// A message about the block line in `slot` (a part of m_strZeile): the prefix of the current
    /// voucher (line counter, voucher number, surname, first name, SV number), then the message's
    /// own values, bytes of the file.
    [[gnu::noinline]] void EmitBlock(const MessageDef& def, std::string_view slot);
    [[gnu::noinline]] void EmitBlock(const MessageDef& def, std::string_view slot, std::string_view own);
    /// The same for a slot that begins at `base` in the record.
    [[gnu::noinline]] void EmitBlockAt(const MessageDef& def, std::size_t base, std::string_view own);
    [[gnu::noinline]] void EmitBlockAt(const MessageDef& def, std::size_t base, std::string_view own,
                                       std::string_view own2);

    /// The date rules shared by every dated block line: sort order within the voucher (and the
    /// new m_strLetztesDatum), month in the voucher's quarter, day. False after any finding.
    bool CheckBlockDate(std::string_view datum, const BlockDateTexts& texts);
    /// The same rules one by one, for the dates that the fast path of CheckBlockDate leaves to them.
    [[gnu::noinline]] bool CheckBlockDateRules(std::string_view datum, const BlockDateTexts& texts);
    /// Places a finding of `def` in the record being examined (its line, record counter, field).
    void Place(PreparedFinding& p, const MessageDef& def, std::size_t base) const;
    /// Fills `def` with `args` and places the finding in the record being examined; returns the
    /// line (valid until the next one is made).
    std::string_view Prepare(PreparedFinding& p, const MessageDef& def, std::initializer_list<FmtArg> args,
                             std::size_t base = 0);
    /// Where `slot`, a part of m_strZeile, begins in it (0 for a text of its own).
    std::size_t SlotBase(std::string_view slot) const;
    /// Where the part of m_strZeile begins that `cut` was cut from as field `f`. An empty cut (the
    /// field lies beyond the end of the record) gives a base that puts the field there too.
    std::size_t BaseOf(std::string_view cut, const FieldDef& f) const;

    MessageLog* m_pList = nullptr;
    FindingQueue* m_queue = nullptr;  // during a run with the line thread: where findings go
    CheckHost* m_pHost = nullptr;
    // The driver's values of the current record and insured person
    std::string m_vt;              // carrier code of the current insured person
    std::string m_adressKz;        // address mark of the last record 06
    std::string m_satzschluessel;  // the first 15 characters of the doctor record
    LineScratch m_line;            // where every message line is made
    std::string m_zunameShown;     // the names of the insured person as messages show them
    std::string m_vornameShown;
    bool m_namesShown = false;  // they are those of m_strZuname and m_strVorname
    bool m_fastPaths = true;
    bool m_lineThread = false;
    ReadFailure m_failure = ReadFailure::None;  // why the last run could not read its file
    std::string m_strFailure;                   // and the message that says so
};

}  // namespace rk
