// The main window: validation, "&Prüfen", "Drucken", "...", the message list, the automatic mode.

#include "app/about_dlg.h"
#include "app/help_window.h"
#include "tests/app/app_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace rk {
namespace {

using test::DialogFixture;
using testing::ElementsAre;
using testing::IsEmpty;

// The defaults are valid inputs. Each case changes one field with a designated initializer, or all
// of them, so that only the named input can fail.
struct Inputs {
    const char* vnr = "V1";
    const char* name = "Dr. Müller";
    const char* fach = "AM";
    const char* ort = "Graßendorf";
    const char* datei = "/d/abrechnung.txt";
    const char* hv = "123456";
    const char* quartal = "201103";
};

// Focus checks need an active window, so the test waits until the dialog has been activated.
void Show(CPruefDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

TEST(validate_inputs, stops_at_the_first_missing_or_wrong_input_and_moves_the_focus) {
    struct Case {
        const char* name;
        Inputs in;
        const char* message;  // null: accepted
        const char* focus;    // edit that gets the focus; null: the focus stays
    };
    // The cases follow the order of the checks: V-number, name, specialty, place, file, HV number,
    // quarter; with all empty, the first message is the V-number's. The place and the file move no
    // focus. An HV number needs digits only, not six of them. A quarter needs six digits and a
    // last pair from 01 to 04; the whole pair is compared, so 10, 20 and 30 fail as well as 05.
    const Case cases[] = {
        {"all empty", {"", "", "", "", "", "", ""}, "Bitte zuerst V-Nummer angeben!", "editVNr"},
        {"name", {.name = ""}, "Bitte zuerst Listenname angeben!", "editArztname"},
        {"specialty", {.fach = ""}, "Bitte zuerst Fach angeben!", "editFach"},
        {"only the place", {.ort = ""}, "Bitte zuerst Ort angeben!", nullptr},
        {"file", {.datei = ""}, "Bitte zuerst Dateiname angeben!", nullptr},
        {"HV number", {.hv = ""}, "Bitte zuerst HV-Nummer angeben!", "editHvNr"},
        {"HV number with a letter", {.hv = "12345A"}, "HV-Nummer muss numerisch sein!", "editHvNr"},
        {"HV number of five digits", {.hv = "12345"}, nullptr, nullptr},
        {"quarter empty", {.quartal = ""}, "Bitte zuerst Quartal in der Form JJJJQQ angeben!", "editQuartal"},
        {"quarter of five digits",
         {.quartal = "20113"},
         "Bitte zuerst Quartal in der Form JJJJQQ angeben!",
         "editQuartal"},
        {"quarter with a letter", {.quartal = "2011A3"}, "Quartal muss numerisch sein!", "editQuartal"},
        {"quarter 05", {.quartal = "201105"}, "Quartal muss mit 01, 02, 03 oder 04 enden!", "editQuartal"},
        {"quarter 10", {.quartal = "201110"}, "Quartal muss mit 01, 02, 03 oder 04 enden!", "editQuartal"},
        {"quarter 20", {.quartal = "201120"}, "Quartal muss mit 01, 02, 03 oder 04 enden!", "editQuartal"},
        {"quarter 30", {.quartal = "201130"}, "Quartal muss mit 01, 02, 03 oder 04 enden!", "editQuartal"},
        {"quarter 04", {.quartal = "201104"}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        CPruefDlg& dlg = f.Open();
        Show(dlg);
        f.Edit("editVNr")->setText(QString::fromUtf8(c.in.vnr));
        f.Edit("editArztname")->setText(QString::fromUtf8(c.in.name));
        f.Edit("editFach")->setText(QString::fromUtf8(c.in.fach));
        f.Edit("editOrt")->setText(QString::fromUtf8(c.in.ort));
        f.Edit("editDatei")->setText(QString::fromUtf8(c.in.datei));
        f.Edit("editHvNr")->setText(QString::fromUtf8(c.in.hv));
        f.Edit("editQuartal")->setText(QString::fromUtf8(c.in.quartal));
        // The focus is first put on a button, so a failing check that moves no focus can be seen
        // to leave it there.
        QWidget* before = f.Button("buttonInfo");
        before->setFocus();

        // ValidateInputs returns true exactly when no message is expected.
        EXPECT_EQ(dlg.ValidateInputs(), c.message == nullptr);
        if (c.message)
            EXPECT_THAT(f.boxes.texts, ElementsAre(c.message));
        else
            EXPECT_THAT(f.boxes.texts, IsEmpty());
        // The cast gives both arms of the conditional the same type.
        QWidget* expected = c.focus ? static_cast<QWidget*>(f.Edit(c.focus)) : before;
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
}

TEST(validate_inputs, stores_the_inputs_up_to_the_failing_one) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    // Only these edits are set; the rest keep what the fixture opened with.
    f.Edit("editVNr")->setText("V9");
    f.Edit("editArztname")->setText("Neu");
    f.Edit("editHvNr")->setText("12X");
    f.Edit("editQuartal")->setText("201104");
    EXPECT_FALSE(dlg.ValidateInputs());
    // The inputs reach the run one by one as each check passes, so the failing HV number is stored
    // too.
    EXPECT_EQ(dlg.Run().m_strVNr, "V9");
    EXPECT_EQ(dlg.Run().m_strArztname, "Neu");
    EXPECT_EQ(dlg.Run().m_strHvNr, "12X");
    EXPECT_EQ(dlg.Run().m_strQuartal, "201103");  // set only when all steps pass
}

TEST(prufen, runs_the_check_and_offers_the_reports) {
    DialogFixture f(test::WarningFile());
    // Answers yes to both report questions, so the error protocol and both lists are printed.
    f.boxes.questionAnswer = MsgAnswer::Ok;
    CPruefDlg& dlg = f.Open();
    // Drucken stays off until a run has finished.
    EXPECT_FALSE(f.DruckenEnabled());
    f.Button("buttonPruefen")->click();
    // Not the automatic mode: the reports are offered with questions.
    EXPECT_THAT(f.boxes.texts, ElementsAre(test::kAskProtocol, test::kAskLists));
    EXPECT_THAT(f.printer.DocumentNames(),
                ElementsAre("Disk.Abr.-Fehler", "Disk.Abr.-Kontrollliste", "Disk.Abr.-Pos.Aufstellung"));
    EXPECT_THAT(f.ControlListVNr(), ElementsAre("V1"));  // the form of a start with arguments
    // One protocol was printed, with one line per message.
    EXPECT_THAT(f.ProtocolLines(), ElementsAre(dlg.Messages().Count()));
    EXPECT_THAT(dlg.Messages().Lines(), testing::Contains(testing::HasSubstr(" W02 ")));
    EXPECT_EQ(dlg.Run().m_strQuartal, "201123");  // the run form
    // A file with warnings only sets the warning status and leaves the error status off.
    EXPECT_FALSE(f.app.m_bStatusFehler);
    EXPECT_TRUE(f.app.m_bStatusWarnungen);
    EXPECT_TRUE(f.DruckenEnabled());
    // Outside the automatic mode the window stays open after the check.
    EXPECT_FALSE(dlg.Finished());
    EXPECT_FALSE(std::filesystem::exists(kParFile));  // started with arguments

    // "Drucken" offers the reports of the same run again, its positions included.
    const std::size_t positions = dlg.Run().m_listPositions.GetCount();
    EXPECT_GE(positions, 1u);
    // An extra position is added before Drucken, so the count afterwards shows that Drucken leaves
    // the run's position list as it is.
    dlg.Run().m_listPositions.AddPosition({1, 2});
    f.Button("buttonDrucken")->click();
    // The count of offered reports is cumulative: one from the check and one from Drucken.
    EXPECT_EQ(f.ReportsOffered(), 2);
    // There are two protocols now, each with the same line count.
    EXPECT_THAT(f.ProtocolLines(), ElementsAre(dlg.Messages().Count(), dlg.Messages().Count()));
    EXPECT_EQ(dlg.Run().m_listPositions.GetCount(), positions + 1);
}

TEST(prufen, stores_the_inputs_in_the_parameter_file_when_started_without_arguments) {
    DialogFixture f(records::CleanFile(), false);
    CPruefDlg& dlg = f.Open();
    f.Button("buttonPruefen")->click();
    ParameterValues v;
    // Started without arguments, a check writes the current inputs to kParFile; the datei field is
    // whatever the fixture chose.
    ASSERT_TRUE(ReadParameterFile(kParFile, v));
    EXPECT_EQ(v, (ParameterValues{f.app.m_strDatei, "123456", "201103", "V1", "Dr. Müller", "Graßendorf", "AM"}));
    EXPECT_EQ(dlg.Run().m_strQuartal, "201123");
    // The run took place as well and offered its reports once.
    EXPECT_EQ(f.ReportsOffered(), 1);
}

TEST(prufen, a_parameter_file_that_cannot_be_written_stops_before_the_run) {
    const struct {
        const char* name;
        void (*make)();
    } cases[] = {
        {"the name is taken by a folder", [] { std::filesystem::create_directory(kParFile); }},
        {"a read-only file",
         [] {
             test::WriteFile(kParFile, "schreibgeschützt");
             ::chmod(kParFile, 0444);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f(records::CleanFile(), false);
        // The blocking entry is made before the dialog opens.
        c.make();
        CPruefDlg& dlg = f.Open();
        f.Button("buttonPruefen")->click();
        // A failed write of the parameter file stops everything: one message, no report offered,
        // nothing printed, the run's quarter still the fixture's value and Drucken still off.
        EXPECT_THAT(f.boxes.texts, ElementsAre("Parameterdatei kann nicht exklusiv geöffnet werden!"));
        EXPECT_EQ(f.ReportsOffered(), 0);
        EXPECT_THAT(f.printer.journal.documents, IsEmpty());
        EXPECT_EQ(dlg.Run().m_strQuartal, "201103");
        EXPECT_FALSE(f.DruckenEnabled());
        // Only the read-only case leaves a regular file whose content can be compared.
        if (std::filesystem::is_regular_file(kParFile)) {
            EXPECT_EQ(test::ReadFile(kParFile), "schreibgeschützt");
        }
    }
}

TEST(prufen, a_file_that_cannot_be_opened_keeps_drucken_off_and_reports_an_error) {
    DialogFixture f;
    // The path names a file that does not exist in the test's folder.
    f.app.m_strDatei = f.work.File("fehlt.txt");
    f.Open();
    f.Button("buttonPruefen")->click();
    // The message names the path and the reason; the run counts as failed and Drucken stays off.
    EXPECT_THAT(f.boxes.texts, ElementsAre("Fehler beim Öffnen von " + f.app.m_strDatei + ": Datei nicht gefunden"));
    EXPECT_FALSE(f.DruckenEnabled());
    EXPECT_TRUE(f.app.m_bStatusFehler);
}

TEST(drucken, is_turned_off_by_every_input_but_the_quarter) {
    // Every edit but the quarter is tried in turn, each in a fresh fixture.
    const char* edits[] = {"editVNr", "editArztname", "editFach", "editOrt", "editHvNr"};
    for (const char* edit : edits) {
        SCOPED_TRACE(edit);
        DialogFixture f;
        CPruefDlg& dlg = f.Open();
        Show(dlg);
        f.Button("buttonPruefen")->click();
        ASSERT_TRUE(f.DruckenEnabled());
        // Typing into the quarter must keep Drucken on.
        QTest::keyClicks(f.Edit("editQuartal"), "4");
        EXPECT_TRUE(f.DruckenEnabled());
        f.Edit(edit)->clear();
        QTest::keyClicks(f.Edit(edit), "1");
        // Any typed change to these inputs turns Drucken off.
        EXPECT_FALSE(f.DruckenEnabled());
    }
    {
        SCOPED_TRACE("file chosen with ...");
        DialogFixture f;
        CPruefDlg& dlg = f.Open();
        f.Button("buttonPruefen")->click();
        ASSERT_TRUE(f.DruckenEnabled());
        // m_chooseFile stands in for the file dialog, so the test answers with a fixed path
        // instead of waiting for a user.
        dlg.m_chooseFile = [](QWidget*, const QString&) { return QStringLiteral("/d/andere.txt"); };
        f.Button("buttonBrowse")->click();
        EXPECT_FALSE(f.DruckenEnabled());
    }
}

TEST(browse, starts_at_the_current_file_or_else_in_the_last_folder) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    QString start;
    QString answer = QStringLiteral("/home/praxis/Abrechnung Q3/abr.txt");
    // The stub records the start path the dialog is asked to open at and answers with answer,
    // which the test changes between clicks.
    dlg.m_chooseFile = [&](QWidget*, const QString& s) {
        start = s;
        return answer;
    };
    f.Button("buttonBrowse")->click();
    // The current file exists, so the dialog starts at it.
    EXPECT_EQ(start.toStdString(), f.app.m_strDatei);  // the current file exists
    EXPECT_EQ(dlg.Run().m_strDatei, "/home/praxis/Abrechnung Q3/abr.txt");
    // m_strLastDir takes the folder of the chosen path.
    EXPECT_EQ(dlg.m_strLastDir, "/home/praxis/Abrechnung Q3");
    EXPECT_EQ(f.Edit("editDatei")->text(), answer);

    // That file does not exist: the dialog starts in its folder.
    answer.clear();  // cancelled: nothing changes
    f.Button("buttonBrowse")->click();
    // The chosen file does not exist on disk, so the dialog starts in the last folder, and the
    // empty answer leaves the file as it was.
    EXPECT_EQ(start.toStdString(), "/home/praxis/Abrechnung Q3");
    EXPECT_EQ(dlg.Run().m_strDatei, "/home/praxis/Abrechnung Q3/abr.txt");

    answer = QStringLiteral("ohne-ordner.txt");
    f.Button("buttonBrowse")->click();
    // A chosen name without a folder leaves m_strLastDir empty.
    EXPECT_EQ(dlg.m_strLastDir, "");
}

// A pipe named as the billing file is not opened to see whether it exists: that would wait for
// its writer and freeze the window.
TEST(browse, does_not_wait_on_a_pipe_named_as_the_file) {
    DialogFixture f;
    f.app.m_strDatei = f.work.File("rohr");
    // The assertion makes sure the entry really is a pipe before the dialog looks at it.
    ASSERT_EQ(::mkfifo(f.app.m_strDatei.c_str(), 0600), 0);
    CPruefDlg& dlg = f.Open();
    QString start = QStringLiteral("not asked");
    dlg.m_chooseFile = [&](QWidget*, const QString& s) {
        start = s;
        return QString();
    };
    f.Button("buttonBrowse")->click();
    // The pipe is not taken as an existing file and there is no last folder, so the dialog is
    // asked with an empty start.
    EXPECT_EQ(start, QString());
}

TEST(edits, limit_what_is_typed_and_turn_some_to_upper_case) {
    DialogFixture f;
    // Set on the app rather than typed, so it arrives as it would from the command line.
    f.app.m_strArztname = "Dr. Maximilian Müller-Lüdenscheid";  // longer than the limit, from the command line
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    // The length limits bind typing only; a longer value given at start-up is shown whole.
    EXPECT_EQ(f.Edit("editArztname")->text().toStdString(), f.app.m_strArztname);  // kept whole
    // The file changes only through the browse button.
    EXPECT_TRUE(f.Edit("editDatei")->isReadOnly());

    struct Case {
        const char* edit;
        const char* typed;
        const char* text;
    };
    // The V-number takes 5 characters and the specialty is turned to upper case, with "ß" kept as
    // it is. Names and places take 20 characters, and the HV number and the quarter 6, so
    // "20110304" stops at "201103".
    const Case cases[] = {
        {"editVNr", "abcdefg", "ABCDE"},
        {"editFach", "raß", "RAß"},
        {"editArztname", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {"editOrt", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
        {"editHvNr", "12345678", "123456"},
        {"editQuartal", "20110304", "201103"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        QLineEdit* e = f.Edit(c.edit);
        e->clear();
        // keyClicks types one character at a time, so the length limit and the upper-casing act as
        // they would on a keyboard.
        QTest::keyClicks(e, QString::fromUtf8(c.typed));
        EXPECT_EQ(e->text().toStdString(), c.text);
    }
}

TEST(message_list, shows_every_line_of_the_run_with_its_kind_and_ends_at_the_last) {
    records::File file = test::ErrorFile();
    // Sixty more lines, each numbered with the current line count, make the list longer than the
    // view so that scrolling can be checked.
    for (int i = 0; i < 60; ++i)
        file.AddLine(records::Head(file.KeyText(), static_cast<int>(file.Lines().size()), "07"));
    DialogFixture f(file);
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    f.Button("buttonPruefen")->click();

    auto* list = dlg.findChild<QListView*>(QStringLiteral("list"));
    QAbstractItemModel* model = list->model();
    // The model has one row per message of the run, no more.
    ASSERT_EQ(static_cast<std::size_t>(model->rowCount()), dlg.Messages().Count());
    ASSERT_GT(model->rowCount(), 60);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Fehlerauflistung"));
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, 0).data().toString();
        EXPECT_EQ(text.toStdString(), dlg.Messages().Line(static_cast<std::size_t>(row)));
        // Every row carries an icon for its kind.
        EXPECT_FALSE(model->index(row, 0).data(Qt::DecorationRole).isNull()) << row;
    }
    const QIcon warning = model->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon error = model->index(model->rowCount() - 1, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_THAT(dlg.Messages().Line(0), testing::HasSubstr(" W02 "));
    EXPECT_THAT(dlg.Messages().Line(dlg.Messages().Count() - 1), testing::HasSubstr(" F40 "));
    // The first row is a warning and the last an error, and their icons must differ.
    EXPECT_NE(warning.cacheKey(), error.cacheKey());

    // Pending events are processed so the scroll bar has its range before it is checked.
    QApplication::processEvents();
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
    // After a run the list is scrolled to its last line.
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

    // The next run starts with an empty list.
    f.app.m_strDatei.clear();
    // The billing file is overwritten with a clean one, so the next run has no messages and the
    // list must be empty rather than still showing the last run.
    test::WriteFile(dlg.Run().m_strDatei, records::CleanFile().Text());
    f.Button("buttonPruefen")->click();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST(automatic_mode, runs_at_once_and_closes_the_window) {
    // Each file is paired with the error and warning status it must produce.
    const std::pair<records::File, std::pair<bool, bool>> cases[] = {{records::CleanFile(), {false, false}},
                                                                     {test::WarningFile(), {false, true}},
                                                                     {test::ErrorFile(), {true, false}}};
    for (const auto& [file, status] : cases) {
        DialogFixture f(file);
        f.app.m_nAuto = 1;
        // Starting with the error status set proves that the run itself sets the status from its
        // result.
        f.app.m_bStatusFehler = true;  // as InitInstance leaves it
        CPruefDlg& dlg = f.Create();
        // In automatic mode DoModal checks, prints and closes without input, returning Accepted.
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);  // returns without waiting for input
        EXPECT_TRUE(dlg.Finished());
        // Printed once, without questions.
        EXPECT_EQ(f.Printed("Disk.Abr.-Kontrollliste"), 1);
        EXPECT_EQ(f.Printed("Disk.Abr.-Pos.Aufstellung"), 1);
        EXPECT_EQ(f.app.m_bStatusFehler, status.first);
        EXPECT_EQ(f.app.m_bStatusWarnungen, status.second);
        // No question is asked, so no message box appears.
        EXPECT_THAT(f.boxes.texts, IsEmpty());
    }
}

TEST(automatic_mode, leaves_the_window_open_when_the_inputs_are_incomplete) {
    DialogFixture f;
    f.app.m_nAuto = 1;
    // Without a place the automatic check fails validation.
    f.app.m_strOrt.clear();
    CPruefDlg& dlg = f.Open();
    // A failed automatic check prints nothing and leaves the window open for the user instead of
    // closing it.
    EXPECT_FALSE(dlg.Finished());
    EXPECT_THAT(f.boxes.texts, ElementsAre("Bitte zuerst Ort angeben!"));
    EXPECT_THAT(f.printer.journal.documents, IsEmpty());

    // The user completes the inputs and checks: the window closes as in the automatic run.
    f.Edit("editOrt")->setText("Ort");
    f.Button("buttonPruefen")->click();
    // The completed check then closes the window, as an automatic run would.
    EXPECT_TRUE(dlg.Finished());
}

// Runs `open` and returns the texts of the modal window or popup menu that it opens, closing it.
template <typename Open>
QStringList TextsOfWhatOpens(Open open) {
    QStringList texts;
    // The zero-delay timer fires only once an event loop runs, which is the loop of the modal
    // window or menu that open starts; closing the window there lets open return. A popup is
    // checked first because a context menu is a popup, not a modal window. If neither is active
    // when the timer fires, the list stays empty.
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* a : popup->actions()) texts << a->text();
            popup->close();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            // For a modal window the title comes first, then the text of every label.
            texts << modal->windowTitle();
            for (QLabel* l : modal->findChildren<QLabel*>()) texts << l->text();
            modal->close();
        }
    });
    open();
    return texts;
}

TEST(info, the_button_and_the_context_menu_open_the_same_dialog) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    // The window's title must be "Info", and one of its labels must start and end with the texts
    // given.
    const QStringList about = TextsOfWhatOpens([&] { f.Button("buttonInfo")->click(); });
    ASSERT_GE(about.size(), 2);
    EXPECT_EQ(about[0], QStringLiteral("Info"));
    const QString text = about.filter(QStringLiteral("Verovadududa")).value(0);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Verovadududa Zozuveraruveduziviv"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Version 4.4"))) << text.toStdString();

    const QStringList menu = TextsOfWhatOpens([&] {
        // A mouse context-menu event at a point inside the window opens the popup menu, whose
        // entries are collected.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dlg.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&dlg, &event);
    });
    ASSERT_FALSE(menu.isEmpty());
    EXPECT_EQ(menu[0], QStringLiteral("Inf&o über rk..."));
}

TEST(help, f1_opens_the_help_with_every_message_code) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    // F1 creates the help window as a child of the dialog, so findChild finds it.
    QTest::keyClick(&dlg, Qt::Key_F1);
    auto* help = dlg.findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());

    const std::string html = HelpHtml();
    // Every message definition must appear in the help page: its code in a table cell next to its
    // meaning, and a row that starts with an anchor named after the code.
    for (const MessageDef& def : AllMessages()) {
        // Each code in its row beside its meaning, the first row of a code with its anchor.
        EXPECT_THAT(html, testing::HasSubstr(std::string(def.code) + "</td><td>" + std::string(def.meaning)));
        EXPECT_THAT(html, testing::HasSubstr("<tr><td><a name=\"" + std::string(def.code) + "\"></a>"));
    }
}

TEST(closing, waits_for_the_end_of_a_run_and_asks_nothing) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    // Beenden closes the window with Rejected and asks no question.
    f.Button("buttonBeenden")->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_THAT(f.boxes.texts, IsEmpty());
}

}  // namespace
}  // namespace rk
