// The summary record (type 99): its two layouts, the declared totals and the diskette number.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

namespace rk {
namespace {

using records::Put;
using records::Summary;
using testing::ElementsAre;

// Checks CheckSummaryRecord on type 99 records in the new and the old (alt) layout, which carry
// four declared totals and the diskette number. Each table case opens voucher 9, presets the
// totals, checks one line and compares the result, the messages and m_nSoll01, m_nSoll02,
// m_nSoll03 and m_nSoll06. Whole-file runs through Check then show that a later summary record
// replaces an earlier one, that a run without one leaves every total at 0, and that a wrong
// diskette number marks the run as failed. F42 builds the expected diskette-number error for a
// given diskette text.
std::string F42(std::string_view diskette) {
    return "00009 00042 F42 Disketten-Nummer im Summensatz ist nicht 01, sondern: " + std::string(diskette) +
           "! - oder falsche HV-Version Summensatz";
}

struct SummaryTest : testing::Test, test::CheckFixture {};

TEST_F(SummaryTest, layouts_totals_and_diskette_number) {
    const std::string key = records::Key{}.Text();
    auto build = [&](Summary s) { return s.Build(key, 8); };
    // with overwrites value at offset in its own copy of line and returns that copy, so cases can
    // alter a built record in place.
    auto with = [&](std::string line, std::size_t offset, std::string_view value) {
        Put(line, offset, value);
        return line;
    };
    struct Case {
        const char* name;
        std::string line;
        std::array<int, 4> totals;
        std::vector<std::string> expected;
    } cases[] = {
        {"neu", build({1, 2, 3, 4}), {1, 2, 3, 4}, {}},
        {"neu, five digits", build({99999, 10000, 12345, 0}), {99999, 10000, 12345, 0}, {}},
        {"alt, exactly 40 characters",
         build({.soll01 = 1, .soll02 = 2, .soll03 = 3, .soll06 = 4, .alt = true}),
         {1, 2, 3, 4},
         {}},
        {"alt with blanks at 40 to 43", build({.soll01 = 1, .soll06 = 9, .alt = true}) + "    ", {1, 0, 0, 9}, {}},
        {"alt with 1202 at 40", with(build({.soll01 = 5, .alt = true}), 40, "1202"), {5, 0, 0, 0}, {}},
        {"alt with 1202 at 40, wrong diskette",
         with(build({.soll01 = 5, .diskette = "07", .alt = true}), 40, "1202"),
         {5, 0, 0, 0},
         {F42("07")}},
        // A new record with another diskette number is read as an old one.
        {"neu, diskette 02", build({1, 2, 3, 4, "02"}), {0, 1000, 200, 30}, {F42("00")}},
        {"blanks at 40 and 41, 01 at 42: neu",
         with(build({1, 2, 3, 4, "01", true}), 40, "  01"),
         {10, 200, 3000, 401},
         {}},
        {"total 0012A and a blank total", with(with(build({}), 22, "0012A"), 27, "     "), {12, 0, 0, 0}, {}},
        {"totals with sign and blanks", with(with(build({.alt = true}), 22, " -12"), 26, "+7  "), {-12, 7, 0, 0}, {}},
        {"record ends before the totals", records::Head(key, 8, "99"), {0, 0, 0, 0}, {F42("")}},
        {"record ends inside the diskette number",
         build({.soll01 = 3, .alt = true}).substr(0, 39),
         {3, 0, 0, 0},
         {F42("0")}},
        {"diskette number of letters", build({.diskette = "AB", .alt = true}), {0, 0, 0, 0}, {F42("AB")}},
    };
    for (const auto& c : cases) {
        log.Clear();
        OpenVoucher(9, {.schein = "00042"});
        // The -99 presets show that every total is written, even the ones the record leaves blank
        // or cuts off, which come out as 0.
        run.m_nSoll01 = run.m_nSoll02 = run.m_nSoll03 = run.m_nSoll06 = -99;
        run.m_strZeile = c.line;
        // A case passes exactly when it expects no message.
        EXPECT_EQ(run.CheckSummaryRecord(), c.expected.empty()) << c.name;
        EXPECT_EQ(Messages(), c.expected) << c.name;
        EXPECT_EQ((std::array<int, 4>{run.m_nSoll01, run.m_nSoll02, run.m_nSoll03, run.m_nSoll06}), c.totals) << c.name;
    }
}

TEST_F(SummaryTest, last_summary_record_of_the_file_stands) {
    records::File f;
    f.Add(records::Doctor{}).Add(Summary{1, 2, 3, 4}).Add(Summary{.soll01 = 5, .soll03 = 7, .alt = true});
    // The second summary record logs F41 for the repeat, yet its totals of 5, 0, 7 and 0 replace
    // the first record's 1, 2, 3 and 4.
    EXPECT_THAT(Check(f), ElementsAre("00004 00000 F41 Satzart 99 (Summen-Daten) mehrfach!"));
    EXPECT_EQ((std::array<int, 4>{run.m_nSoll01, run.m_nSoll02, run.m_nSoll03, run.m_nSoll06}),
              (std::array<int, 4>{5, 0, 7, 0}));
    // A new run starts from nothing declared.
    records::File none;
    none.Add(records::Doctor{});
    // The messages of this check are not looked at; only the totals it leaves are.
    Check(none);
    EXPECT_EQ((std::array<int, 4>{run.m_nSoll01, run.m_nSoll02, run.m_nSoll03, run.m_nSoll06}),
              (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(SummaryTest, wrong_diskette_number_is_an_error_of_the_run) {
    records::File f;
    f.Add(records::Doctor{}).Add(Summary{.diskette = "02", .alt = true});
    EXPECT_THAT(Check(f), ElementsAre("00002 00000 F42 Disketten-Nummer im Summensatz ist nicht 01, sondern: 02! - "
                                      "oder falsche HV-Version Summensatz"));
    // The F42 message of a whole run also sets the run's error flag.
    EXPECT_TRUE(run.m_bFehler);
}

}  // namespace
}  // namespace rk
