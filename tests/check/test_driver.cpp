// The run driver: envelope, record numbering, record key, order of record types, end of file.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rk {
namespace {

using records::Block;
using records::CleanFile;
using records::Doctor;
using records::File;
using records::Insured;
using records::Summary;
using testing::ElementsAre;
using testing::IsEmpty;

// The driver tests use the fixture's run and log as they are.
struct DriverTest : testing::Test, test::CheckFixture {};

TEST_F(DriverTest, clean_file_gives_no_message) {
    // A clean file ends with no message, no error or warning flag, each of m_nAnzahl01 and
    // m_nAnzahl03 at 1, and m_nZeile at 5 for its four records.
    EXPECT_THAT(Check(CleanFile()), IsEmpty());
    EXPECT_FALSE(run.m_bFehler);
    EXPECT_FALSE(run.m_bWarnungen);
    EXPECT_TRUE(run.m_bArztsatzErster);
    EXPECT_EQ(run.m_nAnzahl01, 1);
    EXPECT_EQ(run.m_nAnzahl03, 1);
    EXPECT_EQ(run.m_nZeile, 5);
}

TEST_F(DriverTest, strips_the_edifact_envelope) {
    const File f = CleanFile();
    // In the UNA variants, 43 characters follow the service string before the first record begins
    // on the same line.
    const std::string header(43, 'H');
    struct Case {
        const char* name;
        std::string first;
    } cases[] = {
        {"UNA with blank", "UNA:+.? '" + header + f.Lines()[0]},
        {"UNA without blank", "UNA:+.?'" + header + f.Lines()[0]},
        {"UNB alone on its line, then the record", "UNB+IBMA:" + std::string(34, 'h') + "\r\n" + f.Lines()[0]},
        {"UNB in front of the record", "UNB+IBMA:" + std::string(34, 'h') + f.Lines()[0]},
    };
    for (const auto& c : cases) {
        // Lines end in CRLF here. The trailer, with text after its apostrophe, is added last and
        // still draws nothing.
        std::string text = c.first + "\r\n";
        for (std::size_t i = 1; i < f.Lines().size(); ++i) text += f.Lines()[i] + "\r\n";
        text += "UNZ+1+1'REST\r\n";
        EXPECT_THAT(Check(text), IsEmpty()) << c.name;
        EXPECT_EQ(run.m_nZeile, 5) << c.name;  // envelope lines are not counted
    }
}

TEST_F(DriverTest, record_number_gap_gives_one_f03_and_numbering_goes_on) {
    File f = CleanFile();  // records 00000..00003
    auto& lines = f.Lines();
    // Bytes 15 to 19 hold the record number. Record three is numbered 00003 instead of 00002, and
    // record four 00004.
    lines[2].replace(15, 5, "00003");
    lines[3].replace(15, 5, "00004");
    // There is only one F03: after the gap the run counts on from 00003, so 00004 is accepted. The
    // message names the previous number as 2.
    EXPECT_THAT(Check(f), ElementsAre("00003       F03 Satznummer: 00003 zur vorhergehenden Nr.: 2 falsch!"));
    EXPECT_TRUE(run.m_bFehler);
}

TEST_F(DriverTest, summary_record_rules) {
    struct Case {
        const char* name;
        // The F40, F41 and F43 lines carry a record number one past the last record, e.g. 00003
        // for a file of two records.
        std::vector<std::string> types;  // after the doctor record
        std::vector<std::string> expected;
    } cases[] = {
        {"missing", {"01"}, {"00003 00001 F40 Satzart 99 (Summen-Daten) fehlt!"}},
        {"not last", {"99", "01"}, {"00004 00001 F43 Satzart 99 (Summen-Daten) nicht als letzter Satz!"}},
        {"twice together", {"01", "99", "99"}, {"00005 00001 F41 Satzart 99 (Summen-Daten) mehrfach!"}},
        {"twice apart", {"99", "01", "99"}, {"00005 00001 F41 Satzart 99 (Summen-Daten) mehrfach!"}},
        {"once at the end", {"01", "99"}, {}},
    };
    for (const auto& c : cases) {
        File f;
        f.Add(Doctor{});
        for (const auto& t : c.types) {
            if (t == "99")
                f.Add(Summary{});
            else
                f.Add(Insured{});
        }
        EXPECT_EQ(Check(f), c.expected) << c.name;
    }
}

TEST_F(DriverTest, file_without_doctor_record) {
    File f;
    f.Add(Insured{}).AddSummary();
    // Without a doctor record there is no expected key. Each record's first 15 characters are
    // compared to an empty text and draw F29, and F01 is reported after them.
    EXPECT_THAT(Check(f), ElementsAre("00001 00001 F29 Fehler: erste 15 Stellen: 199123456001123 zu: ",
                                      "00002 00001 F29 Fehler: erste 15 Stellen: 199123456001123 zu: ",
                                      "00003 00001 F01 Satzart 00 (Arzt-Daten) fehlt oder nicht als erstes!"));
}

TEST_F(DriverTest, orders_the_lines_of_one_record) {
    // Wrong number, unknown type and wrong key on the same record: F03, W02, F29.
    File f = CleanFile();
    std::string& rec = f.Lines()[2];
    // Bytes 0-1 take a wrong billing office, 15-19 a wrong record number and 20-21 the unknown
    // type 04, all on record three.
    rec.replace(0, 2, "18");
    rec.replace(15, 5, "00009");
    rec.replace(20, 2, "04");
    // Renumbering record four keeps it in step with 00009, so the gap gives one F03 only.
    f.Lines()[3].replace(15, 5, "00010");
    EXPECT_THAT(Check(f), ElementsAre("00003       F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!",
                                      "00003 00001 W02 Satzart falsch: 04 --> nur 00, 01, 02, 03, 06, 99 erlaubt!",
                                      "00003 00001 F29 Fehler: erste 15 Stellen: 189123456001123 zu: 199123456001123"));
    EXPECT_TRUE(run.m_bFehler);
    EXPECT_TRUE(run.m_bWarnungen);
}

TEST_F(DriverTest, short_and_empty_lines_are_records) {
    File f;
    f.Add(Doctor{});
    f.AddLine("");
    f.AddLine("1991");
    // Lines end in LF here. The empty line and the four-character line "1991" each count as a
    // record, show voucher 00000 and draw F03, W02 and F29. The short text is shown as the first
    // 15 characters.
    auto lines = Check(f.Text("\n"));
    EXPECT_THAT(lines, ElementsAre("00002       F03 Satznummer:  zur vorhergehenden Nr.: 1 falsch!",
                                   "00002 00000 W02 Satzart falsch:  --> nur 00, 01, 02, 03, 06, 99 erlaubt!",
                                   "00002 00000 F29 Fehler: erste 15 Stellen:  zu: 199123456001123",
                                   "00003       F03 Satznummer:  zur vorhergehenden Nr.: 1 falsch!",
                                   "00003 00000 W02 Satzart falsch:  --> nur 00, 01, 02, 03, 06, 99 erlaubt!",
                                   "00003 00000 F29 Fehler: erste 15 Stellen: 1991 zu: 199123456001123",
                                   "00004 00000 F40 Satzart 99 (Summen-Daten) fehlt!"));
}

TEST_F(DriverTest, empty_file_gives_f01_and_f40_and_enables_printing) {
    struct Host : CheckHost {
        // The start value -1 shows whether the run called EnableDlgItemDrucken at all. `cursor`
        // counts the begin and end calls and must come back to 0.
        int drucken = -1;
        int cursor = 0;
        void EnableDlgItemDrucken(bool e) override { drucken = e; }
        void BeginWaitCursor() override { ++cursor; }
        void EndWaitCursor() override { --cursor; }
    } host;
    run.SetHost(&host);
    // An empty text gives both file-level errors at record 00001, and printing is still enabled.
    EXPECT_THAT(Check(""), ElementsAre("00001 00000 F01 Satzart 00 (Arzt-Daten) fehlt oder nicht als erstes!",
                                       "00001 00000 F40 Satzart 99 (Summen-Daten) fehlt!"));
    EXPECT_EQ(host.drucken, 1);
    EXPECT_EQ(host.cursor, 0);
}

TEST_F(DriverTest, file_that_cannot_be_opened) {
    // A leftover line proves that the log is emptied before the open is tried.
    log.Append("from the last run");
    run.m_strDatei = "/nonexistent/abrechnung.txt";
    EXPECT_FALSE(run.RunCheck());
    EXPECT_TRUE(run.m_bOeffnenFehler);
    EXPECT_TRUE(run.m_bFehler);
    // The reason travels in the outcome; the host shows it, the run shows no box itself.
    EXPECT_EQ(run.Outcome().message, "Fehler beim Öffnen von /nonexistent/abrechnung.txt: Datei nicht gefunden");
    EXPECT_THAT(boxes, IsEmpty());
    EXPECT_EQ(log.Count(), 0u);  // emptied before the open

    // A file that another program holds locked is refused the same way.
    test::TempFile file(CleanFile().Text());
    const int fd = ::open(file.Path().c_str(), O_RDONLY);
    // An exclusive flock on a separate descriptor of the same file makes the run's open fail as
    // locked.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    run.m_strDatei = file.Path();
    EXPECT_FALSE(run.RunCheck());
    EXPECT_TRUE(run.m_bOeffnenFehler);
    ::close(fd);
}

TEST_F(DriverTest, radiologist_services_count_as_diagnoses) {
    // Stands here with the driver; the messages about the previous voucher come from the
    // insured-person check and are tested there.
    File f;
    f.Add(Doctor{}).Add(Insured{});
    Block services;
    services.slots = {records::Slot::Service()};
    f.Add(services);
    run.m_strFach = "RAD";
    Check(f);
    // The insured-person check clears both flags; only counted service lines raise them again.
    EXPECT_TRUE(run.m_bHatDiagnosen);
    EXPECT_TRUE(run.m_bHatLeistungen);
}

// Each row gives the speciality, the counted diagnoses and services, then the expected marks. For
// AM each count raises its own mark. For RAD, diagnoses alone raise nothing and any service raises
// both. The lower-case "rad" is handled like AM.
TEST_F(DriverTest, voucher_contents_are_marked_after_each_block_record) {
    struct Case {
        const char* fach;
        int diagnosen, leistungen;
        bool hatDiagnosen, hatLeistungen;
    } cases[] = {
        {"AM", 0, 0, false, false}, {"AM", 1, 0, true, false},   {"AM", 0, 1, false, true},
        {"AM", 2, 3, true, true},   {"RAD", 0, 0, false, false}, {"RAD", 2, 0, false, false},
        {"RAD", 0, 1, true, true},  {"RAD", 2, 2, true, true},   {"rad", 0, 1, false, true},
    };
    for (const auto& c : cases) {
        run.m_strFach = c.fach;
        run.m_nDiagnosen = c.diagnosen;
        run.m_nLeistungen = c.leistungen;
        // Cleared for each row, since MarkVoucherContents never clears a mark once set.
        run.m_bHatDiagnosen = run.m_bHatLeistungen = false;
        run.MarkVoucherContents();
        EXPECT_EQ(run.m_bHatDiagnosen, c.hatDiagnosen) << c.fach << c.diagnosen << c.leistungen;
        EXPECT_EQ(run.m_bHatLeistungen, c.hatLeistungen) << c.fach << c.diagnosen << c.leistungen;
    }
    // A mark once made stays until the next voucher.
    run.m_strFach = "AM";
    run.m_nDiagnosen = run.m_nLeistungen = 0;
    run.m_bHatDiagnosen = run.m_bHatLeistungen = true;
    run.MarkVoucherContents();
    EXPECT_TRUE(run.m_bHatDiagnosen);
    EXPECT_TRUE(run.m_bHatLeistungen);
}

TEST_F(DriverTest, block_records_count_the_lines_of_each_voucher) {
    using records::Slot;
    File f;
    f.Add(Doctor{}).Add(Insured{});
    // The first voucher has two diagnoses and one service. These counts are replaced when the
    // second record 01 starts.
    f.Add(Block{{Slot::Diagnosis("0108"), Slot::Diagnosis("0208"), Slot::Service("0308")}});
    f.Add(Insured{.schein = "00002"});
    f.Add(Block{{Slot::Diagnosis("0108"), Slot::Service("0208"), Slot::Service("0308")}});
    // Justification and raw slots count as neither, so the second voucher ends with one diagnosis
    // and three services.
    f.Add(Block{{Slot::Justification("0408"), Slot::Raw("X"), Slot::Service("0508")}});
    f.AddSummary();
    // The counts are the same for AM and RAD; only the marks depend on the speciality.
    for (const char* fach : {"AM", "RAD"}) {
        run.m_strFach = fach;
        Check(f);
        EXPECT_EQ(run.m_nDiagnosen, 1) << fach;  // counted anew for the second voucher
        EXPECT_EQ(run.m_nLeistungen, 3) << fach;
        EXPECT_TRUE(run.m_bHatDiagnosen) << fach;
        EXPECT_TRUE(run.m_bHatLeistungen) << fach;
    }
}

TEST_F(DriverTest, radiologist_vouchers_need_services_only) {
    using records::Slot;
    File f;
    // The vouchers hold: 1 a diagnosis only, 2 a service only, 3 both, 4 a justification only, 5
    // no block. The messages about a voucher appear with the next record 01, e.g. W14 for voucher
    // 00001 at record 00004 under voucher 00002. Voucher 00005 draws nothing here.
    f.Add(Doctor{}).Add(Insured{.schein = "00001"}).Add(Block{{Slot::Diagnosis()}});
    f.Add(Insured{.schein = "00002"}).Add(Block{{Slot::Service()}});
    f.Add(Insured{.schein = "00003"}).Add(Block{{Slot::Diagnosis(), Slot::Service()}});
    f.Add(Insured{.schein = "00004"}).Add(Block{{Slot::Justification()}});
    f.Add(Insured{.schein = "00005"}).AddSummary();
    // For AM, voucher 1 lacks services and voucher 2 lacks diagnoses. For RAD, voucher 2 is
    // complete because its service counts as a diagnosis, while voucher 1's diagnosis alone counts
    // as nothing, so it gets both warnings.
    struct Case {
        const char* fach;
        std::vector<std::string> expected;
    } cases[] = {
        {"AM",
         {"00004 00002 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!",
          "00006 00003 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00002 ohne Diagnosen !",
          "00010 00005 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00004 ohne Leistungen!",
          "00010 00005 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00004 ohne Diagnosen !"}},
        {"RAD",
         {"00004 00002 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!",
          "00004 00002 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Diagnosen !",
          "00010 00005 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00004 ohne Leistungen!",
          "00010 00005 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00004 ohne Diagnosen !"}},
    };
    for (const auto& c : cases) {
        run.m_strFach = c.fach;
        EXPECT_EQ(Check(f), c.expected) << c.fach;
    }
}

TEST_F(DriverTest, every_run_starts_with_an_empty_tally) {
    using records::Slot;
    File f;
    f.Add(Doctor{}).Add(Insured{});
    // The arguments are Service(date, position, count). Position 1234 appears with count 2, and 42
    // appears once with no count, which the tally takes as 1.
    f.Add(Block{{Slot::Service("0108", "0001234", "0002"), Slot::Service("0208", "0000042"), Slot::Empty()}});
    f.Add(Insured{.schein = "00002"});
    f.Add(Block{{Slot::Service("0108", "0001234", "0003")}});
    f.AddSummary();
    // Position 1234 totals 2 + 3 = 5 across both vouchers. The entries come ordered by position,
    // 42 before 1234.
    const std::vector<PositionEntry> expected = {{42, 1}, {1234, 5}};
    Check(f);
    EXPECT_EQ(run.m_listPositions.Entries(), expected);
    // No print step in between: the second run neither adds to the first one's tally nor
    // finds it emptied.
    Check(f);
    EXPECT_EQ(run.m_listPositions.Entries(), expected);
    Check(CleanFile());
    // A new file replaces the tally: the clean file's one service gives {1234, 1}.
    EXPECT_EQ(run.m_listPositions.Entries(), (std::vector<PositionEntry>{{1234, 1}}));
    Check(std::string_view{});
    // An empty text leaves the tally empty.
    EXPECT_TRUE(run.m_listPositions.IsEmpty());
}

TEST_F(DriverTest, two_runs_give_the_same_result) {
    File f = CleanFile();
    // Renumbering record two to 00007 gives findings, so the comparison covers message lines as
    // well as counts.
    f.Lines()[1].replace(15, 5, "00007");
    const auto first = Check(f);
    const int anzahl = run.m_nAnzahl01;
    EXPECT_EQ(Check(f), first);
    EXPECT_EQ(run.m_nAnzahl01, anzahl);
}

TEST_F(DriverTest, next_file_shows_nothing_of_the_last_files_doctor_or_patients) {
    File first;
    // The first file leaves a doctor, a patient and a voucher behind in the run.
    first.Add(Doctor{.name = "ERSTER ARZT"}).Add(Insured{.zuname = "ERSTE", .vorname = "PATIENTIN"}).Add(Block{});
    first.AddSummary();
    Check(first);
    ASSERT_FALSE(run.m_strZuname.empty());

    // A file without doctor record whose block record comes before any insured person.
    File second;
    Block faulty;
    faulty.slots = {records::Slot::Raw("X")};
    // A raw slot 'X' with no insured person before it. F28 shows a blank name and SVN, not the
    // first file's patient.
    second.Add(faulty);
    const auto lines = Check(second);
    EXPECT_THAT(lines, testing::Contains("00001 00000 F28  , SVN:  Falsches Blockkennzeichen 'X'!"));
    EXPECT_EQ(run.m_strDiskArztname, "");
    EXPECT_EQ(run.m_strDiskOrt, "");
    EXPECT_EQ(run.m_strZuname, "");
    EXPECT_EQ(run.m_strLetztesDatum, "");
    EXPECT_EQ(run.m_strScheinQuartal, "");
}

TEST_F(DriverTest, every_message_puts_its_code_at_column_12) {
    File f;
    // A wrong diskette number and a one-character record give messages both with and without
    // voucher numbers.
    f.Add(Doctor{.diskette = "02"}).AddLine("x");
    for (const auto& line : Check(f)) {
        // The layout is a five-digit record number, a blank, a five-character voucher field and a
        // blank at index 11. The code letter follows at 12, then two more code characters and a
        // blank at 15.
        ASSERT_GE(line.size(), 16u);
        EXPECT_TRUE(line[12] == 'F' || line[12] == 'W') << line;
        EXPECT_EQ(line[11], ' ') << line;
        EXPECT_EQ(line[15], ' ') << line;
    }
}

}  // namespace
}  // namespace rk
