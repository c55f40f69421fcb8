// The questions after a run and on "Drucken": which are asked when, what is printed, and the
// PDF file offered when there is no printer.

#include "tests/print/print_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// These texts are compared verbatim with what the recorder saw, so a change of wording in the
// print code has to be made here too; the recorder answers the two questions from its queue in the
// order they are shown.
constexpr std::string_view kAskProtocol = "Fehler/Warnungen entdeckt: Protokoll drucken?";
constexpr std::string_view kAskLists = "Kontrollliste und Positionsaufstellung drucken?";
constexpr std::string_view kNoPrinter = "Fehler beim Ermitteln des Standarddruckers";
// The document names under which the recording environment journals the three reports;
// DocumentNames() lists them in the order they were printed, so the expectations below also fix
// that order.
const std::string kFehler = "Disk.Abr.-Fehler";
const std::string kKontrolle = "Disk.Abr.-Kontrollliste";
const std::string kPositionen = "Disk.Abr.-Pos.Aufstellung";

// Each test gets a fresh run, message store, recording environment and box recorder; the
// recorder's handler lives as long as the fixture, so every message box of a test goes through it.
struct PromptTest : testing::Test {
    CheckRun run;
    MessageStore messages;
    test::RecordingEnvironment env;
    test::MessageBoxRecorder boxes;

    PromptTest() {
        run.m_strQuartal = "201123";
        run.m_strHvNr = "123456";
    }
    // The store stays empty when neither flag is set, as after a clean run; one W14 line is enough
    // for the error protocol to have a message to print.
    void Findings(bool fehler, bool warnungen) {
        run.m_bFehler = fehler;
        run.m_bWarnungen = warnungen;
        if (fehler || warnungen) messages.Append("00001 00001 W14 eine Meldung");
    }
    // The context carries no window (nullptr) and the caller chooses automatic or windowed mode;
    // the bool is PrintReports' own result, which the tests below expect false only when nothing
    // could be printed or saved.
    bool Run(bool automatic) { return PrintReports({run, messages, false, nullptr}, automatic, env); }
};

TEST_F(PromptTest, which_questions_are_asked_and_what_is_printed) {
    const MsgAnswer ok = MsgAnswer::Ok, cancel = MsgAnswer::Cancel;
    struct Case {
        const char* name;
        bool fehler, warnungen;
        std::deque<MsgAnswer> answers;
        std::vector<std::string> asked;
        std::vector<std::string> printed;
    };
    // Answers are consumed in the order the questions appear. For example, "protocol only" answers
    // OK to the protocol question and Cancel to the lists, so only the error protocol is
    // journaled.
    const std::vector<Case> cases = {
        {"no message: only the lists are offered",
         false,
         false,
         {ok},
         {std::string(kAskLists)},
         {kKontrolle, kPositionen}},
        {"no message, declined", false, false, {cancel}, {std::string(kAskLists)}, {}},
        {"warnings only: both questions",
         false,
         true,
         {ok, ok},
         {std::string(kAskProtocol), std::string(kAskLists)},
         {kFehler, kKontrolle, kPositionen}},
        {"errors: both questions",
         true,
         false,
         {ok, ok},
         {std::string(kAskProtocol), std::string(kAskLists)},
         {kFehler, kKontrolle, kPositionen}},
        {"cancel on the first still asks the second",
         true,
         true,
         {cancel, ok},
         {std::string(kAskProtocol), std::string(kAskLists)},
         {kKontrolle, kPositionen}},
        {"protocol only", true, false, {ok, cancel}, {std::string(kAskProtocol), std::string(kAskLists)}, {kFehler}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by all cases, so flags, messages, journal and shown boxes are
        // reset here; without this the journal and the list of questions would pile up from one
        // case to the next.
        run.m_bFehler = run.m_bWarnungen = false;
        messages.Clear();
        env.journal = {};
        boxes.shown.clear();
        boxes.answers = c.answers;
        Findings(c.fehler, c.warnungen);
        EXPECT_TRUE(Run(false));
        EXPECT_EQ(boxes.shown, c.asked);
        EXPECT_EQ(env.DocumentNames(), c.printed);
    }
}

// Three documents but only two print dialogs: the control list is printed without a dialog of its
// own.
TEST_F(PromptTest, the_window_shows_the_print_dialog_for_protocol_and_statement_only) {
    Findings(true, false);
    Run(false);
    EXPECT_EQ(env.journal.printDialogs, 2);
    EXPECT_THAT(env.DocumentNames(), ElementsAre(kFehler, kKontrolle, kPositionen));
}

TEST_F(PromptTest, automatic_mode_asks_nothing_and_prints_without_dialogs) {
    Findings(true, true);
    EXPECT_TRUE(Run(true));
    EXPECT_THAT(boxes.shown, IsEmpty());
    EXPECT_EQ(env.journal.printDialogs, 0);
    EXPECT_THAT(env.DocumentNames(), ElementsAre(kFehler, kKontrolle, kPositionen));

    // The same fixture on a clean run: automatic mode still prints both lists, again without
    // asking.
    env.journal = {};
    run.m_bFehler = run.m_bWarnungen = false;
    messages.Clear();
    EXPECT_TRUE(Run(true));
    EXPECT_THAT(boxes.shown, IsEmpty());
    EXPECT_THAT(env.DocumentNames(), ElementsAre(kKontrolle, kPositionen));
}

// Even with the error flag set, a file that could not be opened leads to no question, no opened
// device and no document, and the call still returns true, in both modes.
TEST_F(PromptTest, a_file_that_could_not_be_opened_asks_and_prints_nothing) {
    run.m_bOeffnenFehler = run.m_bFehler = true;
    for (bool automatic : {false, true}) {
        EXPECT_TRUE(Run(automatic));
        EXPECT_THAT(boxes.shown, IsEmpty());
        EXPECT_THAT(env.journal.documents, IsEmpty());
        EXPECT_EQ(env.journal.devicesOpened, 0);
    }
}

// The two calls stand for the prompts after a run and a later "Drucken". With no findings each
// call prints the control list and then the position statement, so documents 1 and 3 are the two
// statements; the final count shows that printing leaves the positions list unchanged.
TEST_F(PromptTest, drucken_after_the_prompts_prints_the_same_position_statement_again) {
    run.m_listPositions.AddPosition({1234, 3});
    run.m_listPositions.AddPosition({42, 1});
    Run(false);  // after the run
    Run(false);  // "Drucken"
    ASSERT_EQ(env.journal.documents.size(), 4U);
    const auto& first = env.journal.documents[1];
    const auto& again = env.journal.documents[3];
    ASSERT_EQ(again.name, kPositionen);
    EXPECT_EQ(test::Describe(first.pages.at(0)), test::Describe(again.pages.at(0)));
    EXPECT_EQ(run.m_listPositions.GetCount(), 2U);
}

// pdfFolder is what the recording environment answers to the folder question; each report is saved
// there under its document name plus ".pdf".
TEST_F(PromptTest, without_printer_the_window_asks_once_for_one_folder_of_pdf_files) {
    Findings(true, false);
    env.hasPrinter = false;
    env.pdfFolder = "/tmp/berichte";
    EXPECT_TRUE(Run(false));
    // The two questions of the reports, and one question for the folder between them: no
    // message per report.
    EXPECT_THAT(boxes.shown, ElementsAre(std::string(kAskProtocol), std::string(kAskLists)));
    EXPECT_EQ(env.pdfFolderQuestions, 1);
    EXPECT_THAT(env.pdfFiles,
                ElementsAre("/tmp/berichte/Disk.Abr.-Fehler.pdf", "/tmp/berichte/Disk.Abr.-Kontrollliste.pdf",
                            "/tmp/berichte/Disk.Abr.-Pos.Aufstellung.pdf"));
    // Saved as files, the reports print without a print dialog.
    EXPECT_THAT(env.DocumentNames(), ElementsAre(kFehler, kKontrolle, kPositionen));
    EXPECT_EQ(env.journal.printDialogs, 0);

    // "Drucken" is a print action of its own: it asks again.
    EXPECT_TRUE(Run(false));
    // The count rises to 2: each PrintReports call asks once for a folder, however many reports it
    // saves.
    EXPECT_EQ(env.pdfFolderQuestions, 2);
}

// Declining the folder makes the whole call return false with no file and no document, and the
// lists question is still asked before the folder question ends the action.
TEST_F(PromptTest, without_printer_declining_the_folder_prints_nothing_and_asks_no_more) {
    Findings(false, true);
    env.hasPrinter = false;
    EXPECT_FALSE(Run(false));
    EXPECT_THAT(boxes.shown, ElementsAre(std::string(kAskProtocol), std::string(kAskLists)));
    EXPECT_EQ(env.pdfFolderQuestions, 1);
    EXPECT_THAT(env.pdfFiles, IsEmpty());
    EXPECT_THAT(env.journal.documents, IsEmpty());
}

// When every report is declined there is nothing to print, so even without a printer the folder is
// never asked and the call returns true.
TEST_F(PromptTest, declining_every_report_asks_nothing_about_the_printer) {
    Findings(true, false);
    env.hasPrinter = false;
    boxes.answers = {MsgAnswer::Cancel, MsgAnswer::Cancel};
    EXPECT_TRUE(Run(false));
    EXPECT_EQ(env.pdfFolderQuestions, 0);
}

// 99 more messages make the protocol long enough that the cancel at progress step 2 falls while it
// is being written; only that document is aborted, and the next two end normally.
TEST_F(PromptTest, a_report_cancelled_while_it_is_written_does_not_keep_the_next_from_printing) {
    Findings(true, false);
    for (int i = 2; i <= 100; ++i) messages.Append("00001 00001 W14 noch eine Meldung");
    env.cancelAtStep = 2;
    EXPECT_TRUE(Run(false));
    ASSERT_THAT(env.DocumentNames(), ElementsAre(kFehler, kKontrolle, kPositionen));
    EXPECT_TRUE(env.journal.documents[0].aborted);
    EXPECT_TRUE(env.journal.documents[1].ended);
    EXPECT_TRUE(env.journal.documents[2].ended);
    EXPECT_THAT(boxes.shown, ElementsAre(std::string(kAskProtocol), std::string(kAskLists)));

    // The automatic mode shows no progress.
    env.progressSteps.clear();
    // Automatic mode is run on the same setup to check that it records no progress steps at all.
    Run(true);
    EXPECT_THAT(env.progressSteps, IsEmpty());
}

// Automatic mode never asks for a folder: each of the three reports fails on its own with the
// printer message, and the call returns false.
TEST_F(PromptTest, without_printer_automatic_mode_shows_the_printers_message_for_each_report) {
    Findings(false, true);
    env.hasPrinter = false;
    EXPECT_FALSE(Run(true));
    EXPECT_THAT(boxes.shown, ElementsAre(std::string(kNoPrinter), std::string(kNoPrinter), std::string(kNoPrinter)));
    EXPECT_EQ(env.pdfFolderQuestions, 0);
    EXPECT_THAT(env.journal.documents, IsEmpty());
}

// Every report opens its own device and fails on StartDoc, so all three are tried and each shows
// the start error once; the call returns false.
TEST_F(PromptTest, a_failing_report_does_not_keep_the_next_from_printing) {
    Findings(true, false);
    env.config.failStartDoc = true;
    EXPECT_FALSE(Run(true));
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Starten des Dokuments", "Fehler beim Starten des Dokuments",
                                         "Fehler beim Starten des Dokuments"));
    EXPECT_EQ(env.journal.devicesOpened, 3);
}

}  // namespace
}  // namespace rk
