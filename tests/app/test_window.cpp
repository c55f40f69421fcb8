// The main window as a workbench: a normal top-level window with its icon at every size, Qt's
// texts in German, Enter on "...", a billing file dropped onto the window.

#include "app/desktop.h"
#include "tests/app/app_fixture.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using test::DialogFixture;

void Show(CPruefDlg& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

TEST(window, is_a_normal_window_with_minimise_maximise_and_its_icon_at_every_size) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    EXPECT_EQ(dlg.windowType(), Qt::Window);
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(dlg.isModal());

    std::vector<int> sizes;
    for (const QSize& s : dlg.windowIcon().availableSizes()) sizes.push_back(s.width());
    EXPECT_THAT(sizes, testing::UnorderedElementsAre(16, 24, 32, 48, 64, 128, 256));
}

TEST(window, qts_own_buttons_read_german) {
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
    dlg.m_chooseFile = [&](QWidget*, const QString&) {
        ++asked;
        return QString();
    };
    f.Button("buttonBrowse")->setFocus();
    QTest::keyClick(f.Button("buttonBrowse"), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.ReportsOffered(), 0);  // no check

    f.Edit("editHvNr")->setFocus();
    QTest::keyClick(f.Edit("editHvNr"), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.ReportsOffered(), 1);
}

// Drags `mime` onto the name edit and drops it; true when the window took the drag.
bool Drop(CPruefDlg& dlg, QWidget* target, const QMimeData& mime) {
    const QPoint at = target->mapTo(&dlg, target->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &drop);
    return drop.isAccepted();
}

TEST(window, a_billing_file_dropped_onto_it_is_taken_as_with_browse) {
    DialogFixture f;
    CPruefDlg& dlg = f.Open();
    Show(dlg);
    f.Button("buttonPruefen")->click();
    ASSERT_TRUE(f.DruckenEnabled());
    const std::string other = f.work.File("quartal 3.txt");
    test::WriteFile(other, test::CleanFile().Text());
    std::filesystem::create_directory(f.work.File("ordner"));

    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
    };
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
    EXPECT_EQ(f.Edit("editDatei")->text().toStdString(), other);
    EXPECT_EQ(dlg.Run().m_strDatei, other);
    EXPECT_EQ(dlg.m_strLastDir, f.work.Path());
    EXPECT_EQ(f.Edit("editArztname")->text().toStdString(), "Dr. Müller");
    EXPECT_FALSE(f.Edit("editArztname")->acceptDrops());  // a drop over an edit reaches the window
    EXPECT_FALSE(f.DruckenEnabled());
}

}  // namespace
}  // namespace rk
