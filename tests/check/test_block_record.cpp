// The block record (type 03): its three slots, the diagnosis and justification lines, and the
// date rules shared by every dated block line (services included).

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace rk {
namespace {

using records::Block;
using records::Slot;
using testing::ElementsAre;
using testing::IsEmpty;

// A message line about the voucher that BlockTest sets up.
std::string Line(std::string_view code, std::string_view text) {
    // The prefix fits the voucher that BlockTest opens: voucher 3 of HUBER ANNA with her SVN.
    return "00003 00001 " + std::string(code) + " HUBER ANNA, SVN: 1237010180 " + std::string(text);
}

// The state the insured-person record leaves for its block records, set directly.
struct BlockTest : testing::Test, test::CheckFixture {
    // Every test starts in treatment quarter "03" unless it opens another voucher.
    BlockTest() { Voucher("03"); }

    // letztesDatum sets the sort key of the line before, which is the key the first checked line
    // is compared against; the default is "0000".
    void Voucher(std::string_view quartal, std::string_view letztesDatum = "0000") {
        OpenVoucher(3, {}, quartal);
        run.m_strLetztesDatum = std::string(letztesDatum);
    }
    bool CheckRecord(std::vector<Slot> slots) {
        // Builds a block record with record number 2 from the given slots and checks it as the
        // current line.
        run.m_strZeile = Block{std::move(slots)}.Build(records::Key{}.Text(), 2);
        return run.CheckBlockRecord();
    }
    // Checks a hand-made line, so a test can give a record that ends early.
    bool CheckRecordLine(std::string line) {
        run.m_strZeile = std::move(line);
        return run.CheckBlockRecord();
    }
};

// ---- The slots

TEST_F(BlockTest, correct_lines_give_no_message_and_are_counted) {
    // The sort key is the month followed by the day. The service date "0308" becomes "0803", and
    // the key of the last dated line is kept. Diagnosis and service lines are counted, while the
    // justification line is counted in neither counter.
    EXPECT_TRUE(CheckRecord({Slot::Diagnosis("0108"), Slot::Justification("0208"), Slot::Service("0308")}));
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(run.m_nDiagnosen, 1);
    EXPECT_EQ(run.m_nLeistungen, 1);
    EXPECT_EQ(run.m_strLetztesDatum, "0803");
    EXPECT_FALSE(run.m_bWarnungen);
}

// Empty slots change neither counter nor the sort key, which stays at the voucher's "0000".
TEST_F(BlockTest, empty_slots_are_skipped) {
    EXPECT_TRUE(CheckRecord({Slot::Empty(), Slot::Empty(), Slot::Empty()}));
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(run.m_nDiagnosen, 0);
    EXPECT_EQ(run.m_nLeistungen, 0);
    EXPECT_EQ(run.m_strLetztesDatum, "0000");
    // A record that ends before a slot: the slot is not there.
    EXPECT_TRUE(CheckRecordLine(records::Head(records::Key{}.Text(), 2, "03")));
    // A record that holds only one diagnosis slot counts it, bringing m_nDiagnosen to 1 after the
    // records without lines.
    EXPECT_TRUE(CheckRecordLine(Block{{Slot::Diagnosis()}}.Build(records::Key{}.Text(), 2)));
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(run.m_nDiagnosen, 1);
}

// The check goes on after a wrong mark, so each wrong slot gives its own F28 and the record fails.
TEST_F(BlockTest, unknown_block_mark_gives_f28_in_every_slot) {
    struct Case {
        std::vector<Slot> slots;
        std::vector<std::string> expected;
    } cases[] = {
        {{Slot::Raw("d    1508"), Slot::Empty(), Slot::Empty()}, {Line("F28", "Falsches Blockkennzeichen 'd'!")}},
        {{Slot::Empty(), Slot::Raw("X"), Slot::Raw("1")},
         {Line("F28", "Falsches Blockkennzeichen 'X'!"), Line("F28", "Falsches Blockkennzeichen '1'!")}},
        // A byte of the file is shown as Windows-1252.
        {{Slot::Diagnosis(), Slot::Service(), Slot::Raw("\x84")}, {Line("F28", "Falsches Blockkennzeichen '„'!")}},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(CheckRecord(c.slots));
        EXPECT_EQ(Messages(), c.expected);
    }
    // F28 is an error only, so the warning flag stays clear.
    EXPECT_FALSE(run.m_bWarnungen);
}

// An error in one slot does not stop the others. The service count 0100 gives both F28 and W28
// with the same text, the empty third diagnosis text adds W38, and both faulty diagnoses and the
// service are still counted.
TEST_F(BlockTest, every_slot_is_checked_and_faulty_lines_still_count) {
    EXPECT_FALSE(CheckRecord(
        {Slot::Diagnosis("1508", "1"), Slot::Service("1608", "0001234", "0100"), Slot::Diagnosis("1708", "2", "")}));
    EXPECT_THAT(Messages(),
                ElementsAre(Line("F37", "Diagnosekennzeichen: 1 ungültig, nur 2 erlaubt!"),
                            Line("F28", "Anzahl der Position: 0100 ungültig!"),
                            Line("W28", "Anzahl der Position: 0100 ungültig!"), Line("W38", "Diagnosetext leer!")));
    EXPECT_EQ(run.m_nDiagnosen, 2);
    EXPECT_EQ(run.m_nLeistungen, 1);
}

// Only F messages make a record fail; W38 and W39 merely set the warning flag.
TEST_F(BlockTest, warnings_alone_keep_the_record_correct) {
    EXPECT_TRUE(CheckRecord({Slot::Diagnosis("1508", "2", ""), Slot::Justification("1608", ""), Slot::Empty()}));
    EXPECT_THAT(Messages(), ElementsAre(Line("W38", "Diagnosetext leer!"), Line("W39", "Begruendungstext leer!")));
    EXPECT_TRUE(run.m_bWarnungen);
}

// In quarter 01, the key 0301 is lower than the key 0315 before it, which gives F34. The key 0302
// is then compared with 0301, the faulty line, and is in order.
TEST_F(BlockTest, sort_order_runs_over_all_kinds_of_lines_and_records) {
    Voucher("01");
    EXPECT_FALSE(CheckRecord({Slot::Diagnosis("1503"), Slot::Diagnosis("0103"), Slot::Diagnosis("0203")}));
    EXPECT_THAT(Messages(), ElementsAre(Line("F34", "Diagnose-Datum: 0301 in falscher Sortierfolge!")));
    log.Clear();
    // The next record of the voucher goes on from the last line of this one.
    EXPECT_FALSE(CheckRecord({Slot::Diagnosis("2003"), Slot::Justification("1503"), Slot::Service("1403")}));
    EXPECT_THAT(Messages(), ElementsAre(Line("F34", "Begruendungs-Datum: 0315 in falscher Sortierfolge!"),
                                        Line("F34", "Leistungs-Datum: 0314 in falscher Sortierfolge!")));
    EXPECT_EQ(run.m_strLetztesDatum, "0314");
}

// ---- The date rules, the same for the three kinds of line, each with its own texts

struct LineKind {
    const char* name;
    std::function<Slot(const std::string&)> slot;
    std::function<bool(CheckRun&, std::string_view)> check;
    std::string sortierfolge;  // text before the sort key
    // Builds the month message from the date as written and the voucher's quarter.
    std::function<std::string(const std::string& datum, const std::string& quartal)> monat;
    std::string tag;  // text before the date
};

// The three kinds of dated line that the date test runs through with the same cases.
const LineKind kKinds[] = {
    {"diagnosis", [](const std::string& d) { return Slot::Diagnosis(d); },
     [](CheckRun& r, std::string_view l) { return r.CheckDiagnosisLine(l); }, "Diagnose-Datum: ",
     [](const std::string& d, const std::string& q) {
         return "Diagnose-Datum Monat: " + d + " ungültig im Behandlungsquartal " + q + "!";
     },
     "Diagnose-Datum Tag: "},
    {"justification", [](const std::string& d) { return Slot::Justification(d); },
     [](CheckRun& r, std::string_view l) { return r.CheckJustificationLine(l); }, "Begruendungs-Datum: ",
     [](const std::string& d, const std::string&) {
         return "Begründungsdatum Monat: " + d + " ungültig im Behandlungsquartal!";
     },
     "Begruendungsdatum Tag: "},
    {"service", [](const std::string& d) { return Slot::Service(d); },
     [](CheckRun& r, std::string_view l) { return r.CheckServiceLine(l); }, "Leistungs-Datum: ",
     [](const std::string& d, const std::string&) {
         return "Leistungsdatum Monat: " + d + " ungültig im Behandlungsquartal!";
     },
     "Leistungsdatum Tag: "},
};

TEST_F(BlockTest, date_rules_of_every_dated_line) {
    enum Finding { Sort, Month, Day };
    struct Case {
        const char* name;
        std::string quartal;
        std::string letztes;  // sort key of the line before
        std::string datum;
        std::vector<Finding> findings;
        // The key is the month followed by the day, and it is stored even when the date is wrong.
        std::string key;  // the sort key, and m_strLetztesDatum afterwards
    } cases[] = {
        {"inside the quarter", "03", "0000", "1508", {}, "0815"},
        {"first and last day", "03", "0000", "0107", {}, "0701"},
        {"last month", "03", "0701", "3109", {}, "0931"},
        {"equal keys are in order", "03", "0815", "1508", {}, "0815"},
        {"earlier than the line before", "03", "0820", "1508", {Sort}, "0815"},
        {"after a key with a byte above 127",
         "03",
         "\xe4"
         "000",
         "1508",
         {Sort},
         "0815"},
        {"after the empty key", "03", "", "1508", {}, "0815"},
        {"after a shorter key", "03", "081", "1508", {}, "0815"},
        {"after a longer key", "03", "08155", "1508", {Sort}, "0815"},
        {"the month sorts before the day", "03", "0731", "0108", {}, "0801"},
        {"day 32", "03", "0000", "3208", {Day}, "0832"},
        {"day 00", "03", "0000", "0008", {Day}, "0800"},
        {"day AB fails both day tests", "03", "0000", "AB08", {Day, Day}, "08AB"},
        {"day 0A lies between 01 and 31 as text", "03", "0000", "0A08", {Day}, "080A"},
        {"day with a blank", "03", "0000", " 108", {Day, Day}, "08 1"},
        {"month of another quarter", "03", "0000", "1510", {Month}, "1015"},
        {"blank month sorts before 0000", "03", "0000", "15  ", {Sort, Month}, "  15"},
        {"quarter 1, month 03", "01", "0000", "1503", {}, "0315"},
        {"quarter 1, month 10 is only a substring of 010203", "01", "0000", "1510", {Month}, "1015"},
        {"quarter 1, month 20", "01", "0000", "1520", {Month}, "2015"},
        {"quarter 1, month 04", "01", "0000", "1504", {Month}, "0415"},
        {"quarter 2", "02", "0000", "1506", {}, "0615"},
        {"quarter 4, month 12", "04", "0000", "1512", {}, "1215"},
        {"quarter 4, month 01", "04", "0000", "1501", {Month}, "0115"},
        {"voucher without a quarter", "00", "0000", "1508", {Month}, "0815"},
        {"quarter 05", "05", "0000", "1508", {Month}, "0815"},
        {"quarter of one character", "3", "0000", "1508", {Month}, "0815"},
        {"month of one digit and a blank", "03", "0000", "158 ", {Month}, "8 15"},
        {"everything wrong", "03", "1400", "0013", {Sort, Month, Day}, "1300"},
    };
    // Each case runs for the three kinds of dated line with a fresh log and a fresh voucher, so no
    // key carries over from one case to the next.
    for (const auto& kind : kKinds) {
        for (const auto& c : cases) {
            log.Clear();
            Voucher(c.quartal, c.letztes);
            std::vector<std::string> expected;
            // The messages come in a fixed order of sort, month and day, and a day can fail twice,
            // so every finding adds one line.
            for (Finding f : c.findings) {
                if (f == Sort)
                    expected.push_back(Line("F34", kind.sortierfolge + c.key + " in falscher Sortierfolge!"));
                if (f == Month) expected.push_back(Line("F32", kind.monat(c.datum, c.quartal)));
                if (f == Day) expected.push_back(Line("F33", kind.tag + c.datum + " ungültig!"));
            }
            const Slot slot = kind.slot(c.datum);
            // The check passes only when no finding is expected. The key "\xe4000" must sort after
            // "0815", which holds because std::string compares bytes as unsigned values.
            EXPECT_EQ(kind.check(run, slot.text), expected.empty()) << kind.name << ": " << c.name;
            EXPECT_EQ(Messages(), expected) << kind.name << ": " << c.name;
            // For example, "everything wrong" gives the key "1300". It sorts below the "1400"
            // before it, 13 is no month of quarter 03, and day 00 is invalid, yet "1300" becomes
            // the new key.
            EXPECT_EQ(run.m_strLetztesDatum, c.key) << kind.name << ": " << c.name;
        }
    }
}

// A cut date gives its available part as the key. The record "B    15" gives "15", which sorts
// after "0000"; the day 15 is valid, but the empty month belongs to no quarter.
TEST_F(BlockTest, short_record_cuts_the_date) {
    // The record ends after the day: an empty month is no month of the quarter, and the key of
    // the day alone sorts after "0000".
    const std::string head = records::Head(records::Key{}.Text(), 2, "03");
    EXPECT_FALSE(CheckRecordLine(head + "B    15"));
    EXPECT_THAT(Messages(), ElementsAre(Line("F32", "Begründungsdatum Monat: 15 ungültig im Behandlungsquartal!"),
                                        Line("W39", "Begruendungstext leer!")));
    EXPECT_EQ(run.m_strLetztesDatum, "15");
    // Without any date: the empty key sorts before any other, the empty day before "01".
    log.Clear();
    // With nothing after the mark, the key is empty and sorts below "0000". The empty day fails
    // only one day test, which gives a single F33.
    EXPECT_FALSE(CheckRecordLine(head + "B"));
    EXPECT_THAT(Messages(),
                ElementsAre(Line("F34", "Begruendungs-Datum:  in falscher Sortierfolge!"),
                            Line("F32", "Begründungsdatum Monat:  ungültig im Behandlungsquartal!"),
                            Line("F33", "Begruendungsdatum Tag:  ungültig!"), Line("W39", "Begruendungstext leer!")));
    EXPECT_EQ(run.m_strLetztesDatum, "");
}

// ---- Diagnosis and justification lines

TEST_F(BlockTest, diagnosis_line) {
    // In these slots the text field has 25 characters, starting after the mark, which ends at
    // character 10.
    struct Case {
        const char* name;
        std::string line;
        bool result;
        std::vector<std::string> expected;
    } cases[] = {
        {"correct", Slot::Diagnosis("1508", "2", "HYPERTONIE").text, true, {}},
        {"mark 1",
         Slot::Diagnosis("1508", "1").text,
         false,
         {Line("F37", "Diagnosekennzeichen: 1 ungültig, nur 2 erlaubt!")}},
        {"blank mark",
         Slot::Diagnosis("1508", " ").text,
         false,
         {Line("F37", "Diagnosekennzeichen:   ungültig, nur 2 erlaubt!")}},
        {"blank text",
         Slot::Diagnosis("1508", "2", std::string(25, ' ')).text,
         true,
         {Line("W38", "Diagnosetext leer!")}},
        {"text in the slot's last character", "D    15082" + std::string(24, ' ') + "X", true, {}},
        {"a tab is not blank", Slot::Diagnosis("1508", "2", "\t").text, true, {}},
        {"date, mark and text wrong",
         Slot::Diagnosis("3210", "3", "").text,
         false,
         {Line("F32", "Diagnose-Datum Monat: 3210 ungültig im Behandlungsquartal 03!"),
          Line("F33", "Diagnose-Datum Tag: 3210 ungültig!"),
          Line("F37", "Diagnosekennzeichen: 3 ungültig, nur 2 erlaubt!"), Line("W38", "Diagnosetext leer!")}},
        {"line ends after the date",
         "D    1508",
         false,
         {Line("F37", "Diagnosekennzeichen:  ungültig, nur 2 erlaubt!"), Line("W38", "Diagnosetext leer!")}},
    };
    for (const auto& c : cases) {
        log.Clear();
        Voucher("03");
        // Cleared before each case, so the flag shows only whether this line warned.
        run.m_bWarnungen = false;
        EXPECT_EQ(run.CheckDiagnosisLine(c.line), c.result) << c.name;
        EXPECT_EQ(Messages(), c.expected) << c.name;
        // In every case that expects W38, it is the last message, so looking at the last line is
        // enough.
        const bool warned = !c.expected.empty() && c.expected.back().find(" W38 ") != std::string::npos;
        EXPECT_EQ(run.m_bWarnungen, warned) << c.name;
    }
}

// Only a justification text can trigger anything here, and W39 is a warning, so the check passes
// in every case.
TEST_F(BlockTest, justification_text_ends_before_the_slots_last_character) {
    struct Case {
        const char* name;
        std::string slot;
        std::vector<std::string> expected;
    } cases[] = {
        {"correct", Slot::Justification("1508", "KONTROLLE").text, {}},
        {"blank", Slot::Justification("1508", "").text, {Line("W39", "Begruendungstext leer!")}},
        {"only the last character", "B    1508 " + std::string(24, ' ') + "X", {Line("W39", "Begruendungstext leer!")}},
        {"text in its last character", "B    1508 " + std::string(23, ' ') + "X ", {}},
        {"line ends inside the text", "B    1508 AB", {}},
    };
    for (const auto& c : cases) {
        log.Clear();
        Voucher("03");
        EXPECT_TRUE(run.CheckJustificationLine(c.slot)) << c.name;
        EXPECT_EQ(Messages(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace rk
