// The insured-person record (type 01): the voucher it opens, the one it closes, its fields.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using records::Dependant;
using records::Doctor;
using records::File;
using records::Insured;
using testing::ElementsAre;
using testing::IsEmpty;

// "00002 <schein> <code> HUBER ANNA, SVN: 1237010180 <text>": a line about the default person.
std::string Line(std::string_view code, std::string_view text, std::string_view schein = "00001") {
    // Builds the expected log line for the record checked by CheckLine. Its "00002" matches the
    // line number 2 set there, and "00001" is the default voucher. "00002 " plus five voucher
    // bytes plus a blank is 12 bytes, so the message code starts at byte 12.
    return "00002 " + std::string(schein) + " " + std::string(code) + " HUBER ANNA, SVN: 1237010180 " +
           std::string(text);
}

// The W17 list texts are compared byte for byte. kW17Allgemein follows the category for carrier
// 19, and kW17Vt follows it for carrier 93.
const std::string kW17Allgemein = "falsch, muss 1,5,7,20-24,25,26,29,30-59,60-99 sein!";
const std::string kW17Vt = "falsch, muss 31,33,34,41,47,49,56,57,63-71,73,75-80,82-86,88,90-95,98-99 sein!";

// A line counts as an error when byte 12, the first letter of its message code, is 'F'. Lines of
// 12 bytes or fewer count as neither error nor warning.
bool HasError(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (l.size() > 12 && l[12] == 'F') return true;
    return false;
}

// Same test as HasError, for a message code starting with 'W'.
bool HasWarning(const std::vector<std::string>& lines) {
    for (const auto& l : lines)
        if (l.size() > 12 && l[12] == 'W') return true;
    return false;
}

// Each test gets a fresh fixture, but the table tests loop over many cases on one fixture, so
// CheckLine must clear everything one case could leave for the next.
struct InsuredTest : testing::Test, test::CheckFixture {
    // Receives the carrier code written by CheckInsuredRecord on the last check.
    std::string vt;
    // The result of the last CheckInsuredRecord call; field_rules expects it false exactly when an
    // F line is expected.
    bool ok = false;

    // Checks `line` as record 2 of a fresh run (no voucher before it), with the quarter given.
    std::vector<std::string> CheckLine(std::string line, std::string_view quartal = records::kQuartal) {
        // Clears the previous voucher number, the per-voucher flags and the case counters, so each
        // case is checked as record 2 of a new run, compared against voucher "00000".
        run.ResetRunState();
        // Set after the reset, so the quarter of this case is the one the check sees.
        run.m_strQuartal = QuartalRunForm(quartal);
        log.Clear();
        vt = "??";
        run.m_strZeile = std::move(line);
        // The line number becomes the first five bytes of every logged line, "00002".
        run.m_nZeile = 2;
        ok = run.CheckInsuredRecord(vt);
        // Only the lines logged by this check, since the log was cleared before it.
        return log.Lines();
    }
    std::vector<std::string> CheckInsured(const Insured& r, std::string_view quartal = records::kQuartal) {
        // Turns the record's fields into a record line and checks it like any other line.
        return CheckLine(r.Build(records::Key{}.Text(), 1), quartal);
    }
};

TEST_F(InsuredTest, correct_record_opens_the_voucher) {
    // The surname and first name carry bytes 0x81 and 0x94, and the surname also has trailing
    // blanks. The asserts below show the stored names come back trimmed and with those bytes as ü
    // and ö.
    EXPECT_THAT(CheckInsured(Insured{.zuname = "M\x81LLER   ", .vorname = "J\x94RG", .svnr = "1237010180"}), IsEmpty());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(run.m_bWarnungen);
    // The default record uses carrier 19, which the counter test maps to m_nFaelleMitglieder.
    EXPECT_EQ(vt, "19");
    EXPECT_EQ(run.m_strSchein, "00001");
    EXPECT_EQ(run.Zuname(), "MüLLER");
    EXPECT_EQ(run.Vorname(), "JöRG");
    EXPECT_EQ(run.m_strSvNr, "1237010180");
    EXPECT_EQ(run.m_strLetztesDatum, "0000");
    // "03" is the quarter of the run quarter 2011/3, because the default treatment start lies in
    // it.
    EXPECT_EQ(run.m_strScheinQuartal, "03");
    EXPECT_EQ(run.m_strPendingMsg, "");
    // A freshly opened voucher is marked as still missing its record 03, and as having no services
    // and no diagnoses yet; the next record 01 reports on these flags.
    EXPECT_TRUE(run.m_bOhneSatzart03);
    EXPECT_FALSE(run.m_bHatLeistungen);
    EXPECT_FALSE(run.m_bHatDiagnosen);
    EXPECT_EQ(run.m_nFaelleMitglieder, 1);
}

// Each case starts from the default Insured and changes only the named fields. The expected lines
// are complete and in order, so an extra, missing or reordered finding fails the case.
TEST_F(InsuredTest, field_rules) {
    struct Case {
        const char* name;
        Insured record;
        std::vector<std::string> expected;
    };
    // Some cases keep odd outcomes on purpose. A comma is accepted as a voucher type, and a blank
    // day gives F33 twice. "0A" passes the text range test for the day, "15 811" is reported as
    // month "11 8", and carrier 11 accepts an earlier year or month where carrier 19 does not.
    const Case cases[] = {
        {"correct", Insured{}, {}},
        // Carrier code
        {"unknown carrier", Insured{.vt = "33"}, {Line("W13", "Versicherungsträger falsch: 33")}},
        {"carrier 1A is not in the list", Insured{.vt = "1A"}, {Line("W13", "Versicherungsträger falsch: 1A")}},
        {"blank carrier is not empty", Insured{.vt = "  "}, {Line("W13", "Versicherungsträger falsch:   ")}},
        // Voucher number and type
        {"voucher number not greater than 00000",
         Insured{.schein = "00000"},
         {Line("F19", "Schein-Nummer: 00000 kleiner/gleich vorhergehender: 00000!", "00000")}},
        {"voucher number with a letter",
         Insured{.schein = "0001A"},
         {Line("F19", "Schein-Nummer: 0001A falsch, nicht numerisch!", "0001A")}},
        {"voucher type comma is found in list 1", Insured{.scheinart = ","}, {}},
        {"unknown voucher type", Insured{.scheinart = "7"}, {Line("W15", "Scheinart falsch: 7")}},
        {"blank voucher type", Insured{.scheinart = " "}, {Line("W15", "Scheinart falsch:  ")}},
        // Names and SV number
        {"no surname",
         Insured{.zuname = ""},
         {"00002 00001 W20  ANNA, SVN: 1237010180 Familienname Versicherter leer!"}},
        {"no first name",
         Insured{.vorname = ""},
         {"00002 00001 W21 HUBER , SVN: 1237010180 Vorname Versicherter leer!"}},
        {"sv number with a blank",
         Insured{.svnr = "1237 10180"},
         {"00002 00001 F18 HUBER ANNA, SVN: 1237 10180 SV-Nr. Versicherter: 1237 10180 falsch, nicht numerisch!"}},
        // Sex
        {"sex blank", Insured{.geschlecht = " "}, {Line("W16", "Geschlecht Versicherter:  falsch, nicht 1 oder 2!")}},
        {"sex 3", Insured{.geschlecht = "3"}, {Line("W16", "Geschlecht Versicherter: 3 falsch, nicht 1 oder 2!")}},
        {"sex X", Insured{.geschlecht = "X"}, {Line("F48", "Geschlecht Versicherter: X nicht numerisch !")}},
        // Insurance category
        {"carrier 93, category 20",
         Insured{.vt = "93", .kategorie = "20"},
         {Line("W17", "Vers.Kategorie bei VT 93: 20 " + kW17Vt)}},
        {"carrier 92, category 31", Insured{.vt = "92", .kategorie = "31"}, {}},
        {"carrier 19, category 27", Insured{.kategorie = "27"}, {Line("W17", "Vers.Kategorie: 27 " + kW17Allgemein)}},
        {"carrier 11, category 99", Insured{.vt = "11", .kategorie = "99"}, {}},
        {"category with a blank", Insured{.kategorie = "1 "}, {Line("F49", "Vers.Kategorie: 1  nicht numerisch !")}},
        {"carrier 92, category A1",
         Insured{.vt = "92", .kategorie = "A1"},
         {Line("F49", "Vers.Kategorie: A1 nicht numerisch !")}},
        // Treatment start: year (run quarter 2011/3)
        {"carrier 19, later year", Insured{.beginn = "150812"}, {Line("F26", "Behandlungsbeginn Jahr: 12 ungültig!")}},
        {"carrier 11, later year",
         Insured{.vt = "11", .beginn = "150812"},
         {Line("F26", "Behandlungsbeginn Jahr: 12 ungültig!")}},
        {"carrier 19, earlier year",
         Insured{.beginn = "150810"},
         {Line("F26", "Behandlungsbeginn Jahr: 10 ungültig!")}},
        {"carrier 11, earlier year", Insured{.vt = "11", .beginn = "150810"}, {}},
        // Treatment start: month
        {"carrier 19, month after the quarter",
         Insured{.beginn = "151011"},
         {Line("F32", "Behandlungsbeginn Monat: 1110 ungültig im Abrechnungsquartal!")}},
        {"carrier 19, month before the quarter",
         Insured{.beginn = "150611"},
         {Line("F32", "Behandlungsbeginn Monat: 1106 ungültig im Abrechnungsquartal!")}},
        {"carrier 11, month after the quarter",
         Insured{.vt = "11", .beginn = "151011"},
         {Line("F32", "Behandlungsbeginn Monat: 1110 ungültig im Abrechnungsquartal!")}},
        {"carrier 11, month before the quarter", Insured{.vt = "11", .beginn = "150611"}, {}},
        {"month 8 without leading zero",
         Insured{.beginn = "15 811"},
         {Line("F32", "Behandlungsbeginn Monat: 11 8 ungültig im Abrechnungsquartal!")}},
        // Treatment start: day
        {"day 00", Insured{.beginn = "000811"}, {Line("F33", "Behandlungsbeginn Tag: 00 ungültig!")}},
        {"day 32", Insured{.beginn = "320811"}, {Line("F33", "Behandlungsbeginn Tag: 32 ungültig!")}},
        {"day 31", Insured{.beginn = "310811"}, {}},
        {"day blank fails both tests",
         Insured{.beginn = "  0811"},
         {Line("F33", "Behandlungsbeginn Tag:    ungültig!"), Line("F33", "Behandlungsbeginn Tag:    ungültig!")}},
        {"day 0A lies between 01 and 31 as text",
         Insured{.beginn = "0A0811"},
         {Line("F33", "Behandlungsbeginn Tag: 0A ungültig!")}},
        // Referring doctor
        {"type 2 without referring doctor",
         Insured{.scheinart = "2"},
         {Line("W23", "HV-Nr. zuw. Arzt: 000000 bei Scheinart: 2 ungültig!")}},
        {"type 4 without referring doctor", Insured{.scheinart = "4"}, {}},
        {"type 2 with referring doctor", Insured{.scheinart = "2", .hvZuweiser = "654321"}, {}},
        {"type 1 with referring doctor",
         Insured{.hvZuweiser = "654321"},
         {Line("W22", "Wenn Scheinart 1 ist (Krankenschein) muss die HV-Nr. zuw. Arzt: 000000 sein!")}},
        {"type 1 with a blank in the number",
         Insured{.hvZuweiser = "65 321"},
         {Line("W22", "Wenn Scheinart 1 ist (Krankenschein) muss die HV-Nr. zuw. Arzt: 000000 sein!"),
          Line("W24", "HV-Nr. zuw. Arzt: 65 321 nicht numerisch!")}},
        {"type 2 with a blank in the number",
         Insured{.scheinart = "2", .hvZuweiser = "65 321"},
         {Line("W24", "HV-Nr. zuw. Arzt: 65 321 nicht numerisch!")}},
        // Every rule runs, in its order
        {"many findings in one record",
         Insured{.vt = "33",
                 .schein = "0001A",
                 .scheinart = "9",
                 .geschlecht = "X",
                 .kategorie = "A1",
                 .beginn = "320812",
                 .hvZuweiser = "12 456"},
         {Line("W13", "Versicherungsträger falsch: 33", "0001A"),
          Line("F19", "Schein-Nummer: 0001A falsch, nicht numerisch!", "0001A"),
          Line("W15", "Scheinart falsch: 9", "0001A"),
          Line("F48", "Geschlecht Versicherter: X nicht numerisch !", "0001A"),
          Line("F49", "Vers.Kategorie: A1 nicht numerisch !", "0001A"),
          Line("F26", "Behandlungsbeginn Jahr: 12 ungültig!", "0001A"),
          Line("F33", "Behandlungsbeginn Tag: 32 ungültig!", "0001A"),
          Line("W24", "HV-Nr. zuw. Arzt: 12 456 nicht numerisch!", "0001A")}},
    };
    // Beyond the lines, every case checks three more things. The return value must follow the
    // expected F lines, and the warning flag the expected W lines. The voucher number must be
    // stored even when it was reported as wrong.
    for (const auto& c : cases) {
        const auto lines = CheckInsured(c.record);
        EXPECT_EQ(lines, c.expected) << c.name;
        EXPECT_EQ(ok, !HasError(c.expected)) << c.name;
        EXPECT_EQ(run.m_bWarnungen, HasWarning(c.expected)) << c.name;
        EXPECT_EQ(run.m_strSchein, c.record.schein) << c.name;
    }
}

// The order test compares voucher numbers as text and runs apart from the digits test. "0001A"
// after "00020" fails both. "0000A" after "00009" fails only the digits test, since 'A' sorts
// after '9'.
TEST_F(InsuredTest, voucher_numbers_ascend_as_text) {
    struct Case {
        const char* previous;
        const char* schein;
        std::vector<std::string> expected;
    } cases[] = {
        {"00005", "00006", {}},
        {"00005", "00005", {Line("F19", "Schein-Nummer: 00005 kleiner/gleich vorhergehender: 00005!", "00005")}},
        {"00005", "00004", {Line("F19", "Schein-Nummer: 00004 kleiner/gleich vorhergehender: 00005!", "00004")}},
        // Not digits, and the order test still runs on the text.
        {"00020",
         "0001A",
         {Line("F19", "Schein-Nummer: 0001A falsch, nicht numerisch!", "0001A"),
          Line("F19", "Schein-Nummer: 0001A kleiner/gleich vorhergehender: 00020!", "0001A")}},
        {"00009", "0000A", {Line("F19", "Schein-Nummer: 0000A falsch, nicht numerisch!", "0000A")}},
        // Bytes above 127 are greater than digits.
        {"00009", "0000\xe4", {Line("F19", "Schein-Nummer: 0000ä falsch, nicht numerisch!", "0000ä")}},
    };
    for (const auto& c : cases) {
        run.ResetRunState();
        // Set after the reset, so it stands as the voucher before this record and
        // CheckInsuredRecord compares against it.
        run.m_strSchein = c.previous;
        log.Clear();
        run.m_strZeile = Insured{.schein = c.schein}.Build(records::Key{}.Text(), 1);
        run.m_nZeile = 2;
        // No quarter is set here; the cases only vary the voucher number, and the default
        // treatment start is accepted.
        run.CheckInsuredRecord(vt);
        EXPECT_EQ(log.Lines(), c.expected) << c.previous << " " << c.schein;
    }
}

// A new record 01 first reports on the voucher before it, in the order W11, W14, W12. Each line
// carries the new voucher number at the front and names the old one in its text.
TEST_F(InsuredTest, closes_the_previous_voucher) {
    struct Case {
        bool ohneSatzart03, hatLeistungen, hatDiagnosen;
        std::vector<std::string> expected;
    } cases[] = {
        {false, true, true, {}},
        {true,
         false,
         false,
         {"00002 00008 W11 Satzart 01 (Versich.-Daten) bei Schein: 00007 ohne Satzart 03!",
          "00002 00008 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00007 ohne Leistungen!",
          "00002 00008 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00007 ohne Diagnosen !"}},
        {false, false, true, {"00002 00008 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00007 ohne Leistungen!"}},
        {false, true, false, {"00002 00008 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00007 ohne Diagnosen !"}},
    };
    for (const auto& c : cases) {
        run.ResetRunState();
        run.m_strSchein = "00007";
        run.m_bOhneSatzart03 = c.ohneSatzart03;
        run.m_bHatLeistungen = c.hatLeistungen;
        run.m_bHatDiagnosen = c.hatDiagnosen;
        log.Clear();
        run.m_strZeile = Insured{.schein = "00008"}.Build(records::Key{}.Text(), 1);
        run.m_nZeile = 2;
        // Closing warnings never make the record fail; only F findings do.
        EXPECT_TRUE(run.CheckInsuredRecord(vt));
        EXPECT_EQ(log.Lines(), c.expected);
        EXPECT_EQ(run.m_bWarnungen, !c.expected.empty());
        // After closing the old voucher, the flags are set for the new one: still missing a record
        // 03, with no services and no diagnoses.
        EXPECT_TRUE(run.m_bOhneSatzart03);
        EXPECT_FALSE(run.m_bHatLeistungen);
        EXPECT_FALSE(run.m_bHatDiagnosen);
    }
}

// Each carrier code adds one to exactly one case counter or to none. Unknown or blank codes such
// as "33", "3A", "4G", "  " and "90" are still copied to vt. Category 31 is used because carriers
// 92 and 93 accept it without a finding.
TEST_F(InsuredTest, counts_each_case_in_at_most_one_counter) {
    struct Case {
        const char* vt;
        // A pointer to an int member of CheckRun, so one table row can name the counter it
        // expects.
        int CheckRun::*counter;  // nullptr: counted nowhere
    } cases[] = {
        {"19", &CheckRun::m_nFaelleMitglieder},
        {"17", &CheckRun::m_nFaelleGkkAndere},
        {"1A", &CheckRun::m_nFaelleFremdkassen},
        {"2B", &CheckRun::m_nFaelleFremdkassen},
        {"21", &CheckRun::m_nFaelleFremdkassen},
        {"04", &CheckRun::m_nFaelleFremdkassen},
        {"05", &CheckRun::m_nFaelleFremdkassen},
        {"91", &CheckRun::m_nFaelleFremdkassen},
        {"4F", &CheckRun::m_nFaelleFremdkassen},
        {"8D", &CheckRun::m_nFaelleFremdkassen},
        {"9A", &CheckRun::m_nFaelleFremdkassen},
        {"50", &CheckRun::m_nFaelleBauern},
        {"92", &CheckRun::m_nFaelleGrenzgaenger},
        {"93", &CheckRun::m_nFaelleEwr},
        {"94", &CheckRun::m_nFaelleFuersorge},
        {"95", &CheckRun::m_nFaelleKriegsbeschaedigte},
        {"96", &CheckRun::m_nFaelleEisenbahn},
        {"33", nullptr},
        {"3A", nullptr},
        {"4G", nullptr},
        {"  ", nullptr},
        {"90", nullptr},
    };
    // Lists all nine counters, so a case that bumps an unexpected one fails as well as one that
    // misses its own.
    int CheckRun::*const all[] = {
        &CheckRun::m_nFaelleMitglieder,   &CheckRun::m_nFaelleGkkAndere, &CheckRun::m_nFaelleFremdkassen,
        &CheckRun::m_nFaelleGrenzgaenger, &CheckRun::m_nFaelleFuersorge, &CheckRun::m_nFaelleKriegsbeschaedigte,
        &CheckRun::m_nFaelleEwr,          &CheckRun::m_nFaelleEisenbahn, &CheckRun::m_nFaelleBauern};
    for (const auto& c : cases) {
        CheckInsured(Insured{.vt = c.vt, .kategorie = "31"});
        EXPECT_EQ(vt, c.vt);
        // CheckInsured resets the run each time, so a correct counter reads 1 and every other
        // reads 0.
        for (auto counter : all) EXPECT_EQ(run.*counter, counter == c.counter ? 1 : 0) << c.vt;
    }
}

// A failed SV check digit is never logged by CheckInsuredRecord; it is kept in m_strPendingMsg for
// the driver. It stays empty for carrier 19 with category 65, for carriers 93 and 94, and when an
// error came before the SV test. A later error or an earlier warning leaves it in place.
TEST_F(InsuredTest, check_digit_warning_waits_for_the_driver) {
    const std::string w18 =
        "00002 00001 W18 HUBER ANNA, SVN: 1236010180 SV-Nr. Versicherter: 1236010180 falsch lt. Prüfziffer!";
    struct Case {
        const char* name;
        Insured record;
        std::string pending;
    } cases[] = {
        {"carrier 19, category 01", Insured{.svnr = "1236010180"}, w18},
        {"carrier 19, category 65", Insured{.svnr = "1236010180", .kategorie = "65"}, ""},
        {"carrier 11, category 65", Insured{.vt = "11", .svnr = "1236010180", .kategorie = "65"}, w18},
        {"carrier 92", Insured{.vt = "92", .svnr = "1236010180", .kategorie = "31"}, w18},
        {"carrier 93", Insured{.vt = "93", .svnr = "1236010180", .kategorie = "31"}, ""},
        {"carrier 94", Insured{.vt = "94", .svnr = "1236010180"}, ""},
        {"check digit fits", Insured{}, ""},
        {"nine digits fail the length", Insured{.svnr = "123701018"},
         "00002 00001 W18 HUBER ANNA, SVN: 123701018 SV-Nr. Versicherter: 123701018 falsch lt. Prüfziffer!"},
        {"not after an error", Insured{.schein = "00000", .svnr = "1236010180"}, ""},
        {"after a warning", Insured{.scheinart = "7", .svnr = "1236010180"}, w18},
        {"an error later in the record does not matter", Insured{.svnr = "1236010180", .geschlecht = "X"}, w18},
    };
    for (const auto& c : cases) {
        const auto lines = CheckInsured(c.record);
        EXPECT_EQ(run.m_strPendingMsg, c.pending) << c.name;
        // Holds in every case, even where a W18 is pending: the log itself must never contain it.
        for (const auto& l : lines) EXPECT_EQ(l.find(" W18 "), std::string::npos) << c.name;
        if (lines.empty()) {
            // A pending W18 alone must not set the warning flag; only logged warnings do.
            EXPECT_FALSE(run.m_bWarnungen) << c.name;
        }
    }
}

// Treatment start is day, month, year, two digits each. With run quarter "201102", "150311" is
// month 1103. Carrier 19 gets F32 for it, while carrier 11 accepts it and the voucher quarter
// becomes "00".
TEST_F(InsuredTest, treatment_month_against_the_billing_quarter) {
    struct Case {
        const char* quartal;
        const char* vt;
        const char* beginn;
        std::vector<std::string> expected;
        const char* scheinQuartal;
    } cases[] = {
        {"201102",
         "19",
         "150311",
         {Line("F32", "Behandlungsbeginn Monat: 1103 ungültig im Abrechnungsquartal!")},
         "02"},
        {"201102", "11", "150311", {}, "00"},
        {"201102", "11", "150511", {}, "02"},
        {"201101",
         "19",
         "151011",
         {Line("F32", "Behandlungsbeginn Monat: 1110 ungültig im Abrechnungsquartal!")},
         "01"},
        // The month lies in the quarter, so only the year is wrong.
        {"201101", "19", "150212", {Line("F26", "Behandlungsbeginn Jahr: 12 ungültig!")}, "01"},
        {"201101", "11", "150212", {Line("F26", "Behandlungsbeginn Jahr: 12 ungültig!")}, "01"},
        {"201104", "11", "151211", {}, "04"},
        {"201104", "11", "150111", {}, "00"},
        {"201103", "11", "150810", {}, "03"},
        {"201103", "11", "150910", {}, "03"},
    };
    for (const auto& c : cases) {
        // Each case passes its own run quarter to CheckInsured, which sets it after the reset.
        EXPECT_EQ(CheckInsured(Insured{.vt = c.vt, .beginn = c.beginn}, c.quartal), c.expected)
            << c.quartal << " " << c.vt << " " << c.beginn;
        // The voucher quarter is the run quarter's "0N" or "00". Carrier 11 gives "00" for March
        // in quarter 2 and January in quarter 4, but "03" for August or September 2010 in quarter
        // 3.
        EXPECT_EQ(run.m_strScheinQuartal, c.scheinQuartal) << c.quartal << " " << c.vt << " " << c.beginn;
    }
}

TEST_F(InsuredTest, short_line_gives_empty_fields) {
    // Only the record head: the carrier and the voucher number are empty.
    const auto lines = CheckLine(records::Head(records::Key{}.Text(), 1, "01"));
    // With only the record head, the carrier is empty, so F13 is logged with
    // "Versicherungstraeger" spelled out, where a blank carrier gave W13. The empty voucher still
    // fails the order test against "00000", and the voucher column of each line is empty.
    EXPECT_THAT(lines, ElementsAre("00002  F13  , SVN:  Versicherungstraeger falsch: ",
                                   "00002  F19  , SVN:  Schein-Nummer:  kleiner/gleich vorhergehender: 00000!",
                                   "00002  W20  , SVN:  Familienname Versicherter leer!",
                                   "00002  W21  , SVN:  Vorname Versicherter leer!",
                                   "00002  W16  , SVN:  Geschlecht Versicherter:  falsch, nicht 1 oder 2!",
                                   "00002  F33  , SVN:  Behandlungsbeginn Tag:  ungültig!"));
    EXPECT_FALSE(ok);
    // The empty carrier and voucher are still stored, and the voucher quarter falls back to "00".
    EXPECT_EQ(vt, "");
    EXPECT_EQ(run.m_strSchein, "");
    EXPECT_EQ(run.m_strScheinQuartal, "00");
    EXPECT_EQ(run.m_strPendingMsg, "");
}

TEST_F(InsuredTest, names_and_sv_number_lose_trailing_blanks_only) {
    // Only trailing blanks are cut: the surname keeps its tab, and the first name keeps its
    // leading blank.
    CheckInsured(Insured{.zuname = "DE LA CRUZ\t ", .vorname = " ANNA", .svnr = "12370101  "});
    EXPECT_EQ(run.Zuname(), "DE LA CRUZ\t");
    EXPECT_EQ(run.Vorname(), " ANNA");
    EXPECT_EQ(run.m_strSvNr, "12370101");
}

// Whole files: the lines about a voucher come at the next record 01, in the driver's order.
struct VoucherSequenceTest : testing::Test, test::CheckFixture {};

TEST_F(VoucherSequenceTest, previous_voucher_is_closed_at_the_next_insured_record) {
    File f;
    f.Add(Doctor{});
    f.Add(Insured{.vt = "93", .schein = "00001", .zuname = "EWR", .vorname = "EVA", .kategorie = "31"});
    f.Add(Insured{.schein = "00002", .svnr = "1236010180"});
    f.Add(Insured{.schein = "00003"});
    f.AddSummary();
    EXPECT_THAT(Check(f),
                ElementsAre("00003 00001 W54 EWR EVA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!",
                            "00003 00002 W11 Satzart 01 (Versich.-Daten) bei Schein: 00001 ohne Satzart 03!",
                            "00003 00002 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!",
                            "00003 00002 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Diagnosen !",
                            "00003 00002 W18 HUBER ANNA, SVN: 1236010180 SV-Nr. Versicherter: 1236010180 falsch lt. "
                            "Prüfziffer!",
                            "00004 00003 W11 Satzart 01 (Versich.-Daten) bei Schein: 00002 ohne Satzart 03!",
                            "00004 00003 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00002 ohne Leistungen!",
                            "00004 00003 W12 Satzart 01 (Versicherten-Daten) bei Schein: 00002 ohne Diagnosen !"));
    EXPECT_FALSE(run.m_bFehler);
    EXPECT_TRUE(run.m_bWarnungen);
    EXPECT_EQ(run.m_nFaelleEwr, 1);
    // The two records with the default carrier 19 are counted as members, and the carrier 93
    // record under EWR.
    EXPECT_EQ(run.m_nFaelleMitglieder, 2);
}

// The pending W18 is logged at the end of the file or at the next voucher, but it is dropped once
// a dependant record followed the insured record.
TEST_F(VoucherSequenceTest, pending_check_digit_warning_is_dropped_after_a_dependant) {
    const std::string w18 =
        "00002 00001 W18 HUBER ANNA, SVN: 1236010180 SV-Nr. Versicherter: 1236010180 falsch lt. Prüfziffer!";
    struct Case {
        const char* name;
        bool dependant;
        bool nextVoucher;
        std::vector<std::string> expected;
    } cases[] = {
        {"at the end of the file", false, false, {w18}},
        {"at the end, after a dependant", true, false, {}},
        {"at the next voucher", false, true, {w18}},
        {"at the next voucher, after a dependant", true, true, {}},
    };
    for (const auto& c : cases) {
        File f;
        // Add returns the file, so records can be chained in file order.
        f.Add(Doctor{}).Add(Insured{.svnr = "1236010180"});
        if (c.dependant) f.Add(Dependant{});
        if (c.nextVoucher) f.Add(Insured{.schein = "00002"});
        f.AddSummary();
        auto lines = Check(f);
        // Removes the closing lines of voucher 00001, which name it with " bei Schein: ", so only
        // the W18 question is left.
        std::erase_if(lines, [](const std::string& l) { return l.find(" bei Schein: ") != std::string::npos; });
        EXPECT_EQ(lines, c.expected) << c.name;
        // The closing warnings for voucher 00001 set the warning flag whenever a next voucher
        // follows, even if no W18 remains.
        EXPECT_EQ(run.m_bWarnungen, !lines.empty() || c.nextVoucher) << c.name;
        EXPECT_FALSE(run.m_bFehler) << c.name;
    }
}

TEST_F(VoucherSequenceTest, record_errors_set_the_error_flag) {
    File f;
    // Without a next record 01, the single voucher gets no closing lines, so the F48 line is the
    // whole output.
    f.Add(Doctor{}).Add(Insured{.geschlecht = "X"}).AddSummary();
    EXPECT_THAT(Check(f), ElementsAre(Line("F48", "Geschlecht Versicherter: X nicht numerisch !")));
    // An F line sets the error flag only; the warning flag stays clear because nothing starting
    // with W was logged.
    EXPECT_TRUE(run.m_bFehler);
    EXPECT_FALSE(run.m_bWarnungen);
}

}  // namespace
}  // namespace rk
