// The doctor record (type 00).

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using records::Doctor;
using records::File;
using testing::ElementsAre;
using testing::IsEmpty;

// Each case builds a whole file around one doctor record and returns every message of the run. The
// expected HV number and quarter are the run's inputs, and the record is compared against them.
struct DoctorTest : testing::Test, test::CheckFixture {
    // The messages about the doctor record alone, in a file that is otherwise correct.
    std::vector<std::string> CheckDoctor(const Doctor& d, std::string_view hvnr = records::kHvNr,
                                         std::string_view quartal = records::kQuartal) {
        run.m_strHvNr = std::string(hvnr);
        // The run keeps the quarter in the form QuartalRunForm gives. The F06 lines show the
        // default input as "11 / 23".
        run.m_strQuartal = QuartalRunForm(quartal);
        // The file takes the doctor's key, so the records added after it carry the same key.
        File f(d.key);
        // Without a summary record the run would add F40 to every case.
        f.Add(d).AddSummary();
        return Check(f);
    }
};

TEST_F(DoctorTest, correct_record_gives_no_message) {
    EXPECT_THAT(CheckDoctor(Doctor{}), IsEmpty());
    EXPECT_TRUE(run.m_bArztsatzErster);
    // Name and place are kept at their field widths: 14 characters plus 16 blanks make 30, and 10
    // plus 5 make 15.
    EXPECT_EQ(run.m_strDiskArztname, "MUSTERMANN MAX                ");
    EXPECT_EQ(run.m_strDiskOrt, "QUELLSTADT     ");
}

TEST_F(DoctorTest, field_rules) {
    struct Case {
        const char* name;
        Doctor doctor;
        std::vector<std::string> expected;
    };
    // Builds a default Doctor whose key is changed only by the callback, so each case differs in
    // one key field.
    auto key = [](auto change) {
        Doctor d;
        change(d.key);
        return d;
    };
    const Case cases[] = {
        {"billing office",
         key([](records::Key& k) { k.abrechnungsstelle = "18"; }),
         {"00001       F07 Abrechnungsstelle ist nicht 19 (QGKK): 18"}},
        {"federal state",
         key([](records::Key& k) { k.bundesland = "8"; }),
         {"00001       F08 Bundesland ist nicht 9 (Qmk.), sondern: 8"}},
        {"hv number",
         key([](records::Key& k) { k.hvnr = "654321"; }),
         {"00001       F05 HV-Nr. in Satzart 0: 654321 abweichend von Eingabe: 123456"}},
        {"year and quarter give one F06",
         key([](records::Key& k) {
             // Year and quarter both off still give a single F06 that names both: "10 / 24"
             // against the input "11 / 23".
             k.jahr = "10";
             k.quartal = "24";
         }),
         {"00001       F06 Jahr/Quartal der Abr. in Satzart 0: 10 / 24 abweichend von Eingabe: 11 / 23"}},
        {"quarter",
         key([](records::Key& k) { k.quartal = "03"; }),
         {"00001       F06 Jahr/Quartal der Abr. in Satzart 0: 11 / 03 abweichend von Eingabe: 11 / 23"}},
        {"diskette",
         Doctor{.diskette = "02"},
         {"00001       F09 Disketten-Nummer in Satzart 00 ist nicht 01, sondern: 02"}},
        {"dvr", Doctor{.dvr = "12A4567"}, {"00001       W25 DVR-Nr. ist nicht numerisch, sondern: 12A4567"}},
        {"register zero",
         Doctor{.registernummer = "000000"},
         {"00001       W44 Registernummer ( Programmpaketnummer ): 000000 falsch, nicht numerisch/<1 "}},
        {"register blank",
         Doctor{.registernummer = ""},
         {"00001       W44 Registernummer ( Programmpaketnummer ):        falsch, nicht numerisch/<1 "}},
        {"version",
         Doctor{.versionsnummer = "00000X"},
         {"00001       W45 Versionsnummer: 00000X falsch, nicht numerisch/<1 "}},
        {"version one", Doctor{.versionsnummer = "000001"}, {}},
    };
    for (const auto& c : cases) {
        auto lines = CheckDoctor(c.doctor);
        // A changed key also draws F29 for the summary record; only the doctor's lines count here.
        std::erase_if(lines, [](const std::string& l) { return l.find(" F29 ") != std::string::npos; });
        EXPECT_EQ(lines, c.expected) << c.name;
    }
}

TEST_F(DoctorTest, short_input_hv_number_never_matches) {
    Doctor d;
    // The input "12345" has five characters and the record's "012345" has six. The compare is on
    // the text, so no leading zero is supplied and F05 follows.
    d.key.hvnr = "012345";
    EXPECT_THAT(CheckDoctor(d, "12345"),
                ElementsAre("00001       F05 HV-Nr. in Satzart 0: 012345 abweichend von Eingabe: 12345"));
}

TEST_F(DoctorTest, quarter_four_expects_code_24) {
    Doctor d;
    d.key.quartal = "24";
    // With the input 201104, the record's quarter code 24 draws no F06.
    EXPECT_THAT(CheckDoctor(d, records::kHvNr, "201104"), IsEmpty());
}

TEST_F(DoctorTest, only_warnings_keep_the_run_free_of_errors) {
    // A non-numeric DVR number gives only W25, a warning, so m_bFehler stays false while
    // m_bWarnungen is set.
    CheckDoctor(Doctor{.dvr = "X"});
    EXPECT_FALSE(run.m_bFehler);
    EXPECT_TRUE(run.m_bWarnungen);
}

TEST_F(DoctorTest, doctor_record_not_first) {
    File f;
    // A head of the unknown type 04 comes first. Both doctor records that follow therefore get
    // F10, and the missing first doctor record is reported as F01 at record 00005, one past the
    // four lines.
    f.AddLine(records::Head(f.KeyText(), 0, "04"));
    f.Add(Doctor{});
    f.Add(Doctor{});
    f.AddSummary();
    auto lines = Check(f);
    std::erase_if(lines, [](const std::string& l) { return l.find(" F29 ") != std::string::npos; });
    EXPECT_THAT(lines, ElementsAre("00001 00000 W02 Satzart falsch: 04 --> nur 00, 01, 02, 03, 06, 99 erlaubt!",
                                   "00002       F10 Satzart 00 (Arzt-Daten) nicht als erstes oder mehrfach!",
                                   "00003       F10 Satzart 00 (Arzt-Daten) nicht als erstes oder mehrfach!",
                                   "00005 00000 F01 Satzart 00 (Arzt-Daten) fehlt oder nicht als erstes!"));
    EXPECT_FALSE(run.m_bArztsatzErster);
}

TEST_F(DoctorTest, second_doctor_record_gives_only_f10) {
    File f;
    // The second doctor record's wrong diskette number draws no F09: a doctor record that is not
    // first gets only F10.
    f.Add(Doctor{}).Add(Doctor{.diskette = "07"}).AddSummary();
    EXPECT_THAT(Check(f), ElementsAre("00002       F10 Satzart 00 (Arzt-Daten) nicht als erstes oder mehrfach!"));
}

TEST_F(DoctorTest, names_are_taken_from_cp850) {
    // The bytes 0x81 and 0xE1 are read as CP850 and come back as ü and ß. The padding still makes
    // 30 and 15 characters, as with the default name and place.
    CheckDoctor(Doctor{.name = "M\x81LLER", .ort = "GRA\xe1"});
    EXPECT_EQ(run.m_strDiskArztname, "MüLLER" + std::string(24, ' '));
    EXPECT_EQ(run.m_strDiskOrt, "GRAß" + std::string(11, ' '));
}

}  // namespace
}  // namespace rk
