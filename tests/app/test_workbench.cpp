// The list as a workbench: the record behind a message, the filter with its counts, the result of
// the run in words.

#include "app/message_filter.h"
#include "app/message_list.h"
#include "app/message_panel.h"
#include "app/record_pane.h"
#include "tests/app/app_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <sys/wait.h>

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using testing::ElementsAre;
using testing::MatchesRegex;

// The window after a check of `file` (the bundled sample unless given): one error (F32) and
// three warnings (W18, W28, W21).
struct Workbench : test::DialogFixture {
    MessagePanel* panel = nullptr;
    MessageListView* list = nullptr;

    // The fixture writes the given file, or CleanFile when none is given; without a file the
    // constructor then replaces it with the bundled sample, before Open reads it.
    explicit Workbench(const records::File* file = nullptr) : DialogFixture(file ? *file : records::CleanFile()) {
        if (!file) test::WriteFile(app.m_strDatei, test::ReadFile(RK_EXAMPLES_DIR "/abrechnung_2011_3.txt"));
        Open();
        dlg->show();
        // Only being exposed is awaited and not being active, because these tests send no keys to
        // the window before checking.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        panel = dlg->findChild<MessagePanel*>();
        list = panel->List();
    }
    void Check() { Button("buttonPruefen")->click(); }
    QAbstractButton* Kind(const char* name) const { return panel->findChild<QAbstractButton*>(QLatin1String(name)); }
    QComboBox* Codes() const { return panel->findChild<QComboBox*>(QStringLiteral("filterCode")); }
    void ChooseCode(const QString& code) {
        // findData looks up the entry by its data, so an empty code must match the data of the
        // "all codes" entry, or the assertion fails.
        const int i = Codes()->findData(code);
        ASSERT_GE(i, 0) << code.toStdString();
        Codes()->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, a signal Qt sends only on user
        // interaction, so the test emits it by hand.
        Q_EMIT Codes()->activated(i);
    }
    void Search(const QString& text) {
        auto* search = panel->findChild<QLineEdit*>(QStringLiteral("filterSearch"));
        search->setText(text);
        // setText does not emit returnPressed either, so the search applies only once the signal
        // is emitted here.
        Q_EMIT search->returnPressed();
    }
    // The codes of the lines the list shows.
    std::vector<std::string> Shown() const {
        std::vector<std::string> codes;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            codes.emplace_back(MessageCode(list->model()->index(row, 0).data().toString().toStdString()));
        return codes;
    }
    void Select(const std::string& code) {
        // Selects the first row whose message code matches, making it current as a click would,
        // and returns at once; no match fails the test.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (MessageCode(list->model()->index(row, 0).data().toString().toStdString()) == code)
                return list->setCurrentIndex(list->model()->index(row, 0));
        ADD_FAILURE() << "no line " << code;
    }
    RecordPane* Pane() const { return panel->Pane(); }
};

TEST(status_line, says_the_result_of_the_run_in_words) {
    {
        SCOPED_TRACE("the sample: one error, three warnings");
        Workbench w;
        w.Check();
        // The duration uses a decimal comma and one digit after it.
        EXPECT_THAT(w.panel->Status().toStdString(),
                    MatchesRegex("1 Fehler, 3 Warnungen in 82 Sätzen \\([0-9]+,[0-9] s\\)"));
    }
    {
        SCOPED_TRACE("a clean file");
        const records::File clean = records::CleanFile();
        Workbench w(&clean);
        w.Check();
        EXPECT_EQ(w.panel->Status().toStdString(), "Keine Fehler oder Warnungen gefunden.");
    }
    {
        SCOPED_TRACE("a file that cannot be read");
        const records::File clean = records::CleanFile();
        Workbench w(&clean);
        // The file is removed after the fixture has written it, so the check fails while opening
        // it.
        std::filesystem::remove(w.app.m_strDatei);
        w.Check();
        EXPECT_EQ(w.panel->Status().toStdString(),
                  "Fehler beim Öffnen von " + w.app.m_strDatei + ": Datei nicht gefunden");
    }
    // A count of 1 takes the singular forms Fehler, Warnung and Satz; 12.24 s is rounded to one
    // place as "12,2".
    EXPECT_EQ(RunStatusText({}, 1, 1, 1, 12.24).toStdString(), "1 Fehler, 1 Warnung in 1 Satz (12,2 s)");
    // Zero warnings take the plural, and 1234 records are grouped with a dot as "1.234".
    EXPECT_EQ(RunStatusText({}, 3, 0, 1234, 0.4).toStdString(), "3 Fehler, 0 Warnungen in 1.234 Sätzen (0,4 s)");
}

TEST(filter, shows_errors_warnings_a_code_or_a_text_and_counts_them) {
    Workbench w;
    w.Check();
    EXPECT_EQ(w.Kind("filterAlle")->text().toStdString(), "Alle (4)");
    EXPECT_EQ(w.Kind("filterFehler")->text().toStdString(), "Fehler (1)");
    EXPECT_EQ(w.Kind("filterWarnungen")->text().toStdString(), "Warnungen (3)");
    std::vector<std::string> codes;
    for (int i = 0; i < w.Codes()->count(); ++i) codes.push_back(w.Codes()->itemText(i).toStdString());
    // After "Alle Codes", the codes appear sorted, each with its name and how often it occurs in
    // this run.
    EXPECT_THAT(codes, ElementsAre("Alle Codes", "F32 Diagnose-Datum (1)", "W18 SV-Nr. Versicherter (1)",
                                   "W21 Vorname Versicherter (1)", "W28 Anzahl der Position (1)"));

    struct Case {
        const char* kind;
        QString code;
        QString search;
        std::vector<std::string> shown;
    };
    // Each case sets kind, code and search together, and all three filters apply at once: warnings
    // plus W28 show W28, while errors plus W28 show nothing. The last case clears them all, and
    // the sample's order returns.
    const Case cases[] = {
        {"filterAlle", {}, {}, {"W18", "W28", "F32", "W21"}},
        {"filterFehler", {}, {}, {"F32"}},
        {"filterWarnungen", {}, {}, {"W18", "W28", "W21"}},
        {"filterWarnungen", QStringLiteral("W28"), {}, {"W28"}},
        {"filterFehler", QStringLiteral("W28"), {}, {}},
        {"filterAlle", {}, QStringLiteral("hölzl"), {"F32"}},  // letters in any case, umlauts too
        {"filterAlle", {}, QStringLiteral("SVN: 31"), {"W18"}},
        {"filterAlle", {}, {}, {"W18", "W28", "F32", "W21"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.code.toStdString() + " " + c.search.toStdString());
        w.Kind(c.kind)->click();
        w.ChooseCode(c.code);
        w.Search(c.search);
        EXPECT_EQ(w.Shown(), c.shown);
    }

    // The selected message stays selected when the filter keeps it.
    w.Select("F32");
    w.Kind("filterFehler")->click();
    EXPECT_EQ(w.list->currentIndex().row(), 0);
    w.Kind("filterAlle")->click();
    EXPECT_EQ(w.list->currentIndex().row(), 2);

    // Saved, the list holds what it shows.
    w.Kind("filterWarnungen")->click();
    // WriteList saves only the lines the filter shows: three warnings, each ending in a newline,
    // and no F32.
    ASSERT_TRUE(w.panel->WriteList(QString::fromStdString(w.work.File("warnungen.txt"))));
    EXPECT_THAT(w.boxes.texts, testing::Not(testing::Contains(testing::HasSubstr("Speichern"))));
    const std::string saved = test::ReadFile(w.work.File("warnungen.txt"));
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
    EXPECT_EQ(saved.find(" F32 "), std::string::npos);
}

TEST(record_pane, shows_the_line_of_a_finding_with_its_field_and_its_slip) {
    Workbench w;
    w.Check();
    EXPECT_FALSE(w.panel->PaneShown());  // until a message is selected
    w.Select("F32");
    ASSERT_TRUE(w.panel->PaneShown());
    // The title gives the line number, the field's name, its columns from 28 to 31 and the value
    // found, here "2806".
    EXPECT_EQ(w.Pane()->Title().toStdString(), "Zeile 41 – Feld Diagnose-Datum, Spalte 28–31: 2806");
    const QStringList lines = w.Pane()->Text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);  // the slip: its record 01 on line 40, three block records
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("40  19912345600112300039019"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("41  1991234560011230004003D    28062HYPERTONIE")));
    const auto [start, length] = w.Pane()->MarkedField();
    // MarkedField gives a start and a length within Text(), and together they cover exactly the
    // field's value.
    EXPECT_EQ(w.Pane()->Text().mid(start, length).toStdString(), "2806");
    // The ruler counts the columns of the lines below it.
    const QStringList ruler = w.Pane()->Ruler().split(QLatin1Char('\n'));
    ASSERT_EQ(ruler.size(), 2);
    EXPECT_EQ(ruler[1].indexOf(QStringLiteral("1234567890")), lines[1].indexOf(QStringLiteral("1991")));
    EXPECT_EQ(ruler[0].indexOf(QStringLiteral("30")) + 1, lines[1].indexOf(QStringLiteral("28062")) + 2);

    // Down in the list moves the pane along.
    QTest::keyClick(w.list, Qt::Key_Down);
    // The row after F32 is W21, whose field is empty; the title then says "leer" in place of a
    // value.
    EXPECT_EQ(w.Pane()->Title().toStdString(), "Zeile 52 – Feld Vorname Versicherter, Spalte 63–77: leer");
}

TEST(record_pane, shows_the_line_alone_for_a_finding_without_a_field) {
    const records::File file = test::ErrorFile();  // no summary record: F40, about the whole file
    Workbench w(&file);
    w.Check();
    w.Select("F40");
    // A finding with no field gets a title without a field or columns.
    EXPECT_EQ(w.Pane()->Title().toStdString(), "Zeile 3 – betrifft die ganze Datei");
    // The pane shows only that line, with no slip around it, and marks nothing.
    EXPECT_EQ(w.Pane()->Text().toStdString(), "3  " + file.Lines()[2]);
    EXPECT_EQ(w.Pane()->MarkedField().second, 0);
}

TEST(record_pane, once_closed_stays_closed_until_asked_for) {
    {
        Workbench w;
        w.Check();
        w.Select("F32");
        ASSERT_TRUE(w.panel->PaneShown());
        w.Pane()->findChild<QAbstractButton*>(QStringLiteral("recordClose"))->click();
        EXPECT_FALSE(w.panel->PaneShown());
    }
    // A second Workbench stands for the next start; the closed pane is remembered between them.
    Workbench w;  // the next start remembers it
    w.Check();
    w.Select("W18");
    EXPECT_FALSE(w.panel->PaneShown());
    // "Satz anzeigen" in the context menu (or a double click) opens it again.
    const std::unique_ptr<QMenu> menu(w.panel->ContextMenu(w.list->visualRect(w.list->currentIndex()).center()));
    const QList<QAction*> actions = menu->actions();
    const auto show = std::find_if(actions.begin(), actions.end(),
                                   [](QAction* a) { return a->text() == QStringLiteral("&Satz anzeigen"); });
    ASSERT_NE(show, actions.end());
    (*show)->trigger();
    EXPECT_TRUE(w.panel->PaneShown());
    EXPECT_THAT(w.Pane()->Title().toStdString(), testing::StartsWith("Zeile 11 – Feld SV-Nr. Versicherter"));
}

TEST(save, writes_the_findings_shown_as_the_csv_table_of_rkcheck) {
    Workbench w;
    w.Check();
    const std::string mine = w.work.File("alle.csv");
    const std::string theirs = w.work.File("rkcheck.csv");
    ASSERT_TRUE(w.panel->WriteList(QString::fromStdString(mine)));
    // rkcheck checks the same file and writes CSV to stdout; the single quotes keep the path
    // together as one shell word.
    const std::string command = std::string(RKCHECK_PATH) + " --hv 123456 --quarter 201103 --fach AM --format csv '" +
                                w.app.m_strDatei + "' > '" + theirs + "'";
    // rkcheck exits with 2 when it finds errors.
    ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);  // errors found
    const std::string table = test::ReadFile(theirs);
    // With nothing filtered, the saved list must match rkcheck's table byte for byte.
    EXPECT_EQ(test::ReadFile(mine), table);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);  // the header and four findings

    // Filtered: the header and the warnings, as rkcheck writes them.
    w.Kind("filterWarnungen")->click();
    // Even with the upper-case extension ".CSV" the list is saved as the CSV table.
    const std::string warnings = w.work.File("warnungen.CSV");
    ASSERT_TRUE(w.panel->WriteList(QString::fromStdString(warnings)));
    std::string expected;
    std::size_t at = 0;
    // Walks the table one row at a time, each with its newline, and keeps the header (offset 0)
    // and the rows with ";Warnung;".
    for (std::size_t end; (end = table.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string row = table.substr(at, end + 1 - at);
        if (at == 0 || row.find(";Warnung;") != std::string::npos) expected += row;
    }
    EXPECT_EQ(test::ReadFile(warnings), expected);
}

}  // namespace
}  // namespace rk
