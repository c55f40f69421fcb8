// Service lines (block mark "L"): position number, count, and what each line adds to the tally.
// The date rules they share with the other block lines are tested with the block record.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using records::Slot;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks CheckServiceLine on single service lines and on a block record that hands service lines
// over. Each table case resets the log, the position tally, the previous line's sort key and the
// warning flag on the fixture's run, then checks one line. It compares the result, the logged
// messages, the tally entries and the warning flag. Line builds an expected log line from a fixed
// prefix, a message code such as F27 and its text.
std::string Line(std::string_view code, std::string_view text) {
    return "00003 00001 " + std::string(code) + " HUBER ANNA, SVN: 1237010180 " + std::string(text);
}

// Every test starts with voucher 3 opened by the fixture.
struct ServiceTest : testing::Test, test::CheckFixture {
    ServiceTest() { OpenVoucher(3); }
};

// Each case lists what the tally holds after its line, which shows that rejected positions and
// counts are still tallied; only the record cut to 0000 leaves the tally empty.
TEST_F(ServiceTest, position_count_and_tally) {
    struct Case {
        const char* name;
        std::string line;
        bool result;
        std::vector<std::string> expected;
        std::vector<PositionEntry> tally;
        bool warned = false;
        const char* letztesDatum = "0000";  // sort key of the voucher's line before
    } cases[] = {
        {"correct", Slot::Service("1508", "0001234", "0001").text, true, {}, {{1234, 1}}},
        {"highest count", Slot::Service("1508", "0009999", "0099").text, true, {}, {{9999, 99}}},
        {"zeros inside position and count", Slot::Service("1508", "0001050", "0020").text, true, {}, {{1050, 20}}},
        {"count 0 makes an entry",
         Slot::Service("1508", "0001234", "0000").text,
         true,
         {Line("W28", "Anzahl der Position: 0000 ungültig!")},
         {{1234, 0}},
         true},
        {"count 0100",
         Slot::Service("1508", "0001234", "0100").text,
         false,
         {Line("F28", "Anzahl der Position: 0100 ungültig!"), Line("W28", "Anzahl der Position: 0100 ungültig!")},
         {{1234, 0}},
         true},
        {"count 001A counts 1",
         Slot::Service("1508", "0001234", "001A").text,
         false,
         {Line("F28", "Anzahl der Position: 001A ungültig!")},
         {{1234, 1}}},
        {"count 00A1 counts 0",
         Slot::Service("1508", "0001234", "00A1").text,
         false,
         {Line("F28", "Anzahl der Position: 00A1 ungültig!")},
         {{1234, 0}}},
        {"count 1AB7 fails both tests",
         Slot::Service("1508", "0001234", "1AB7").text,
         false,
         {Line("F28", "Anzahl der Position: 1AB7 ungültig!"), Line("F28", "Anzahl der Position: 1AB7 ungültig!")},
         {{1234, 0}}},
        {"count -5",
         Slot::Service("1508", "0001234", "00-5").text,
         false,
         {Line("F28", "Anzahl der Position: 00-5 ungültig!")},
         {{1234, -5}}},
        {"position 1001234",
         Slot::Service("1508", "1001234", "0001").text,
         false,
         {Line("F27", "Positionsnummer: 1001234 ungültig!")},
         {{1001234, 1}}},
        {"position 000ABCD",
         Slot::Service("1508", "000ABCD", "0001").text,
         false,
         {Line("F27", "Positionsnummer: 000ABCD ungültig!")},
         {{0, 1}}},
        {"position 0000000", Slot::Service("1508", "0000000", "0001").text, true, {}, {{0, 1}}},
        {"position 00012A4",
         Slot::Service("1508", "00012A4", "0002").text,
         false,
         {Line("F27", "Positionsnummer: 00012A4 ungültig!")},
         {{12, 2}}},
        {"position ABCDEFG fails both tests",
         Slot::Service("1508", "ABCDEFG", "0001").text,
         false,
         {Line("F27", "Positionsnummer: ABCDEFG ungültig!"), Line("F27", "Positionsnummer: ABCDEFG ungültig!")},
         {{0, 1}}},
        {"negative position",
         Slot::Service("1508", "-000042", "0001").text,
         false,
         {Line("F27", "Positionsnummer: -000042 ungültig!")},
         {{-42, 1}}},
        {"blank position",
         Slot::Service("1508", "", "0001").text,
         false,
         {Line("F27", "Positionsnummer: " + std::string(7, ' ') + " ungültig!"),
          Line("F27", "Positionsnummer: " + std::string(7, ' ') + " ungültig!")},
         {{0, 1}}},
        {"out of order, still tallied",
         Slot::Service("1508", "0001234", "0002").text,
         false,
         {Line("F34", "Leistungs-Datum: 0815 in falscher Sortierfolge!")},
         {{1234, 2}},
         false,
         "0820"},
        // The record ends inside the fields: an empty count field fails the "00" test only.
        {"record ends after the position",
         "L    15080001234",
         false,
         {Line("F28", "Anzahl der Position:  ungültig!")},
         {{1234, 0}}},
        {"record ends inside the count", "L    15080001234        001", true, {}, {{1234, 1}}},
        {"position cut to 0000 is not tallied",
         "L    15080000",
         false,
         {Line("F28", "Anzahl der Position:  ungültig!")},
         {}},
        {"position cut to 000 is tallied",
         "L    1508000",
         false,
         {Line("F28", "Anzahl der Position:  ungültig!")},
         {{0, 0}}},
        {"record ends after the date",
         "L    1508",
         false,
         {Line("F27", "Positionsnummer:  ungültig!"), Line("F28", "Anzahl der Position:  ungültig!")},
         {{0, 0}}},
    };
    for (const auto& c : cases) {
        log.Clear();
        // Clearing the tally keeps one case's entries from adding to the next case's.
        run.m_listPositions.RemoveAll();
        // The default key 0000 sorts before every date in the table; the out-of-order case sets
        // 0820, and its date 1508 shows up as 0815 in the F34 message, which sorts before 0820.
        run.m_strLetztesDatum = c.letztesDatum;
        // Only the cases that log W28 set the warning flag, so it is cleared for each case.
        run.m_bWarnungen = false;
        // A line that logs only W28 still returns true, because the warning alone does not fail
        // it.
        EXPECT_EQ(run.CheckServiceLine(c.line), c.result) << c.name;
        EXPECT_EQ(Messages(), c.expected) << c.name;
        EXPECT_EQ(run.m_listPositions.Entries(), c.tally) << c.name;
        // Warnings are tracked apart from the result, since the count 0100 case returns false and
        // also sets the flag.
        EXPECT_EQ(run.m_bWarnungen, c.warned) << c.name;
    }
}

TEST_F(ServiceTest, tally_sums_equal_positions_in_ascending_order) {
    const struct {
        const char* datum;
        const char* position;
        const char* anzahl;
    } lines[] = {
        {"0108", "0001234", "0002"}, {"0208", "0000042", "0001"}, {"0308", "0000500", "0007"},
        {"0408", "0001234", "0003"}, {"0508", "0000500", "0000"},
    };
    // The return values are ignored; only the tally is checked.
    for (const auto& l : lines) run.CheckServiceLine(Slot::Service(l.datum, l.position, l.anzahl).text);
    // Positions 1234 and 500 each come twice: 2 + 3 gives 5 and 7 + 0 stays 7, and the entries
    // come out sorted by position.
    EXPECT_THAT(run.m_listPositions.Entries(),
                ElementsAre(PositionEntry(42, 1), PositionEntry(500, 7), PositionEntry(1234, 5)));
}

TEST_F(ServiceTest, block_record_hands_service_lines_over) {
    run.m_strZeile =
        records::Block{{Slot::Service("0108", "0000042"), Slot::Empty(), Slot::Service("0208", "0000042", "0009")}}
            .Build(records::Key{}.Text(), 2);
    EXPECT_TRUE(run.CheckBlockRecord());
    EXPECT_THAT(Messages(), IsEmpty());
    // The empty middle slot is not counted, which leaves two service lines.
    EXPECT_EQ(run.m_nLeistungen, 2);
    // The first slot is given no count, and the merged entry of 10 after the second slot's 9 shows
    // that it counted 1.
    EXPECT_THAT(run.m_listPositions.Entries(), ElementsAre(PositionEntry(42, 10)));
}

}  // namespace
}  // namespace rk
