// The address record (type 06), and the warning about carrier-93 cases without one.

#include "tests/support/check_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using records::Address;
using records::Doctor;
using records::File;
using records::Insured;
using testing::ElementsAre;
using testing::IsEmpty;

// "00002 00001 <code> HUBER ANNA, <text>": a line about an address of the insured person.
std::string Line(std::string_view code, std::string_view text) {
    // The fixed prefix is the one every message carries after CheckLine has opened its voucher.
    return "00002 00001 " + std::string(code) + " HUBER ANNA, " + std::string(text);
}

// An address record of a carrier-93 case with its additional data complete.
Address Ewr() { return Address{.kennzeichen = "3", .plz = "0105", .strasse = "VIA ROMA 1", .dienstgeber = "FIRMA"}; }

// ok and mark hold the return value and the mark output of the last CheckAddressRecord call, so
// each test can inspect both after the call.
struct AddressTest : testing::Test, test::CheckFixture {
    bool ok = false;
    std::string mark;

    std::vector<std::string> CheckLine(const std::string& line, std::string_view vt) {
        // Each line starts from a fresh run with voucher 2 open and an empty log, so the returned
        // lines come only from this one record.
        run.ResetRunState();
        OpenVoucher(2);
        log.Clear();
        run.m_strZeile = line;
        // mark is preset to "?" so that a test can see whether the check overwrote it, including
        // with an empty mark.
        mark = "?";
        ok = run.CheckAddressRecord(vt, mark);
        return log.Lines();
    }
    std::vector<std::string> CheckAddress(const Address& a, std::string_view vt) {
        // Builds the line of an address record from the default key with record number 1.
        return CheckLine(a.Build(records::Key{}.Text(), 1), vt);
    }
};

TEST_F(AddressTest, field_rules) {
    // Starts from the complete carrier-93 record and applies one change to it, so each case
    // differs from Ewr() in a single field.
    auto ewr = [](auto change) {
        Address a = Ewr();
        change(a);
        return a;
    };
    struct Case {
        const char* name;
        const char* vt;
        Address record;
        std::vector<std::string> expected;
        const char* mark;
    } cases[] = {
        {"correct", "19", Address{}, {}, ""},
        {"all fields blank, carrier 93", "93", Address{"", "", "", "", ""}, {}, ""},
        {"only the further text filled",
         "19",
         Address{"", "", "", "C/O MAIER", ""},
         {Line("F52", "Adresskennzeichen:  falsch, nur 1,2,3 erlaubt!")},
         ""},
        {"mark 4",
         "19",
         Address{.kennzeichen = "4"},
         {Line("F52", "Adresskennzeichen: 4 falsch, nur 1,2,3 erlaubt!")},
         ""},
        {"blank mark with a street",
         "19",
         Address{.kennzeichen = ""},
         {Line("F52", "Adresskennzeichen:  falsch, nur 1,2,3 erlaubt!")},
         ""},
        {"postcode with a blank inside",
         "19",
         Address{.plz = "6 00"},
         {Line("F53", "Postleitzahl: 6 00 falsch, nicht numerisch!")},
         ""},
        {"blank postcode", "19", Address{.plz = ""}, {}, ""},
        {"carrier 93, mark 3, complete", "93", Ewr(), {}, "3"},
        {"carrier 93, date 9912", "93", ewr([](Address& a) { a.plz = "9912"; }), {}, "3"},
        {"carrier 93, month 13",
         "93",
         ewr([](Address& a) { a.plz = "0013"; }),
         {Line("W55", "VT 93, EWR-Daten: Postleitzahl: 0013 falsch, nicht JJMM!")},
         "3"},
        {"carrier 93, date 0000",
         "93",
         ewr([](Address& a) { a.plz = "0000"; }),
         {Line("W55", "VT 93, EWR-Daten: Postleitzahl: 0000 falsch, nicht JJMM!")},
         "3"},
        {"carrier 93, blank postcode",
         "93",
         ewr([](Address& a) { a.plz = ""; }),
         {Line("W55", "VT 93, EWR-Daten: Postleitzahl:  falsch, nicht JJMM!")},
         "3"},
        {"carrier 93, postcode loses trailing blanks",
         "93",
         ewr([](Address& a) { a.plz = "12"; }),
         {Line("W55", "VT 93, EWR-Daten: Postleitzahl: 12 falsch, nicht JJMM!")},
         "3"},
        {"carrier 93, year with a leading blank",
         "93",
         ewr([](Address& a) { a.plz = " 512"; }),
         {Line("F53", "Postleitzahl:  512 falsch, nicht numerisch!")},
         "3"},
        {"carrier 93, letters",
         "93",
         ewr([](Address& a) { a.plz = "AB12"; }),
         {Line("F53", "Postleitzahl: AB12 falsch, nicht numerisch!"),
          Line("W55", "VT 93, EWR-Daten: Postleitzahl: AB12 falsch, nicht JJMM!")},
         "3"},
        {"carrier 93, no street, no employer",
         "93",
         ewr([](Address& a) { a.strasse = a.dienstgeber = ""; }),
         {Line("W56", "VT 93, EWR-Daten: Straße leer!"), Line("W58", "VT 93, EWR-Daten: Dienstgeber leer!")},
         "3"},
        {"carrier 93, mark 2", "93", Address{.kennzeichen = "2", .plz = "0013"}, {}, ""},
        {"carrier 19, mark 3, no street", "19", Address{.kennzeichen = "3", .strasse = ""}, {}, "3"},
    };
    // The same with the fast path and with every record through the rules.
    for (const bool fast : {true, false}) {
        // Both settings run the same cases, and each must give the same messages, the same mark,
        // the same result and the same warning flag.
        run.SetFastPaths(fast);
        for (const auto& c : cases) {
            SCOPED_TRACE(fast ? "fast path" : "rules");
            EXPECT_EQ(CheckAddress(c.record, c.vt), c.expected) << c.name;
            EXPECT_EQ(mark, c.mark) << c.name;
            bool error = false, warning = false;
            // Index 12 is the first letter of the message code, because the prefix "00002 00001 "
            // is 12 characters long. An 'F' counts as an error and anything else as a warning. So
            // ok must be false exactly when an F message is expected, and m_bWarnungen must be set
            // exactly when a W message is expected.
            for (const auto& l : c.expected) (l[12] == 'F' ? error : warning) = true;
            EXPECT_EQ(ok, !error) << c.name;
            EXPECT_EQ(run.m_bWarnungen, warning) << c.name;
        }
    }
}

TEST_F(AddressTest, record_ending_before_the_mark_is_empty) {
    // A record made of only its head with type 06 has no fields at all: it gives no message, the
    // check passes, and the preset "?" is replaced by an empty mark.
    EXPECT_THAT(CheckLine(records::Head(records::Key{}.Text(), 1, "06"), "93"), IsEmpty());
    EXPECT_TRUE(ok);
    EXPECT_EQ(mark, "");
    EXPECT_THAT(
        CheckLine(records::Head(records::Key{}.Text(), 1, "06") + "3", "93"),
        ElementsAre(Line("W55", "VT 93, EWR-Daten: Postleitzahl:  falsch, nicht JJMM!"),
                    Line("W56", "VT 93, EWR-Daten: Straße leer!"), Line("W58", "VT 93, EWR-Daten: Dienstgeber leer!")));
    EXPECT_EQ(mark, "3");
}

// Whole files: a carrier-93 case needs an address record with mark 3 before the next record 01
// or the end of the file.
struct EwrCaseTest : testing::Test, test::CheckFixture {};

TEST_F(EwrCaseTest, warns_at_the_next_insured_record_and_at_the_end) {
    const Insured ewr{.vt = "93", .zuname = "ROSSI", .vorname = "LUCA", .kategorie = "31"};
    // The warning number 00004 is the line of the next insured record when one address record lies
    // between: doctor 1, insured 2, address 3, next insured 4.
    const std::string w54First = "00004 00001 W54 ROSSI LUCA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!";
    struct Case {
        const char* name;
        std::vector<Address> addresses;
        bool nextVoucher;
        std::vector<std::string> expected;
    } cases[] = {
        {"no address, next voucher",
         {},
         true,
         {"00003 00001 W54 ROSSI LUCA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!"}},
        {"mark 2, next voucher", {Address{.kennzeichen = "2"}}, true, {w54First}},
        {"blank address, next voucher", {Address{"", "", "", "", ""}}, true, {w54First}},
        {"mark 3, next voucher", {Ewr()}, true, {}},
        {"mark 2 then mark 3", {Address{.kennzeichen = "2"}, Ewr()}, true, {}},
        {"no address, end of file",
         {},
         false,
         {"00004 00001 W54 ROSSI LUCA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!"}},
        {"mark 2, end of file",
         {Address{.kennzeichen = "2"}},
         false,
         {"00005 00001 W54 ROSSI LUCA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!"}},
        {"mark 3, end of file", {Ewr()}, false, {}},
    };
    for (const auto& c : cases) {
        File f;
        f.Add(Doctor{}).Add(ewr);
        for (const auto& a : c.addresses) f.Add(a);
        // The carrier-93 case is only satisfied by a mark-3 address record. A mark-2 record or a
        // blank address record still leads to W54, and a mark-3 record that follows a mark-2
        // record is enough.
        if (c.nextVoucher) f.Add(Insured{.schein = "00002"});
        f.AddSummary();
        auto lines = Check(f);
        // Lines containing " bei Schein: " are removed, so the comparison covers only the
        // remaining messages.
        std::erase_if(lines, [](const std::string& l) { return l.find(" bei Schein: ") != std::string::npos; });
        EXPECT_EQ(lines, c.expected) << c.name;
        // W54 is a warning, so the error flag must stay clear in every case.
        EXPECT_FALSE(run.m_bFehler) << c.name;
    }
}

TEST_F(EwrCaseTest, end_of_file_warning_comes_before_the_closing_rules) {
    File f;
    f.Add(Doctor{}).Add(Insured{.vt = "93", .kategorie = "31"});
    EXPECT_THAT(Check(f),
                ElementsAre("00003 00001 W54 HUBER ANNA, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!",
                            "00003 00001 F40 Satzart 99 (Summen-Daten) fehlt!"));
}

}  // namespace
}  // namespace rk
