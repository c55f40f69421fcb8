// A finding as a value: what every message is about (the catalogue), where it stands in the
// file (line, byte offset, column of the field), the value it shows, and the outcome of a run.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <thread>

namespace rk {
namespace {

using records::Address;
using records::Block;
using records::Dependant;
using records::Doctor;
using records::File;
using records::Insured;
using records::Key;
using records::Slot;
using records::Summary;

// ---- The catalogue

// The placeholders of a format in order: the conversion letter of each.
std::string Conversions(std::string_view format) {
    // Walks the format, skips "%%" escapes, skips the flag and width characters '-' and digits,
    // and keeps the character after them. Example: "%-5s / %d %%" gives "sd": '-' and '5' are
    // skipped before 's', "%d" gives 'd' and "%%" gives nothing. A '%' at the very end adds
    // nothing.
    std::string convs;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        while (i + 1 < format.size() && (format[i + 1] == '-' || (format[i + 1] >= '0' && format[i + 1] <= '9'))) ++i;
        if (i + 1 < format.size()) convs += format[++i];
    }
    return convs;
}

TEST(catalogue, every_message_names_a_field_or_the_whole_it_is_about) {
    // These are the record types a field may belong to; "" admits fields not bound to one type.
    const std::set<std::string_view> satzarten = {"", "00", "01", "02", "03", "06", "99"};
    for (const MessageDef& m : AllMessages()) {
        SCOPED_TRACE(m.format);
        // A message has exactly one of the two: a field, or a whole mark such as Whole::Voucher or
        // Whole::File.
        EXPECT_NE(m.field != nullptr, m.whole != Whole::None) << m.code << ": a field or a whole mark, not both";
        if (m.field) {
            EXPECT_TRUE(satzarten.count(m.field->satzart)) << m.field->name;
            EXPECT_FALSE(m.field->name.empty());
            EXPECT_GT(m.field->length, 0u);
        }
        // The value is shown by placeholders of the format that take text, counted from 0.
        const std::string convs = Conversions(m.format);
        // value.first and value.last index the conversions, counted from 0, and every one in that
        // range must be 's'. For conversions "dss", first 1 and last 2 pass, while first 0 fails
        // on 'd'.
        if (m.value.first >= 0) {
            ASSERT_LE(m.value.first, m.value.last);
            ASSERT_LT(static_cast<std::size_t>(m.value.last), convs.size());
            for (int i = m.value.first; i <= m.value.last; ++i) {
                EXPECT_EQ(convs[static_cast<std::size_t>(i)], 's');
            }
        } else {
            // A message with no value has first below 0, and last must then be exactly -1.
            EXPECT_EQ(m.value.last, -1);
        }
        // Messages about the whole voucher or file show no value of a field.
        if (m.whole != Whole::None) {
            EXPECT_LT(m.value.first, 0);
        }
    }
    // The checks' names reach the entries of the catalogue.
    for (const MessageDef* m : {&msg::F01, &msg::F03, &msg::W18, &msg::F32Diagnose, &msg::F42, &msg::W58})
        EXPECT_GE(CatalogueIndex(m), 0) << m->code;
    EXPECT_EQ(CatalogueIndex(nullptr), -1);
    // F32 for services is tied to the service-date field; W14 is a whole-voucher message and F40 a
    // whole-file message.
    EXPECT_EQ(msg::F32Leistung.field, &field::kLeistungsDatum);
    EXPECT_EQ(msg::W14.whole, Whole::Voucher);
    EXPECT_EQ(msg::F40.whole, Whole::File);
}

// ---- Findings of a run

// What a test compares of a finding.
struct Seen {
    // A finding reduced to comparable values. `line` counts physical lines from 1, `offset` is the
    // byte where that line starts, `column` counts from 1 within the physical line, and `length`
    // is the width read, 0 on a record too short for the field.
    std::string code;
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    int record = 0;
    std::string voucher;
    std::string field;  // "" for a whole record, voucher or file
    unsigned column = 0;
    unsigned length = 0;
    std::string value;

    // The defaulted equality and the printer let EXPECT_EQ compare whole findings and show them on
    // failure.
    bool operator==(const Seen&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << s.code << " line " << s.line << " offset " << s.offset << " record " << s.record << " voucher ["
                  << s.voucher << "] field [" << s.field << "] column " << s.column << " length " << s.length
                  << " value [" << s.value << "]";
    }
};

Seen Of(const Finding& f) {
    // The field name is left empty when the finding has no field.
    return {std::string(f.code()),
            f.line,
            f.offset,
            f.record,
            std::string(f.voucher),
            f.field ? std::string(f.field->name) : std::string(),
            f.column,
            f.length,
            std::string(f.value)};
}

// Byte offset of physical line `line` (1-based) of `text`.
std::uint64_t OffsetOf(std::string_view text, std::uint64_t line) {
    std::size_t at = 0;
    for (std::uint64_t l = 1; l < line; ++l) at = text.find('\n', at) + 1;
    return at;
}

struct FindingTest : testing::Test, test::CheckFixture {
    /// Checks `text` and returns its findings with code `code`.
    std::vector<Seen> Findings(std::string_view text, std::string_view code) {
        // Runs the whole check, then keeps the findings of one code in log order.
        Check(text);
        std::vector<Seen> found;
        for (std::size_t i = 0; i < log.Count(); ++i)
            if (log.At(i).code() == code) found.push_back(Of(log.At(i)));
        return found;
    }
};

File Voucher(const Insured& insured = {}, const Block& block = {}) {
    // A doctor record, one insured person and one block, with no summary record. WithSummary adds
    // one and returns the text.
    File f;
    f.Add(Doctor{}).Add(insured).Add(block);
    return f;
}

std::string WithSummary(File f) { return f.AddSummary().Text(); }

TEST_F(FindingTest, names_line_offset_record_voucher_field_column_length_and_value) {
    const std::string envelope(43, 'H');
    // Numeric, so it passes as a number and draws only the check-digit warnings (W35, W18).
    const std::string badSvnr = "1238010180";  // numeric, check digit wrong
    // The value a row expects is what the message line shows; the column counts from 1 in the
    // physical line, the envelope prefix and the block slot included.
    struct Case {
        // Block slots are 35 bytes wide and start at byte 22, so slot 2's count at +24 gives
        // column 22 + 35 + 24 + 1 = 82. The envelope case's column 56 is the 52-byte prefix
        // ("UNA:+.? '" plus 43 characters) in front of the HV number's column 4.
        const char* name;
        std::string text;
        Seen want;  // offset filled from the text
    } cases[] = {
        {"record number (F03)",
         [] {
             File f = Voucher();
             f.AddSummary();
             // Bytes 15-19 hold the record number, so F03 reports column 16 and length 5. It
             // carries no voucher.
             f.Lines()[2].replace(15, 5, "00009");
             return f.Text();
         }(),
         {"F03", 3, 0, 3, "", "Satznummer", 16, 5, "00009"}},
        {"record type (W02)",
         [] {
             File f = Voucher();
             f.AddSummary();
             // The type sits at bytes 20-21, hence column 21.
             f.Lines()[2].replace(20, 2, "04");
             return f.Text();
         }(),
         {"W02", 3, 0, 3, "00001", "Satzart", 21, 2, "04"}},
        {"record key (F29)",
         [] {
             File f = Voucher();
             f.AddSummary();
             // The first 15 bytes form the key: column 1, length 15.
             f.Lines()[2].replace(0, 2, "18");
             return f.Text();
         }(),
         {"F29", 3, 0, 3, "00001", "erste 15 Stellen", 1, 15, "189123456001123"}},
        {"doctor record, HV number (F05)",
         WithSummary(File().Add(Doctor{.key = Key{.hvnr = "654321"}})),
         {"F05", 1, 0, 1, "", "HV-Nr.", 4, 6, "654321"}},
        {"doctor record, year and quarter shown in two pieces (F06)",
         WithSummary(File().Add(Doctor{.key = Key{.jahr = "10"}})),
         {"F06", 1, 0, 1, "", "Jahr/Quartal der Abrechnung", 12, 4, "10 / 23"}},
        {"insured person, carrier (W13)",
         WithSummary(Voucher(Insured{.vt = "XX"})),
         {"W13", 2, 0, 2, "00001", "Versicherungsträger", 23, 2, "XX"}},
        {"insured person, month of the treatment start shown as JJMM (F32)",
         WithSummary(Voucher(Insured{.beginn = "150511"})),
         {"F32", 2, 0, 2, "00001", "Behandlungsbeginn Monat", 99, 2, "1105"}},
        {"insured person, blank surname shows no value (W20)",
         WithSummary(Voucher(Insured{.zuname = ""})),
         {"W20", 2, 0, 2, "00001", "Familienname Versicherter", 33, 25, ""}},
        {"dependant, check digit (W35)",
         WithSummary(Voucher().Add(Dependant{.svnr = badSvnr})),
         {"W35", 4, 0, 4, "00001", "SV-Nr. Angehöriger", 23, 10, badSvnr}},
        {"service line in slot 2, count (F28)",
         WithSummary(Voucher({}, Block{{Slot::Diagnosis(), Slot::Service("1508", "0001234", "0100"), Slot::Empty()}})),
         {"F28", 3, 0, 3, "00001", "Anzahl der Position", 22 + 35 + 24 + 1, 4, "0100"}},
        {"diagnosis in slot 3, mark (F37)",
         WithSummary(Voucher({}, Block{{Slot::Service(), Slot::Empty(), Slot::Diagnosis("1508", "3")}})),
         {"F37", 3, 0, 3, "00001", "Diagnosekennzeichen", 22 + 70 + 9 + 1, 1, "3"}},
        {"service line in slot 2, sort order shown as MMTT (F34)",
         WithSummary(Voucher({}, Block{{Slot::Diagnosis("2008"), Slot::Service("1508"), Slot::Empty()}})),
         {"F34", 3, 0, 3, "00001", "Leistungs-Datum", 22 + 35 + 5 + 1, 4, "0815"}},
        {"address, postcode (F53)",
         WithSummary(Voucher().Add(Address{.plz = "10A0"})),
         {"F53", 4, 0, 4, "00001", "Postleitzahl", 24, 4, "10A0"}},
        {"summary record, old layout (F42)",
         Voucher().Add(Summary{.soll01 = 1, .soll03 = 1, .diskette = "02", .alt = true}).Text(),
         {"F42", 4, 0, 4, "00001", "Disketten-Nummer", 39, 2, "02"}},
        {"summary record, new layout with a wrong diskette number, read where the old one has it (F42)",
         Voucher().Add(Summary{.soll01 = 1, .soll03 = 1, .diskette = "02"}).Text(),
         {"F42", 4, 0, 4, "00001", "Disketten-Nummer", 39, 2, "00"}},
        {"record behind an envelope prefix (F05)",
         "UNA:+.? '" + envelope + WithSummary(File().Add(Doctor{.key = Key{.hvnr = "654321"}})),
         {"F05", 1, 0, 1, "", "HV-Nr.", 52 + 4, 6, "654321"}},
        {"envelope line of its own counts as a line (W13)",
         "UNB+IBMA:" + std::string(34, 'h') + "\r\n" + WithSummary(Voucher(Insured{.vt = "XX"})),
         {"W13", 3, 0, 2, "00001", "Versicherungsträger", 23, 2, "XX"}},
        {"pending W18, written at the next voucher, stands at its record 01",
         WithSummary(Voucher(Insured{.svnr = badSvnr}).Add(Insured{.schein = "00002"}).Add(Block{})),
         {"W18", 2, 0, 2, "00001", "SV-Nr. Versicherter", 78, 10, badSvnr}},
        {"pending W18, written at the end of the file",
         WithSummary(Voucher(Insured{.svnr = badSvnr})),
         {"W18", 2, 0, 2, "00001", "SV-Nr. Versicherter", 78, 10, badSvnr}},
        {"whole voucher (W14)",
         WithSummary(Voucher({}, Block{{Slot::Diagnosis()}}).Add(Insured{.schein = "00002"}).Add(Block{})),
         {"W14", 4, 0, 4, "00002", "", 0, 0, ""}},
        {"whole file at its last line (F40)", Voucher().Text(), {"F40", 3, 0, 4, "00001", "", 0, 0, ""}},
        {"a record too short for the field (F03)",
         File().Add(Doctor{}).AddLine("").Text(),
         {"F03", 2, 0, 2, "", "Satznummer", 1, 0, ""}},
    };
    for (auto& c : cases) {
        // The rows give no offsets; each one is taken from the text and the expected line.
        c.want.offset = OffsetOf(c.text, c.want.line);
        const std::vector<Seen> found = Findings(c.text, c.want.code);
        ASSERT_FALSE(found.empty()) << c.name;
        // Only the first finding of the code is compared.
        EXPECT_EQ(found.front(), c.want) << c.name;
    }
}

TEST_F(FindingTest, lines_and_offsets_count_every_physical_line_with_either_line_end) {
    for (const std::string_view eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol.size() == 2 ? "CRLF" : "LF");
        File f;
        f.Add(Doctor{}).Add(Insured{}).Add(Block{}).AddSummary();
        // Every record after the doctor record gets billing office 18, so each draws one F29.
        for (std::size_t i = 1; i < f.Lines().size(); ++i) f.Lines()[i].replace(0, 2, "18");  // F29 on each
        std::string text = "UNB+IBMA:" + std::string(34, 'h') + std::string(eol);             // line 1, dropped
        text += "UNA:+.?'" + std::string(43, 'H');  // line 2 begins with the doctor record behind a prefix
        text += f.Text(eol);
        text += "UNZ+1+1'" + std::string(eol);  // last line, dropped
        std::vector<Seen> found = Findings(text, "F29");
        ASSERT_EQ(found.size(), 3u);
        for (std::size_t k = 0; k < found.size(); ++k) {
            const std::uint64_t line = 3 + k;  // the records after the doctor record
            EXPECT_EQ(found[k].line, line);
            EXPECT_EQ(found[k].offset, OffsetOf(text, line));
            EXPECT_EQ(found[k].record, static_cast<int>(2 + k));
            EXPECT_EQ(found[k].column, 1u);
        }
        // The messages about the whole file stand at its last line, here the trailer.
        f.Lines().pop_back();  // no summary record
        text = f.Text(eol) + "UNZ+1+1'" + std::string(eol);
        const std::vector<Seen> f40 = Findings(text, "F40");
        ASSERT_EQ(f40.size(), 1u);
        EXPECT_EQ(f40[0].line, 4u);
        EXPECT_EQ(f40[0].offset, OffsetOf(text, 4));
    }
    // An empty file: its one, empty line.
    const std::vector<Seen> empty = Findings("", "F01");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].line, 1u);
    EXPECT_EQ(empty[0].offset, 0u);
}

TEST(message_store, keeps_a_finding_whose_value_is_not_part_of_its_text) {
    MessageStore store;
    // A finding given to Add keeps every value, even though its text was made elsewhere and shows
    // none of them.
    Finding f;
    f.def = &msg::W13;
    f.line = 7;
    f.offset = 700;
    f.record = 6;
    f.voucher = "00003";
    f.column = 23;
    f.length = 2;
    f.value = "XX";
    f.text = "00006 00003 W13 a line made elsewhere";
    store.Add(f);
    // Append stores a line of text only; read back, it has no definition.
    store.Append("00001       F04 a line of text only");
    ASSERT_EQ(store.Count(), 2u);
    const Finding back = store.At(0);
    EXPECT_EQ(back.def, &msg::W13);
    // The field is filled in from the definition W13, though f.field was never set.
    EXPECT_EQ(back.field, &field::kVersicherungstraeger);
    EXPECT_EQ(Of(back), (Seen{"W13", 7, 700, 6, "00003", "Versicherungsträger", 23, 2, "XX"}));
    EXPECT_EQ(back.text, f.text);
    EXPECT_EQ(store.Line(1), "00001       F04 a line of text only");
    EXPECT_EQ(store.At(1).def, nullptr);
    // Reading past the last entry gives an empty text.
    EXPECT_EQ(store.At(2).text, "");
    // A finding read back and added again to the same store.
    store.Add(store.At(0));
    EXPECT_EQ(Of(store.At(2)), Of(store.At(0)));
}

// ---- The outcome

TEST_F(FindingTest, outcome_tells_the_result_or_why_the_file_was_not_read) {
    test::TempFile clean(WithSummary(Voucher()));
    test::TempFile warning(WithSummary(Voucher(Insured{.zuname = ""})));
    test::TempFile error(WithSummary(Voucher(Insured{.geschlecht = "X"})));
    test::TempFile locked(WithSummary(Voucher()));
    test::TempFile closed(WithSummary(Voucher()));
    // Mode 0 takes away every permission. A run as root reads the file anyway, so that row then
    // expects a normal run.
    ASSERT_EQ(::chmod(closed.Path().c_str(), 0), 0);
    const int lock = ::open(locked.Path().c_str(), O_RDONLY);
    // The test holds an exclusive lock on its own descriptor for the whole loop, and the run sees
    // it as another program's lock.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const bool root = ::geteuid() == 0;  // reads whatever the permissions say

    struct Case {
        const char* name;
        std::string path;
        RunResult result;
        ReadFailure failure;
        std::string message;
    } cases[] = {
        {"clean", clean.Path(), RunResult::Ok, ReadFailure::None, ""},
        {"warnings", warning.Path(), RunResult::Warnings, ReadFailure::None, ""},
        {"errors", error.Path(), RunResult::Errors, ReadFailure::None, ""},
        {"not found", "/nonexistent/abrechnung.txt", RunResult::NotRead, ReadFailure::NotFound,
         "Fehler beim Öffnen von /nonexistent/abrechnung.txt: Datei nicht gefunden"},
        {"a folder", clean.Dir(), RunResult::NotRead, ReadFailure::NotAFile,
         "Fehler beim Öffnen von " + clean.Dir() + ": keine reguläre Datei"},
        {"a device", "/dev/zero", RunResult::NotRead, ReadFailure::NotAFile,
         "Fehler beim Öffnen von /dev/zero: keine reguläre Datei"},
        {"locked by another program", locked.Path(), RunResult::NotRead, ReadFailure::Locked,
         "Fehler beim Öffnen von " + locked.Path() + ": von einem anderen Programm gesperrt"},
        {"no permission", closed.Path(), root ? RunResult::Ok : RunResult::NotRead,
         root ? ReadFailure::None : ReadFailure::NoPermission,
         root ? "" : "Fehler beim Öffnen von " + closed.Path() + ": keine Berechtigung"},
        {"a file on the way", clean.Path() + "/x", RunResult::NotRead, ReadFailure::Other,
         "Fehler beim Öffnen von " + clean.Path() + "/x: ein Teil des Pfades ist kein Verzeichnis"},
        // Opens, but gives an input/output error at the first read.
        {"read error", "/proc/self/mem", RunResult::NotRead, ReadFailure::ReadError,
         "Fehler beim Lesen von /proc/self/mem: Ein-/Ausgabefehler"},
    };
    for (const auto& c : cases) {
        // A leftover line is added each round; a run that does not read the file must still leave
        // the log empty.
        log.Append("from the last run");
        run.m_strDatei = c.path;
        // RunCheck returns true for Ok and Warnings, and false for Errors and NotRead.
        EXPECT_EQ(run.RunCheck(), c.result == RunResult::Ok || c.result == RunResult::Warnings) << c.name;
        const RunOutcome outcome = run.Outcome();
        EXPECT_EQ(outcome.result, c.result) << c.name;
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        EXPECT_EQ(outcome.message, c.message) << c.name;
        EXPECT_EQ(outcome.Checked(), c.result != RunResult::NotRead) << c.name;
        EXPECT_EQ(run.m_bOeffnenFehler, c.result == RunResult::NotRead) << c.name;
        if (c.result == RunResult::NotRead) {
            EXPECT_EQ(log.Count(), 0u) << c.name;
        }
    }
    // Failures travel in the outcome, and no box is shown for any of them.
    EXPECT_THAT(boxes, testing::IsEmpty());
    ::close(lock);
    // ResultWord gives "F" for NotRead, "W" for warnings and "OK" for a clean run.
    EXPECT_EQ(ResultWord(RunResult::NotRead), "F");
    EXPECT_EQ(ResultWord(RunResult::Warnings), "W");
    EXPECT_EQ(ResultWord(RunResult::Ok), "OK");
}

// A file cut short by another program while the run reads it: what was read is not the file.
TEST_F(FindingTest, a_file_that_changes_during_the_run_is_not_taken_as_checked) {
    std::string content;
    // 20000 lines of 100 bytes each, so that the run reports progress, which is where the cut
    // happens.
    for (int i = 0; i < 20000; ++i) content += std::string(99, 'x') + "\n";
    test::TempFile file(content);
    struct Cutter : CheckHost {
        std::string path;
        // At each progress report the file is cut to 1000 bytes; the run must notice and report
        // Changed.
        void Progress(std::uint64_t, std::uint64_t) override { ::truncate(path.c_str(), 1000); }
    } cutter;
    cutter.path = file.Path();
    run.SetHost(&cutter);
    run.m_strDatei = file.Path();
    EXPECT_FALSE(run.RunCheck());
    run.SetHost(nullptr);
    const RunOutcome outcome = run.Outcome();
    EXPECT_EQ(outcome.result, RunResult::NotRead);
    EXPECT_EQ(outcome.failure, ReadFailure::Changed);
    EXPECT_EQ(outcome.message, "Fehler beim Lesen von " + file.Path() + ": Datei wurde während der Prüfung verändert");
}

// ---- Runs in threads of their own

// A file of `vouchers` vouchers; every `every`-th has a fault of the kind `kind` picks.
std::string ManyVouchers(int vouchers, int every, int kind) {
    // Voucher v is faulty when v % every is 0, and (v / every + kind) % 4 picks the fault. With
    // every 7 and kind 0: voucher 7 gives 1, a bad SV number; 14 gives 2, a service count of 0000;
    // 21 gives 3, a diagnosis dated 1504; 28 gives 0, carrier XX.
    File f;
    f.Add(Doctor{});
    for (int v = 1; v <= vouchers; ++v) {
        char schein[12];  // room for any int, as the compiler checks
        std::snprintf(schein, sizeof schein, "%05d", v);
        Insured insured{.schein = schein};
        Block block;
        if (v % every == 0) {
            switch ((v / every + kind) % 4) {
                case 0:
                    insured.vt = "XX";
                    break;
                case 1:
                    insured.svnr = "1238010180";
                    break;
                case 2:
                    block.slots[1] = Slot::Service("1508", "0001234", "0000");
                    break;
                default:
                    block.slots[0] = Slot::Diagnosis("1504");
                    break;
            }
        }
        f.Add(insured).Add(block);
    }
    return WithSummary(f);
}

std::vector<Seen> RunAlone(const std::string& path, std::vector<std::string>* lines = nullptr) {
    // Each call has its own CheckRun and MessageStore, so two threads running it share none of
    // them.
    CheckRun run;
    MessageStore log;
    run.SetMessageLog(&log);
    run.m_strDatei = path;
    run.m_strHvNr = std::string(records::kHvNr);
    run.m_strQuartal = QuartalRunForm(records::kQuartal);
    run.m_strFach = "AM";
    run.RunCheck();
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < log.Count(); ++i) seen.push_back(Of(log.At(i)));
    if (lines) *lines = log.Lines();
    return seen;
}

TEST(concurrent_runs, two_files_checked_at_once_give_what_each_gives_alone) {
    const test::TempFile first(ManyVouchers(3000, 7, 0));
    const test::TempFile second(ManyVouchers(2000, 5, 2), "zweite.txt");
    std::vector<std::string> firstLines, secondLines;
    const std::vector<Seen> firstAlone = RunAlone(first.Path(), &firstLines);
    const std::vector<Seen> secondAlone = RunAlone(second.Path(), &secondLines);
    // There are enough findings that a mix of the two files would show; the two line lists must
    // differ for the same reason.
    ASSERT_GT(firstAlone.size(), 100u);
    ASSERT_GT(secondAlone.size(), 100u);
    ASSERT_NE(firstLines, secondLines);

    constexpr int kRounds = 10;
    std::vector<std::string> firstAtOnce, secondAtOnce;
    int firstSame = 0, secondSame = 0;
    std::thread a([&] {
        // Each thread counts the rounds equal to the run alone. firstAtOnce and secondAtOnce keep
        // the last round's lines and are read only after the joins.
        for (int i = 0; i < kRounds; ++i) firstSame += RunAlone(first.Path(), &firstAtOnce) == firstAlone;
    });
    std::thread b([&] {
        for (int i = 0; i < kRounds; ++i) secondSame += RunAlone(second.Path(), &secondAtOnce) == secondAlone;
    });
    a.join();
    b.join();
    EXPECT_EQ(firstSame, kRounds);
    EXPECT_EQ(secondSame, kRounds);
    EXPECT_EQ(firstAtOnce, firstLines);
    EXPECT_EQ(secondAtOnce, secondLines);
}

// ---- Message lines made on a thread of their own

// Keeps every finding, the threads it was given on, and throws at finding `throwAt` (counted
// from 1; 0: never).
class ThreadNotingLog : public MessageLog {
public:
    // The exception comes before the finding is kept, so after it `seen` holds throwAt - 1
    // entries.
    struct Thrown {};
    explicit ThreadNotingLog(std::size_t throwAt = 0) : m_throwAt(throwAt) {}
    void Add(const Finding& f) override {
        if (seen.size() + 1 == m_throwAt) throw Thrown{};
        seen.push_back(Of(f));
        lines.emplace_back(f.text);
        // Records each thread Add ran on; the line_thread tests use it to tell whether findings
        // arrived on a thread other than the test's.
        threads.insert(std::this_thread::get_id());
    }
    void Clear() override { seen.clear(), lines.clear(), threads.clear(); }

    std::vector<Seen> seen;
    std::vector<std::string> lines;
    std::set<std::thread::id> threads;

private:
    std::size_t m_throwAt;
};

// Ends the run at the first report of progress.
struct StoppingHost : CheckHost {
    struct Stopped {};
    // Throws at the first call, which ends RunCheck with that exception.
    void Progress(std::uint64_t, std::uint64_t) override { throw Stopped{}; }
};

// Sets the same inputs as RunAlone. `lineThread` chooses whether message lines may be made on a
// thread of their own.
void Prepare(CheckRun& run, const std::string& path, MessageLog& log, bool lineThread) {
    run.SetMessageLog(&log);
    run.SetLineThread(lineThread);
    run.m_strDatei = path;
    run.m_strHvNr = std::string(records::kHvNr);
    run.m_strQuartal = QuartalRunForm(records::kQuartal);
    run.m_strFach = "AM";
}

TEST(line_thread, gives_the_log_what_the_run_gives_it_alone_in_the_same_order) {
    // A small file never starts the thread; a large one fills many chunks, more than may wait, and
    // holds pending W18 among the rest. Each run is repeated with the same CheckRun.
    const test::TempFile small(ManyVouchers(30, 1, 0));
    const test::TempFile large(ManyVouchers(12000, 1, 1), "gross.txt");
    for (const auto* file : {&small, &large}) {
        SCOPED_TRACE(file->Path());
        CheckRun alone, beside;
        ThreadNotingLog aloneLog, besideLog;
        Prepare(alone, file->Path(), aloneLog, false);
        Prepare(beside, file->Path(), besideLog, true);
        // The run without the thread is the reference.
        const bool aloneOk = alone.RunCheck();
        // Two rounds on the same CheckRun and log, and the second must match too.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(beside.RunCheck(), aloneOk);
            EXPECT_EQ(beside.Outcome().result, alone.Outcome().result);
            EXPECT_TRUE(besideLog.seen == aloneLog.seen);
            EXPECT_TRUE(besideLog.lines == aloneLog.lines);
        }
        ASSERT_GT(aloneLog.seen.size(), 20u);
        // No finding may arrive with an empty line of text.
        EXPECT_EQ(std::count(aloneLog.lines.begin(), aloneLog.lines.end(), std::string()), 0);
        // True when no Add ran on the test thread, which is expected for the large file only.
        const bool onAnotherThread = !besideLog.threads.count(std::this_thread::get_id());
        EXPECT_EQ(onAnotherThread, file == &large) << "the thread starts for many findings only";
    }
}

TEST(line_thread, a_log_that_throws_ends_the_run_with_its_exception_and_nothing_after_it) {
    const test::TempFile large(ManyVouchers(12000, 1, 1));
    CheckRun alone;
    ThreadNotingLog all;
    Prepare(alone, large.Path(), all, false);
    alone.RunCheck();
    ASSERT_GT(all.seen.size(), 10000u);
    // Early (in the first chunk), late (on the thread), at the very last finding.
    for (const std::size_t at : {std::size_t{5}, std::size_t{9000}, all.seen.size()}) {
        SCOPED_TRACE(at);
        CheckRun run;
        ThreadNotingLog log(at);
        Prepare(run, large.Path(), log, true);
        // The log's exception comes out of RunCheck itself.
        EXPECT_THROW(run.RunCheck(), ThreadNotingLog::Thrown);
        // Nothing after the throwing finding reaches the log, and what came before matches the run
        // without the thread, in order.
        ASSERT_EQ(log.seen.size(), at - 1);
        EXPECT_TRUE(std::equal(log.seen.begin(), log.seen.end(), all.seen.begin()));
    }
}

TEST(line_thread, a_run_its_host_ends_stops_the_thread_too) {
    const test::TempFile large(ManyVouchers(12000, 1, 1));
    CheckRun run;
    ThreadNotingLog log;
    StoppingHost host;
    Prepare(run, large.Path(), log, true);
    run.SetHost(&host);
    // The host's exception ends RunCheck at the first progress report.
    EXPECT_THROW(run.RunCheck(), StoppingHost::Stopped);
    // The same CheckRun checks again, to the end.
    run.SetHost(nullptr);
    // Run again without the host, the same CheckRun reads to the end. It returns false because its
    // faults include the service count 0000, which draws F28.
    EXPECT_FALSE(run.RunCheck());
    EXPECT_GT(log.seen.size(), 10000u);
}

}  // namespace
}  // namespace rk
