// The dependant record (type 02).

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using records::Dependant;
using testing::ElementsAre;

// "00002 00001 <code> HUBER LENA, SVN: 1008010180 <text>": a line about the default dependant.
std::string Line(std::string_view code, std::string_view text) {
    // Builds the message line the check writes for the default Dependant in CheckLine's setup:
    // record 00002, voucher 00001, then the dependant's name and SVN. Cases that change the name
    // or the number spell out their whole line instead.
    return "00002 00001 " + std::string(code) + " HUBER LENA, SVN: 1008010180 " + std::string(text);
}

// Each test checks one record 02 directly through CheckDependantRecord; `ok` keeps that call's
// return value for the last line checked.
struct DependantTest : testing::Test, test::CheckFixture {
    bool ok = false;

    // Checks `line` as record 2, in the voucher 00001 of an insured person with other names.
    std::vector<std::string> CheckLine(const std::string& line, std::string_view vt = "19") {
        // Resetting first lets each case start from a fresh run state, so the per-case comparison
        // of m_bWarnungen in field_rules is not affected by an earlier case.
        run.ResetRunState();
        OpenVoucher(2, {.zuname = "VERSICHERT", .vorname = "VERA"});
        // Cleared after OpenVoucher, so the returned lines hold only what the dependant record
        // itself produced.
        log.Clear();
        // The line goes straight into the run's current line, without the driver that would read
        // it from a file.
        run.m_strZeile = line;
        // `vt` is the carrier code the check receives. In field_rules, 93 and 94 drop the W35
        // check-digit warning, while 19 and 92 keep it.
        ok = run.CheckDependantRecord(vt);
        return log.Lines();
    }
    std::vector<std::string> CheckDependant(const Dependant& d, std::string_view vt = "19") {
        return CheckLine(d.Build(records::Key{}.Text(), 1), vt);
    }
};

TEST_F(DependantTest, field_rules) {
    // The return value is false exactly in the cases with an F message (F35, F51); warnings alone,
    // such as W35 or W36, leave it true. A non-numeric number fails (F35), blanks included, while
    // a numeric one with a bad check digit only warns (W35).
    struct Case {
        const char* name;
        const char* vt;
        Dependant record;
        std::vector<std::string> expected;
        bool ok;
    } cases[] = {
        {"correct", "19", Dependant{}, {}, true},
        {"number with a letter: F35 and no W35",
         "19",
         Dependant{.svnr = "10080101A0"},
         {"00002 00001 F35 HUBER LENA, SVN: 10080101A0 SV-Nr. Angehoeriger: 10080101A0 falsch, nicht numerisch!"},
         false},
        {"ten blanks are not numeric",
         "19",
         Dependant{.svnr = ""},
         {"00002 00001 F35 HUBER LENA, SVN:            SV-Nr. Angehoeriger:            falsch, nicht numerisch!"},
         false},
        {"wrong check digit",
         "19",
         Dependant{.svnr = "1007010180"},
         {"00002 00001 W35 HUBER LENA, SVN: 1007010180 SV-Nr. Angehoeriger: 1007010180 falsch lt. Prüfziffer!"},
         true},
        {"wrong check digit, carrier 93", "93", Dependant{.svnr = "1007010180"}, {}, true},
        {"wrong check digit, carrier 94", "94", Dependant{.svnr = "1007010180"}, {}, true},
        {"wrong check digit, carrier 92",
         "92",
         Dependant{.svnr = "1007010180"},
         {"00002 00001 W35 HUBER LENA, SVN: 1007010180 SV-Nr. Angehoeriger: 1007010180 falsch lt. Prüfziffer!"},
         true},
        {"no surname",
         "19",
         Dependant{.zuname = ""},
         {"00002 00001 W30  LENA, SVN: 1008010180 Familienname Angehoeriger leer!"},
         true},
        {"no first name",
         "19",
         Dependant{.vorname = ""},
         {"00002 00001 W31 HUBER , SVN: 1008010180 Vorname Angehoeriger leer!"},
         true},
        {"sex 3",
         "19",
         Dependant{.geschlecht = "3"},
         {Line("W36", "Geschlecht Angehoeriger: 3 falsch, nicht 1 oder 2!")},
         true},
        {"sex 0",
         "19",
         Dependant{.geschlecht = "0"},
         {Line("W36", "Geschlecht Angehoeriger: 0 falsch, nicht 1 oder 2!")},
         true},
        {"sex blank",
         "19",
         Dependant{.geschlecht = " "},
         {Line("W36", "Geschlecht Angehoeriger:  falsch, nicht 1 oder 2!")},
         true},
        {"sex A",
         "19",
         Dependant{.geschlecht = "A"},
         {Line("F51", "Geschlecht Angehoeriger: A nicht numerisch !")},
         false},
        {"names from CP850, every rule in its order",
         "19",
         Dependant{.svnr = "1007010180", .zuname = "M\x81LLER", .vorname = "", .geschlecht = "A"},
         {"00002 00001 W35 MüLLER , SVN: 1007010180 SV-Nr. Angehoeriger: 1007010180 falsch lt. Prüfziffer!",
          "00002 00001 W31 MüLLER , SVN: 1007010180 Vorname Angehoeriger leer!",
          "00002 00001 F51 MüLLER , SVN: 1007010180 Geschlecht Angehoeriger: A nicht numerisch !"},
         false},
    };
    // The same with the fast path and with every record through the rules.
    for (const bool fast : {true, false}) {
        // Both settings must give the same lines, result and flags for every case.
        run.SetFastPaths(fast);
        for (const auto& c : cases) {
            SCOPED_TRACE(fast ? "fast path" : "rules");
            EXPECT_EQ(CheckDependant(c.record, c.vt), c.expected) << c.name;
            EXPECT_EQ(ok, c.ok) << c.name;
            bool warning = false;
            // The run's warning flag must be set exactly when an expected line has 'W' at index
            // 12, the code letter after "00002 00001 ". The CP850 case, with W35, W31 and F51,
            // therefore expects the flag set while ok is false.
            for (const auto& l : c.expected) warning |= l[12] == 'W';
            EXPECT_EQ(run.m_bWarnungen, warning) << c.name;
            // The insured person stays the current one.
            EXPECT_EQ(run.m_strZuname, "VERSICHERT") << c.name;
        }
    }
}

// A record holding only the head (key, number, type 02) reads every dependant field as empty. An
// empty number draws W35 for its check digit rather than F35, and the check still returns true.
TEST_F(DependantTest, short_record_has_empty_fields) {
    const std::string head = records::Head(records::Key{}.Text(), 1, "02");
    EXPECT_THAT(CheckLine(head, "19"),
                ElementsAre("00002 00001 W35  , SVN:  SV-Nr. Angehoeriger:  falsch lt. Prüfziffer!",
                            "00002 00001 W30  , SVN:  Familienname Angehoeriger leer!",
                            "00002 00001 W31  , SVN:  Vorname Angehoeriger leer!",
                            "00002 00001 W36  , SVN:  Geschlecht Angehoeriger:  falsch, nicht 1 oder 2!"));
    EXPECT_TRUE(ok);
    // With carrier 94 the same record loses only W35; the other three warnings stay, in the same
    // order.
    EXPECT_THAT(CheckLine(head, "94"),
                ElementsAre("00002 00001 W30  , SVN:  Familienname Angehoeriger leer!",
                            "00002 00001 W31  , SVN:  Vorname Angehoeriger leer!",
                            "00002 00001 W36  , SVN:  Geschlecht Angehoeriger:  falsch, nicht 1 oder 2!"));
}

}  // namespace
}  // namespace rk
