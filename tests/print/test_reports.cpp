// The three reports on the recording device: page heads, bodies, page breaks and closing lines
// at their lines and columns.

#include "check/format.h"
#include "check/messages.h"
#include "print/winprint.h"
#include "tests/print/print_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace rk {
namespace {

using test::At;
using test::Describe;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Short names for the alignments the expected head placements below pass to At.
constexpr TextAlign kCentre = TextAlign::Center;
constexpr TextAlign kRight = TextAlign::Right;
constexpr TextAlign kLeft = TextAlign::Left;

// A fresh fixture is built for each test, so every test starts with an empty message store and
// journal. The run fields set in the constructor are the ones the expected page heads print.
struct ReportTest : testing::Test {
    CheckRun run;
    MessageStore messages;
    test::RecordingEnvironment env;
    test::MessageBoxRecorder boxes;
    // Passed through Data(). The control-list tests set it to true to get the layout that shows
    // the entered doctor instead of the disk record's name.
    bool kommandozeile = false;

    // These values reappear in the expected output. HvNr, VNr and Arztname form the "Quartal:
    // 2011-03 HV: 123456 V1 MUSTERMANN" head line. Fach and Ort are printed only by the
    // command-line control list.
    ReportTest() {
        run.m_strHvNr = "123456";
        run.m_strQuartal = "201123";  // the run form of 201103
        run.m_strVNr = "V1";
        run.m_strArztname = "MUSTERMANN";
        run.m_strFach = "AM";
        run.m_strOrt = "QUELLSTADT";
    }

    // Builds a new ReportData from the fixture state at the moment of the call, so changes a test
    // makes before Print are seen. The last member is left null.
    ReportData Data() { return {run, messages, kommandozeile, nullptr}; }

    // The EXPECT only records a failure and lets the test go on. If no document was recorded,
    // at(0) then throws, and gtest reports the test as failed.
    const RecordedDocument& OnlyDocument() {
        EXPECT_EQ(env.journal.documents.size(), 1U);
        return env.journal.documents.at(0);
    }

    // Every placement of the page from line `from` on, in the order printed.
    static std::vector<std::string> Body(const RecordedPage& page, int from = 8) {
        std::vector<RecordedText> texts;
        for (const auto& t : page.texts)
            if (t.line >= from) texts.push_back(t);
        return Describe(texts);
    }
};

// ---------------------------------------------------------------- error protocol

struct ErrorProtocolTest : ReportTest {
    // The default area is 120 columns by 40 lines in landscape. Tests shrink it with UseGrid to
    // force wrapping and page breaks.
    ErrorProtocolTest() { UseGrid(120, 40); }
    // Replaces the whole env.config. Failure flags or dialog settings must therefore be set after
    // calling this, or they are lost.
    void UseGrid(int columns, int lines) {
        env.config = test::GridConfig(columns, lines, kOrientLandscape, test::kErrorProtocolMargins);
    }
    // Appends an F03 message for record number zeile with an empty voucher field. For example,
    // AddF03(3) prints "00003", five blanks, then "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2
    // falsch!".
    void AddF03(int zeile) { messages.Append(Format(msg::F03.format, {zeile, Raw("00009"), 2})); }

    // The optional progress argument is not passed here; the cancellation test calls
    // PrintErrorProtocol directly to supply one.
    ReportOutcome Print(bool dialog = false) { return PrintErrorProtocol(Data(), env.Printer(), dialog); }

    // The column headings sit at columns 0, 6 and 13, the same columns where the body places
    // counter, voucher and text.
    static std::vector<std::string> Head(int page) {
        return Describe(std::vector<RecordedText>{
            At(0, 0, "Ärztekammer"),
            At(0, 0, "Diskettenabrechnung", kRight),
            At(1, 0, "für Quellmark"),
            At(1, 0, "Fehlerhinweise", kCentre, FontSlot::Bold),
            At(1, 0, "Seite " + std::to_string(page), kRight),
            At(2, 0, "==============", kCentre),
            At(4, 0, "Quartal: 2011-03 HV: 123456 V1 MUSTERMANN"),
            At(6, 0, "Satz"),
            At(6, 6, "Schein"),
            At(6, 13, "Hinweis"),
        });
    }
    // The head comes first, so a full-page match also checks that the head is printed before any
    // message.
    static std::vector<std::string> HeadAnd(int page, std::vector<RecordedText> body) {
        std::vector<std::string> all = Head(page);
        for (const auto& t : body) all.push_back(Describe(t));
        return all;
    }
};

TEST_F(ErrorProtocolTest, one_message_gives_one_page_with_head_message_and_closing_line) {
    // A stored message line is a counter, a voucher number and the text. The report prints them as
    // three placements.
    messages.Append("00007 00002 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!");
    EXPECT_EQ(Print(), ReportOutcome::Printed);

    const RecordedDocument& doc = OnlyDocument();
    EXPECT_EQ(doc.name, "Disk.Abr.-Fehler");
    EXPECT_EQ(doc.orientation, kOrientLandscape);
    EXPECT_TRUE(doc.ended);
    EXPECT_FALSE(doc.aborted);
    ASSERT_EQ(doc.pages.size(), 1U);
    EXPECT_TRUE(doc.pages[0].ended);
    EXPECT_THAT(Describe(doc.pages[0]),
                ElementsAreArray(
                    HeadAnd(1, {
                                   At(8, 0, "00007"),
                                   At(8, 6, "00002"),
                                   At(8, 13, "W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!"),
                                   At(10, 0, "*****"),
                                   At(10, 6, "Ende"),
                               })));
    // A successful print shows no message box.
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(ErrorProtocolTest, doctor_record_messages_print_blank_voucher_numbers) {
    AddF03(3);
    Print();
    // The blank voucher field is still placed, as five blanks at column 6.
    EXPECT_THAT(Body(OnlyDocument().pages.at(0)),
                ElementsAre(Describe(At(8, 0, "00003")), Describe(At(8, 6, "     ")),
                            Describe(At(8, 13, "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!")),
                            Describe(At(10, 0, "*****")), Describe(At(10, 6, "Ende"))));
}

TEST_F(ErrorProtocolTest, line_slices_count_characters_not_bytes) {
    // "Ä0001" is five characters but more bytes in a multibyte encoding. The voucher still lands
    // at column 6 and the text at 13, so the fields are cut by character count.
    messages.Append("00012 Ä0001 W02 Satzart falsch: ö1 --> nur 00, 01, 02, 03, 06, 99 erlaubt!");
    Print();
    EXPECT_THAT(Body(OnlyDocument().pages.at(0)),
                ElementsAre(Describe(At(8, 0, "00012")), Describe(At(8, 6, "Ä0001")),
                            Describe(At(8, 13, "W02 Satzart falsch: ö1 --> nur 00, 01, 02, 03, 06, 99 erlaubt!")),
                            Describe(At(10, 0, "*****")), Describe(At(10, 6, "Ende"))));
}

// A six-digit counter such as 199999 moves the voucher from column 6 to 7 while the text stays at
// 13. A seven-digit counter such as 1234567 moves the voucher to 8 and the text to 14.
TEST_F(ErrorProtocolTest, a_counter_of_six_digits_or_more_is_split_at_its_blank) {
    struct Case {
        std::string line;
        std::vector<RecordedText> body;
    };
    const Case cases[] = {
        {"199999 58097 F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig",
         {At(8, 0, "199999"), At(8, 7, "58097"),
          At(8, 13, "F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig")}},
        {"100000       F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!",
         {At(8, 0, "100000"), At(8, 7, "     "), At(8, 13, "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!")}},
        {"1234567 00001 W02 Satzart falsch: 07",
         {At(8, 0, "1234567"), At(8, 8, "00001"), At(8, 14, "W02 Satzart falsch: 07")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Both the messages and the journal are reset per case, so each print adds exactly the one
        // document OnlyDocument expects.
        messages.Clear();
        env.journal = {};
        messages.Append(c.line);
        Print();
        std::vector<RecordedText> expected = c.body;
        expected.push_back(At(10, 0, "*****"));
        expected.push_back(At(10, 6, "Ende"));
        EXPECT_THAT(Body(OnlyDocument().pages.at(0)), ElementsAreArray(Describe(expected)));
    }
}

TEST_F(ErrorProtocolTest, a_report_cancelled_while_it_is_written_is_aborted_without_a_message) {
    // 200 messages are enough for progress to be reported more than once before the job finishes.
    for (int i = 1; i <= 200; ++i) AddF03(i);
    env.cancelAtStep = 2;
    const std::unique_ptr<ReportProgress> progress = env.ShowProgress("Disk.Abr.-Fehler", nullptr);
    EXPECT_EQ(PrintErrorProtocol(Data(), env.Printer(), false, progress.get()), ReportOutcome::Cancelled);
    // Progress is expected at 0 and 64 of 200 messages, and the job stops after the second report.
    // No third step appears.
    EXPECT_THAT(env.progressSteps, ElementsAre("Disk.Abr.-Fehler: 0/200", "Disk.Abr.-Fehler: 64/200"));
    // A cancelled job is aborted rather than ended, and, unlike a failure, shows no message box.
    EXPECT_TRUE(OnlyDocument().aborted);
    EXPECT_FALSE(OnlyDocument().ended);
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(ErrorProtocolTest, messages_fill_the_page_to_the_line_before_m_nLines) {
    UseGrid(120, 12);  // body lines 8 to 11
    for (int i = 1; i <= 4; ++i) AddF03(i);
    Print();
    const RecordedDocument& doc = OnlyDocument();
    ASSERT_EQ(doc.pages.size(), 1U);
    // The closing line still goes on this page, on line m_nLines + 1.
    const auto body = Body(doc.pages[0]);
    ASSERT_EQ(body.size(), 14U);
    EXPECT_EQ(body[9], Describe(At(11, 0, "00004")));
    EXPECT_EQ(body[12], Describe(At(13, 0, "*****")));
    EXPECT_EQ(body[13], Describe(At(13, 6, "Ende")));
}

TEST_F(ErrorProtocolTest, the_next_message_opens_a_page_with_its_head) {
    UseGrid(120, 12);
    for (int i = 1; i <= 5; ++i) AddF03(i);
    Print();
    const RecordedDocument& doc = OnlyDocument();
    ASSERT_EQ(doc.pages.size(), 2U);
    EXPECT_TRUE(doc.pages[0].ended);
    EXPECT_TRUE(doc.pages[1].ended);
    EXPECT_THAT(Describe(doc.pages[1]),
                ElementsAreArray(HeadAnd(2, {
                                                At(8, 0, "00005"),
                                                At(8, 6, "     "),
                                                At(8, 13, "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!"),
                                                At(10, 0, "*****"),
                                                At(10, 6, "Ende"),
                                            })));
}

TEST_F(ErrorProtocolTest, a_message_one_character_wider_than_the_area_wraps_into_a_piece_at_column_17) {
    const std::string proper = "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2 falsch!";
    // The text area starts at column 13, so a grid of 13 + width columns makes the area exactly as
    // wide as the message.
    const int width = static_cast<int>(proper.size());

    UseGrid(13 + width, 40);  // exactly as wide as the area: one line
    AddF03(1);
    Print();
    // The journal is indexed directly because the second print below adds a second document to the
    // same journal.
    EXPECT_THAT(Body(env.journal.documents.at(0).pages.at(0)),
                ElementsAre(Describe(At(8, 0, "00001")), Describe(At(8, 6, "     ")), Describe(At(8, 13, proper)),
                            Describe(At(10, 0, "*****")), Describe(At(10, 6, "Ende"))));

    UseGrid(13 + width - 1, 40);  // one character less: the last word goes to a second piece
    // Messages and journal are not cleared, so the same message prints again into documents.at(1).
    // The wrapped piece starts at column 17, four columns right of the text column, and the
    // closing line moves down one line to 11.
    Print();
    EXPECT_THAT(Body(env.journal.documents.at(1).pages.at(0)),
                ElementsAre(Describe(At(8, 0, "00001")), Describe(At(8, 6, "     ")),
                            Describe(At(8, 13, "F03 Satznummer: 00009 zur vorhergehenden Nr.: 2")),
                            Describe(At(9, 17, "falsch!")), Describe(At(11, 0, "*****")), Describe(At(11, 6, "Ende"))));
}

TEST_F(ErrorProtocolTest, a_word_longer_than_the_area_is_split_inside) {
    // The text area is 10 columns wide here.
    UseGrid(13 + 10, 40);
    messages.Append("00001 00001 W02 ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    Print();
    EXPECT_THAT(Body(OnlyDocument().pages.at(0)),
                ElementsAre(Describe(At(8, 0, "00001")), Describe(At(8, 6, "00001")), Describe(At(8, 13, "W02")),
                            Describe(At(9, 17, "ABCDEFGHIJ")), Describe(At(10, 17, "KLMNOPQRST")),
                            Describe(At(11, 17, "UVWXYZ")), Describe(At(13, 0, "*****")), Describe(At(13, 6, "Ende"))));
}

TEST_F(ErrorProtocolTest, a_message_is_never_split_across_pages) {
    UseGrid(13 + 20, 12);
    // %05d pads the counter to five digits: 00001, 00002, 00003.
    for (int i = 1; i <= 3; ++i) messages.Append(Format("%05d 00001 W02 kurz", {i}));  // lines 8, 9, 10
    messages.Append("00004 00001 W02 zwei Stücke lang genug");                         // needs 11 and 12
    Print();
    const RecordedDocument& doc = OnlyDocument();
    ASSERT_EQ(doc.pages.size(), 2U);
    EXPECT_THAT(Body(doc.pages[1]),
                ElementsAre(Describe(At(8, 0, "00004")), Describe(At(8, 6, "00001")),
                            Describe(At(8, 13, "W02 zwei Stücke lang")), Describe(At(9, 17, "genug")),
                            Describe(At(11, 0, "*****")), Describe(At(11, 6, "Ende"))));
}

TEST_F(ErrorProtocolTest, a_message_taller_than_a_page_runs_past_it_and_the_closing_line_gets_a_page) {
    UseGrid(13 + 5, 12);
    // The area is 5 wide, so "W02" and each four-letter word need a piece of their own.
    messages.Append("00001 00001 W02 aaaa bbbb cccc dddd eeee ffff");  // W02 and six words: 7 pieces
    Print();
    const RecordedDocument& doc = OnlyDocument();
    ASSERT_EQ(doc.pages.size(), 2U);
    const auto body = Body(doc.pages[0]);
    EXPECT_EQ(body.back(), Describe(At(14, 17, "ffff")));
    EXPECT_THAT(Describe(doc.pages[1]), ElementsAreArray(HeadAnd(2, {At(8, 0, "*****"), At(8, 6, "Ende")})));
}

TEST_F(ErrorProtocolTest, an_empty_list_starts_no_job) {
    // With no messages, no document is started and no box is shown.
    EXPECT_EQ(Print(), ReportOutcome::NothingToPrint);
    EXPECT_THAT(env.journal.documents, IsEmpty());
    EXPECT_THAT(boxes.shown, IsEmpty());

    // Without a printer the outcome is still NothingToPrint, but the printer error box is shown.
    // The control list instead returns NoPrinter in this situation.
    env.hasPrinter = false;
    EXPECT_EQ(Print(), ReportOutcome::NothingToPrint);
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Ermitteln des Standarddruckers"));
}

TEST_F(ErrorProtocolTest, cancel_in_the_print_dialog_prints_nothing) {
    AddF03(1);
    env.config.printDialogAccepts = false;
    // Declining the dialog is counted as a dialog but starts no document and shows no box.
    EXPECT_EQ(Print(true), ReportOutcome::Cancelled);
    EXPECT_EQ(env.journal.printDialogs, 1);
    EXPECT_THAT(env.journal.documents, IsEmpty());
    EXPECT_THAT(boxes.shown, IsEmpty());

    env.config.printDialogAccepts = true;
    EXPECT_EQ(Print(true), ReportOutcome::Printed);
    // The dialog counter accumulates over both prints in this test.
    EXPECT_EQ(env.journal.printDialogs, 2);
    EXPECT_EQ(env.journal.documents.size(), 1U);
}

TEST_F(ErrorProtocolTest, a_page_that_fails_aborts_the_job) {
    struct Case {
        const char* name;
        int failStartPage, failEndPage;
        std::vector<std::string> shown;
    };
    // Each case makes one step fail with code -1 and leaves the other at 0. The error box is
    // followed by a second box announcing the abort.
    const std::vector<Case> cases = {
        {"second page not started",
         2,
         0,
         {"Fehler -1 beim Starten der Seite 2", "Druck Fehlerhinweise wird abgebrochen!"}},
        {"first page not ended",
         0,
         1,
         {"Fehler -1 beim Beenden der Seite 1", "Druck Fehlerhinweise wird abgebrochen!"}},
        {"last page not ended", 0, 2, {"Fehler -1 beim Beenden der Seite 2", "Druck Fehlerhinweise wird abgebrochen!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called before setting the failure flags, because UseGrid replaces the whole config.
        UseGrid(120, 12);
        env.config.failStartPage = c.failStartPage;
        env.config.failEndPage = c.failEndPage;
        env.journal = {};
        boxes.shown.clear();
        messages.Clear();
        // On the 12-line grid, five messages give two pages, so page 2 exists to fail on.
        for (int i = 1; i <= 5; ++i) AddF03(i);
        EXPECT_EQ(Print(), ReportOutcome::Failed);
        EXPECT_TRUE(OnlyDocument().aborted);
        EXPECT_FALSE(OnlyDocument().ended);
        EXPECT_EQ(boxes.shown, c.shown);
    }
}

TEST_F(ErrorProtocolTest, a_job_that_cannot_start_shows_only_the_printers_message) {
    AddF03(1);
    // When the document cannot start, nothing is recorded. Only the printer's message is shown,
    // with no abort box.
    env.config.failStartDoc = true;
    EXPECT_EQ(Print(), ReportOutcome::Failed);
    EXPECT_THAT(env.journal.documents, IsEmpty());
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Starten des Dokuments"));
}

// ---------------------------------------------------------------- control list

struct ControlListTest : ReportTest {
    ControlListTest() {
        // The trailing blanks are printed unchanged after "Dr. " in the interactive layout.
        run.m_strDiskArztname = "MUSTERMANN MAX                ";
        run.m_strDiskOrt = "QUELLSTADT     ";
        // Case counts are printed right-aligned in four columns at column 43, so 12 becomes "  12"
        // and 1234 fills the field.
        run.m_nFaelleMitglieder = 12;
        run.m_nFaelleBauern = 1;
        run.m_nFaelleGkkAndere = 2;
        run.m_nFaelleFremdkassen = 3;
        run.m_nFaelleGrenzgaenger = 4;
        run.m_nFaelleEwr = 5;
        run.m_nFaelleFuersorge = 6;
        run.m_nFaelleKriegsbeschaedigte = 7;
        run.m_nFaelleEisenbahn = 1234;
        // Column 43 shows the Soll value and column 60 shows Soll minus Anzahl. For example,
        // record type 02 gives 3 - 5 = -2 and type 03 gives 90 - 88 = 2.
        run.m_nSoll01 = 40, run.m_nAnzahl01 = 40;
        run.m_nSoll02 = 3, run.m_nAnzahl02 = 5;
        run.m_nSoll03 = 90, run.m_nAnzahl03 = 88;
        run.m_nSoll06 = 0, run.m_nAnzahl06 = 0;
    }
    ReportOutcome Print() { return PrintControlList(Data(), env.Printer()); }

    // Everything below the doctor block, whose last line is b0.
    static std::vector<RecordedText> Counts(int b0) {
        // The interactive layout uses b0 = 15 and the command-line layout uses 17, so every line
        // here shifts by two between them.
        return {
            At(b0 + 6, 0, "Fallzahlen QGKK - Mitglieder"),
            At(b0 + 6, 43, "  12"),
            At(b0 + 8, 0, "sonstige"),
            At(b0 + 8, 16, "- SVB SV der Bauern"),
            At(b0 + 8, 43, "   1"),
            At(b0 + 9, 16, "- GKK andere Bundesl."),
            At(b0 + 9, 43, "   2"),
            At(b0 + 10, 16, "- andere Fremdkassen"),
            At(b0 + 10, 43, "   3"),
            At(b0 + 11, 16, "- deutsch Grenzgänger"),
            At(b0 + 11, 43, "   4"),
            At(b0 + 12, 16, "- EWR-Urlauber"),
            At(b0 + 12, 43, "   5"),
            At(b0 + 13, 16, "- Fürsorge"),
            At(b0 + 13, 43, "   6"),
            At(b0 + 14, 16, "- Zuget. Kriegsbeschäd."),
            At(b0 + 14, 43, "   7"),
            At(b0 + 15, 16, "- VA österr.Eisenb.(KL.W.)"),
            At(b0 + 15, 43, "1234"),
            At(b0 + 19, 0, "Disketten-Inhalt lt. Satzart 99:"),
            At(b0 + 19, 51, "Abw.Diskette:"),
            At(b0 + 21, 0, "Anzahl Behandlungsscheine"),
            At(b0 + 21, 43, "  40"),
            At(b0 + 21, 60, "   0"),
            At(b0 + 22, 7, "Angehörigensätze"),
            At(b0 + 22, 43, "   3"),
            At(b0 + 22, 60, "  -2"),
            At(b0 + 23, 7, "Leistungssätze"),
            At(b0 + 23, 43, "  90"),
            At(b0 + 23, 60, "   2"),
            At(b0 + 24, 7, "Adresssätze"),
            At(b0 + 24, 43, "   0"),
            At(b0 + 24, 60, "   0"),
        };
    }
    // The control list is one page, so the head has no page number. The quarter is shown as
    // "11-03".
    static std::vector<RecordedText> Head() {
        return {
            At(0, 0, "Ärztekammer"),
            At(0, 0, "Diskettenabrechnung", kRight),
            At(1, 0, "für Quellmark"),
            At(1, 0, "Kontrolliste Diskette", kCentre, FontSlot::Bold),
            At(2, 0, "=====================", kCentre),
            At(5, 0, "Hauptverbandsnummer: 123456"),
            At(7, 0, "Abrechnungs-Quartal: 11-03"),
        };
    }
    // Placement order is head, doctor block, then counts; the full-page match depends on that
    // order.
    static std::vector<std::string> Page(std::vector<RecordedText> doctorBlock, int b0) {
        std::vector<RecordedText> all = Head();
        all.insert(all.end(), doctorBlock.begin(), doctorBlock.end());
        for (const auto& t : Counts(b0)) all.push_back(t);
        return Describe(all);
    }
};

TEST_F(ControlListTest, interactive_start_compares_the_entered_name_with_the_doctor_record) {
    EXPECT_EQ(Print(), ReportOutcome::Printed);
    const RecordedDocument& doc = OnlyDocument();
    EXPECT_EQ(doc.name, "Disk.Abr.-Kontrollliste");
    EXPECT_EQ(doc.orientation, kOrientPortrait);
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1U);
    EXPECT_TRUE(doc.pages[0].ended);
    EXPECT_THAT(Describe(doc.pages[0]), ElementsAreArray(Page(
                                            {
                                                At(12, 51, "lt. Diskette:"),
                                                At(14, 0, "MUSTERMANN"),
                                                At(14, 51, "Dr. MUSTERMANN MAX                "),
                                                At(15, 51, "QUELLSTADT     "),
                                            },
                                            15)));
    EXPECT_THAT(boxes.shown, IsEmpty());
    // The control list takes no dialog flag and opens no print dialog.
    EXPECT_EQ(env.journal.printDialogs, 0);
}

TEST_F(ControlListTest, command_line_start_shows_the_entered_doctor_and_moves_the_rest_down_two_lines) {
    kommandozeile = true;
    Print();
    // The command-line layout prints VNr, "Dr. " plus Arztname, Ort and Fach. It prints nothing
    // from the disk record and places its last line at 17.
    EXPECT_THAT(Describe(OnlyDocument().pages.at(0)), ElementsAreArray(Page(
                                                          {
                                                              At(12, 0, "V1"),
                                                              At(14, 0, "Dr. MUSTERMANN"),
                                                              At(15, 0, "QUELLSTADT"),
                                                              At(17, 0, "AM"),
                                                          },
                                                          17)));
}

TEST_F(ControlListTest, without_summary_record_the_declared_totals_are_0_and_the_differences_negated) {
    run.m_nSoll01 = run.m_nSoll02 = run.m_nSoll03 = run.m_nSoll06 = 0;
    run.m_nAnzahl01 = 3, run.m_nAnzahl02 = 0, run.m_nAnzahl03 = 12, run.m_nAnzahl06 = 1;
    Print();
    std::vector<std::string> differences;
    for (const auto& t : OnlyDocument().pages.at(0).texts)
        if (t.column == 60) differences.push_back(Describe(t));
    // With every Soll at 0, each difference is 0 - Anzahl: 3 becomes -3, 12 becomes -12, and 0
    // stays 0.
    EXPECT_THAT(differences, ElementsAre(Describe(At(36, 60, "  -3")), Describe(At(37, 60, "   0")),
                                         Describe(At(38, 60, " -12")), Describe(At(39, 60, "  -1"))));
}

TEST_F(ControlListTest, a_page_that_cannot_start_still_ends_the_job) {
    env.config.failStartPage = 1;
    // Unlike the other two reports, the control list reports Printed, ends the document without
    // aborting, and shows only the page error.
    EXPECT_EQ(Print(), ReportOutcome::Printed);
    EXPECT_TRUE(OnlyDocument().ended);
    EXPECT_FALSE(OnlyDocument().aborted);
    EXPECT_THAT(OnlyDocument().pages, IsEmpty());
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler -1 beim Starten der Seite 1"));
}

TEST_F(ControlListTest, without_printer_nothing_is_printed) {
    env.hasPrinter = false;
    // Missing printer gives NoPrinter here, not NothingToPrint.
    EXPECT_EQ(Print(), ReportOutcome::NoPrinter);
    EXPECT_THAT(env.journal.documents, IsEmpty());
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Ermitteln des Standarddruckers"));
}

// ---------------------------------------------------------------- position statement

struct PositionStatementTest : ReportTest {
    // The default area is portrait, 60 columns by 40 lines.
    PositionStatementTest() { UseGrid(60, 40); }
    void UseGrid(int columns, int lines) {
        env.config = test::GridConfig(columns, lines, kOrientPortrait, test::kListMargins);
    }
    // Entry i is position i * 10 with count i. For example, n = 4 gives positions 10 to 40 and a
    // sum of 1 + 2 + 3 + 4 = 10.
    void AddPositions(int n) {
        for (int i = 1; i <= n; ++i) run.m_listPositions.AddPosition({i * 10, i});
    }
    ReportOutcome Print(bool dialog = false) { return PrintPositionStatement(Data(), env.Printer(), dialog); }

    // Nine head placements precede the body. Entries place the position four wide at column 4 and
    // the count four wide at column 19; "Summe" sits at column 3.
    static std::vector<std::string> HeadAnd(int page, std::vector<RecordedText> body) {
        std::vector<RecordedText> all = {
            At(0, 0, "Ärztekammer"),
            At(0, 0, "Diskettenabrechnung", kRight),
            At(1, 0, "für Quellmark"),
            At(1, 0, "Positionsaufstellung", kCentre, FontSlot::Bold),
            At(1, 0, "Seite " + std::to_string(page), kRight),
            At(2, 0, "=====================", kCentre),
            At(4, 0, "Quartal: 2011-03 HV: 123456 V1 MUSTERMANN"),
            At(6, 0, "Position"),
            At(6, 17, "Anzahl"),
        };
        all.insert(all.end(), body.begin(), body.end());
        return Describe(all);
    }
};

TEST_F(PositionStatementTest, an_empty_tally_gives_the_head_and_a_sum_of_0) {
    EXPECT_EQ(Print(), ReportOutcome::Printed);
    const RecordedDocument& doc = OnlyDocument();
    EXPECT_EQ(doc.name, "Disk.Abr.-Pos.Aufstellung");
    EXPECT_EQ(doc.orientation, kOrientPortrait);
    EXPECT_TRUE(doc.ended);
    ASSERT_EQ(doc.pages.size(), 1U);
    EXPECT_THAT(Describe(doc.pages[0]), ElementsAreArray(HeadAnd(1, {At(8, 3, "Summe"), At(8, 19, "   0")})));
}

TEST_F(PositionStatementTest, three_entries_then_an_empty_line_and_the_sum) {
    run.m_listPositions.AddPosition({1234, 3});
    run.m_listPositions.AddPosition({42, 1});
    run.m_listPositions.AddPosition({1234, 2});
    run.m_listPositions.AddPosition({3100, 10});
    Print();
    EXPECT_THAT(Describe(OnlyDocument().pages.at(0)), ElementsAreArray(HeadAnd(1, {
                                                                                      At(8, 4, "  42"),
                                                                                      At(8, 19, "   1"),
                                                                                      At(9, 4, "1234"),
                                                                                      At(9, 19, "   5"),
                                                                                      At(10, 4, "3100"),
                                                                                      At(10, 19, "  10"),
                                                                                      At(12, 3, "Summe"),
                                                                                      At(12, 19, "  16"),
                                                                                  })));
}

TEST_F(PositionStatementTest, numbers_wider_than_four_digits_widen_their_field_in_place) {
    run.m_listPositions.AddPosition({99999, 123456});
    Print();
    // Values wider than four digits keep their start column and extend to the right. The sum line
    // follows after one blank line.
    EXPECT_THAT(Body(OnlyDocument().pages.at(0)),
                ElementsAre(Describe(At(8, 4, "99999")), Describe(At(8, 19, "123456")), Describe(At(10, 3, "Summe")),
                            Describe(At(10, 19, "123456"))));
}

TEST_F(PositionStatementTest, entries_fill_the_page_down_to_m_nLines) {
    struct Case {
        int entries;
        std::size_t pages;
        std::vector<RecordedText> lastPageEnd;  // the last placements of the last page
    };
    const Case cases[] = {
        // The last entry on m_nLines - 1: the sum goes on line m_nLines + 1 of the same page.
        {4, 1, {At(11, 4, "  40"), At(11, 19, "   4"), At(13, 3, "Summe"), At(13, 19, "  10")}},
        // The last entry on m_nLines: the sum gets a page of its own.
        {5,
         2,
         {At(1, 0, "Seite 2", kRight), At(2, 0, "=====================", kCentre),
          At(4, 0, "Quartal: 2011-03 HV: 123456 V1 MUSTERMANN"), At(6, 0, "Position"), At(6, 17, "Anzahl"),
          At(8, 3, "Summe"), At(8, 19, "  15")}},
        // One more entry opens the next page on line 8.
        {6, 2, {At(8, 4, "  60"), At(8, 19, "   6"), At(10, 3, "Summe"), At(10, 19, "  21")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        UseGrid(60, 12);  // entries on lines 8 to 12
        env.journal = {};
        // The tally and the journal are both reset, so each case prints its own single document.
        run.m_listPositions.RemoveAll();
        AddPositions(c.entries);
        Print();
        const RecordedDocument& doc = OnlyDocument();
        ASSERT_EQ(doc.pages.size(), c.pages);
        // Only the last placements are compared. For five entries, that tail starts at "Seite 2",
        // showing page 2 holds only the head and the sum of 15.
        const auto texts = Describe(doc.pages.back());
        const std::vector<std::string> tail(texts.end() - static_cast<std::ptrdiff_t>(c.lastPageEnd.size()),
                                            texts.end());
        EXPECT_EQ(tail, Describe(c.lastPageEnd));
        for (const auto& p : doc.pages) EXPECT_TRUE(p.ended);
    }
    // A full first page: entries on lines 8 to 12.
    EXPECT_EQ(Describe(env.journal.documents.at(0).pages.at(0)).at(9 + 8), Describe(At(12, 4, "  50")));
}

TEST_F(PositionStatementTest, cancel_in_the_print_dialog_prints_nothing) {
    env.config.printDialogAccepts = false;
    // Declining the dialog records no document and shows no box.
    EXPECT_EQ(Print(true), ReportOutcome::Cancelled);
    EXPECT_THAT(env.journal.documents, IsEmpty());
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(PositionStatementTest, a_page_that_fails_aborts_the_job) {
    UseGrid(60, 12);
    // Six entries on the 12-line grid make two pages, so failing to end page 1 stops the job
    // before page 2.
    AddPositions(6);
    env.config.failEndPage = 1;
    EXPECT_EQ(Print(), ReportOutcome::Failed);
    EXPECT_TRUE(OnlyDocument().aborted);
    // The abort box names this report, "Positionsaufstellung".
    EXPECT_THAT(boxes.shown,
                ElementsAre("Fehler -1 beim Beenden der Seite 1", "Druck Positionsaufstellung wird abgebrochen!"));
}

// ---------------------------------------------------------------- all three

TEST_F(ReportTest, a_document_that_cannot_be_finished_is_a_failed_report) {
    // The error protocol needs one message to reach the document end, or it would return
    // NothingToPrint. The other two reports ignore it.
    messages.Append("00001 00001 W14 eine Meldung");
    env.config.failEndDoc = true;
    // The same fixture state is printed by all three reports in turn. The journal is not reset, so
    // documents accumulate and are not inspected.
    const struct {
        const char* name;
        std::function<ReportOutcome()> print;
    } cases[] = {
        {"error protocol", [&] { return PrintErrorProtocol(Data(), env.Printer(), false); }},
        {"control list", [&] { return PrintControlList(Data(), env.Printer()); }},
        {"position statement", [&] { return PrintPositionStatement(Data(), env.Printer(), false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are cleared per case so each report must show exactly the one document-end error.
        boxes.shown.clear();
        EXPECT_EQ(c.print(), ReportOutcome::Failed);
        EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Beenden des Dokuments"));
    }
}

}  // namespace
}  // namespace rk
