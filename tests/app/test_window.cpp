// The main window as a workbench: a normal top-level window with its icon at every size, Qt's
// texts in German, Enter on "...", a billing file dropped onto the window; several messages
// copied, the list saved, the help opened at a message's code.

#include "app/desktop.h"
#include "app/help_window.h"
#include "app/message_list.h"
#include "app/message_panel.h"
#include "print/qt_string.h"
#include "tests/app/app_fixture.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using test::DialogFixture;

// Waits until the window is active, because key clicks and setFocus in the tests need a window
// that has keyboard focus.
void Show(CPruefDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

TEST(window, is_a_normal_window_with_minimise_maximise_and_its_icon_at_every_size) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    // Qt::Window together with the minimise, maximise and close hints and no modality means a
    // top-level window and not a dialog.
    EXPECT_EQ(dlg.windowType(), Qt::Window);
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dlg.isModal());

    std::vector<int> sizes;
    for (const QSize& s : dlg.windowIcon().availableSizes()) sizes.push_back(s.width());
    // Each pixmap size in the window icon has to be present, and no other size may appear.
    EXPECT_THAT(sizes, testing::UnorderedElementsAre(16, 24, 32, 48, 64, 128, 256));
}

TEST(window, qts_own_buttons_read_german) {
    // The button box is built without any window; its texts show that Qt's own strings come out in
    // German for the whole application.
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "Abbrechen");
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text().toStdString(), "Schließen");
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().toStdString(), "Speichern");
}

TEST(window, enter_presses_the_focused_browse_button_and_starts_the_check_from_an_edit) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    int asked = 0;
    // The file chooser is replaced by a stub that counts its calls and returns an empty string,
    // the way a cancelled dialog does, so no real dialog opens.
    dlg.m_chooseFile = [&](QWidget*, const QString&) {
        ++asked;
        return QString();
    };
    f.Button("buttonBrowse")->setFocus();
    // Return on the focused browse button opens the chooser once and starts no check, so no report
    // is offered.
    QTest::keyClick(f.Button("buttonBrowse"), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.ReportsOffered(), 0);  // no check

    f.Edit("editHvNr")->setFocus();
    // Return in an edit starts the check; the unchanged count shows the chooser was not opened
    // again.
    QTest::keyClick(f.Edit("editHvNr"), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.ReportsOffered(), 1);
}

// Drags `mime` onto the name edit and drops it; true when the window took the drag.
bool Drop(CPruefDlg& dlg, QWidget* target, const QMimeData& mime) {
    // Both events go to the window itself, at the target's centre mapped into window coordinates,
    // because the edits refuse drops and a real drop over them reaches the window.
    const QPoint at = target->mapTo(&dlg, target->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    // A real drag whose enter event is refused never sends a drop, so neither does this one.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
    return drop.isAccepted();
}

TEST(window, a_billing_file_dropped_onto_it_is_taken_as_with_browse) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    // A check runs first so that printing is enabled; the file taken by the drop must disable it
    // again, because the result belongs to the old file.
    f.Button("buttonPruefen")->click();
    ASSERT_TRUE(f.DruckenEnabled());
    const std::string other = f.work.File("quartal 3.txt");
    test::WriteFile(other, records::CleanFile().Text());
    std::filesystem::create_directory(f.work.File("ordner"));

    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
    };
    // A folder, two files (even the same file twice) and a remote URL are each refused; only a
    // single local file is taken. The cases run in this order, so the accepted drop comes last.
    const Case cases[] = {
        {"a folder", {QUrl::fromLocalFile(QString::fromStdString(f.work.File("ordner")))}, false},
        {"two files",
         {QUrl::fromLocalFile(QString::fromStdString(other)), QUrl::fromLocalFile(QString::fromStdString(other))},
         false},
        {"a web address", {QUrl(QStringLiteral("https://example.org/abrechnung.txt"))}, false},
        {"one file", {QUrl::fromLocalFile(QString::fromStdString(other))}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData mime;
        mime.setUrls(c.urls);
        EXPECT_EQ(Drop(dlg, f.Edit("editArztname"), mime), c.taken);
    }
    // The dropped path fills the file edit, reaches Run() and makes its folder the last folder
    // used, as Browse would; the doctor's name under the drop point stays unchanged.
    EXPECT_EQ(f.Edit("editDatei")->text().toStdString(), other);
    EXPECT_EQ(dlg.Run().m_strDatei, other);
    EXPECT_EQ(dlg.m_strLastDir, f.work.Path());
    EXPECT_EQ(f.Edit("editArztname")->text().toStdString(), "Dr. Müller");
    EXPECT_FALSE(f.Edit("editArztname")->acceptDrops());  // a drop over an edit reaches the window
    EXPECT_FALSE(f.DruckenEnabled());
}

// The window after a check that found warnings and an error; the list selected on rows `rows`.
struct ListFixture : DialogFixture {
    MessagePanel* panel = nullptr;
    MessageListView* list = nullptr;

    // The base fixture gets File() as the billing file; the constructor then opens and shows the
    // window, runs the check and keeps pointers to the panel and its list.
    ListFixture() : DialogFixture(File()) {
        Open();
        Show(*dlg);
        Button("buttonPruefen")->click();
        panel = dlg->findChild<MessagePanel*>();
        list = panel->List();
    }
    static records::File File() {
        records::File file = test::ErrorFile();
        for (int i = 0; i < 3; ++i)
            file.AddLine(records::Head(file.KeyText(), static_cast<int>(file.Lines().size()), "07"));
        return file;
    }
    void Select(std::initializer_list<int> rows) {
        // Rows are selected in the order given and not in list order, so the copy tests can show
        // that the output is sorted.
        list->clearSelection();
        for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
    }
    QString Line(int row) const { return ToQString(dlg->Messages().Line(static_cast<std::size_t>(row))); }
    // The action of the context menu at `row` whose text starts with `text`.
    void Trigger(int row, const QString& text) {
        // ContextMenu hands back a menu that the caller must free; it opens at the centre of the
        // row's visible rectangle, as a right click there would.
        const std::unique_ptr<QMenu> menu(panel->ContextMenu(list->visualRect(list->model()->index(row, 0)).center()));
        for (QAction* a : menu->actions())
            if (a->text().startsWith(text)) return a->trigger();
        ADD_FAILURE() << "no entry " << text.toStdString();
    }
};

TEST(message_panel, copies_every_selected_line_in_list_order) {
    ListFixture f;
    ASSERT_EQ(f.dlg->Messages().Count(), 4u);
    QGuiApplication::clipboard()->clear();
    // Rows 2 and 0 are selected, but the clipboard gets row 0 and then row 2, joined by "\n" with
    // no newline after the last line.
    f.Select({2, 0});
    QTest::keyClick(f.list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.Line(0) + "\n" + f.Line(2));

    f.Select({3, 1});
    f.Trigger(1, QStringLiteral("&Kopieren"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), f.Line(1) + "\n" + f.Line(3));
}

TEST(message_panel, saves_the_list_as_text_where_the_user_says) {
    ListFixture f;
    QString proposal;
    std::string answer = f.work.File("meldungen.txt");
    // The stub records the proposed name and returns `answer`, which the test changes later to
    // make the save fail.
    f.panel->m_chooseSaveFile = [&](QWidget*, const QString& p) {
        proposal = p;
        return QString::fromStdString(answer);
    };
    f.Trigger(0, QStringLiteral("Liste &speichern unter"));
    // The proposed name is the billing file's base name followed by "-Meldungen.txt", in the same
    // folder.
    EXPECT_EQ(proposal.toStdString(), f.work.File("abrechnung-Meldungen.txt"));
    std::string expected;
    // Each message line followed by "\n", in list order.
    for (const std::string& line : f.dlg->Messages().Lines()) expected += line + "\n";
    EXPECT_EQ(test::ReadFile(answer), expected);
    // A save that works shows no message box that mentions saving.
    EXPECT_THAT(f.boxes.texts, testing::Not(testing::Contains(testing::HasSubstr("Speichern"))));

    // The folder "fehlt" does not exist, so the save fails and the last message box names the path
    // followed by the system's reason.
    answer = f.work.File("fehlt/meldungen.txt");
    f.Trigger(0, QStringLiteral("Liste &speichern unter"));
    EXPECT_THAT(f.boxes.texts.back(), testing::StartsWith("Fehler beim Speichern von " + answer + ": "));
}

TEST(message_panel, opens_the_help_at_the_code_of_a_message) {
    ListFixture f;
    const int last = f.list->model()->rowCount() - 1;
    // The last row holds the file-wide error F40, whose help entry lies far enough down to need
    // scrolling.
    ASSERT_EQ(MessageCode(f.dlg->Messages().Line(static_cast<std::size_t>(last))), "F40");
    f.Trigger(last, QStringLiteral("&Hilfe zu F40"));
    auto* help = f.dlg->findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->Code(), QStringLiteral("F40"));
    // A scroll position above 0 shows the browser jumped to the F40 anchor and did not stay at the
    // top.
    EXPECT_GT(help->findChild<QTextBrowser*>()->verticalScrollBar()->value(), 0);
    // The help page highlights the F40 row with a background colour and puts the anchor in its
    // first cell.
    EXPECT_THAT(HelpHtml("F40"), testing::HasSubstr("<tr bgcolor=\"#fff3b0\"><td><a name=\"F40\"></a>F40</td>"));

    // F1 opens the help at its start again.
    QTest::keyClick(f.dlg.get(), Qt::Key_F1);
    EXPECT_EQ(help->Code(), QString());
    EXPECT_EQ(help->findChild<QTextBrowser*>()->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace rk
