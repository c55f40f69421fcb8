// The Qt print device on PDF files, and the PDF reports of rkcheck.

#include "print/qt_print.h"
#include "print/user_settings.h"
#include "print/winprint.h"
#include "tests/print/print_fixture.h"
#include "tests/support/check_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace rk {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The window's remembered choices go to a folder of the test, not to the user's.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config.Dir()));
        static int argc = 1;
        static char name[] = "test_print_qt";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    test::TempFile m_config{""};
    std::unique_ptr<QApplication> m_app;
};
[[maybe_unused]] const testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Pages of a PDF file that Qt wrote: one page object each.
int PdfPages(const fs::path& path) {
    const std::string pdf = ReadFile(path);
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct QtPrintTest : testing::Test {
    test::TempFile dir{""};
    test::MessageBoxRecorder boxes;
    fs::path Path(const std::string& name) const { return fs::path(dir.Dir()) / name; }
};

TEST_F(QtPrintTest, without_a_face_name_the_grid_uses_a_fixed_pitch_face_at_printer_resolution) {
    auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(Path("x.pdf").string()));
    const std::string face = device->CurrentFaceName();
    EXPECT_TRUE(QFontInfo(QFont(QString::fromStdString(face))).fixedPitch()) << face;
    EXPECT_EQ(device->LogPixelsY(), 1200);

    CWinprint portrait(std::move(device), kOrientPortrait, "", 10, 4, 5, 3, 3);
    ASSERT_TRUE(portrait.IsPrinterReady());
    // 10 points are about a sixth of an inch high and a tenth of an inch wide: an A4 page holds
    // some 80 to 95 columns and 60 to 70 lines inside these margins.
    EXPECT_GE(portrait.m_nColumns, 75);
    EXPECT_LE(portrait.m_nColumns, 95);
    EXPECT_GE(portrait.m_nLines, 55);
    EXPECT_LE(portrait.m_nLines, 70);

    CWinprint landscape(QtPrintDevice::ForPdfFile(QString::fromStdString(Path("y.pdf").string())), kOrientLandscape, "",
                        10, 3, 5, 3, 3);
    EXPECT_GT(landscape.m_nColumns, portrait.m_nColumns + 30);
    EXPECT_LT(landscape.m_nLines, portrait.m_nLines);
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(QtPrintTest, a_report_on_a_pdf_file_has_its_pages) {
    CheckRun run;
    MessageStore messages;
    run.m_strQuartal = "201123";
    for (int i = 1; i <= 100; ++i) messages.Append(Format("%05d 00001 W14 Meldung Nummer %d", {i, i}));
    const fs::path file = Path("Fehler.pdf");
    const DeviceOpener open = [&] { return QtPrintDevice::ForPdfFile(QString::fromStdString(file.string())); };
    EXPECT_EQ(PrintErrorProtocol({run, messages, false, nullptr}, open, false), ReportOutcome::Printed);
    EXPECT_EQ(ReadFile(file).substr(0, 5), "%PDF-");
    // Landscape A4 holds some 35 messages a page.
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(QtPrintTest, an_aborted_job_leaves_no_file_and_an_unwritable_one_is_reported) {
    const fs::path file = Path("halb.pdf");
    auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(file.string()));
    ASSERT_EQ(device->StartDoc("Doc"), 1);
    ASSERT_EQ(device->StartPage(), 1);
    EXPECT_EQ(device->AbortDoc(), 1);
    EXPECT_FALSE(fs::exists(file));

    CWinprint printer(QtPrintDevice::ForPdfFile(QString::fromStdString((Path("fehlt") / "x.pdf").string())),
                      kOrientPortrait, "", 10, 4, 5, 3, 3);
    EXPECT_FALSE(printer.StartPrintDoc("Doc"));
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Starten des Dokuments"));
}

// The window's environment with the printer and the print dialog of a test.
class WindowEnvironment : public QtPrintEnvironment {
public:
    std::string printerFile;  // empty: no printer
    QtPrintDevice::PrintDialog dialog;
    bool HasDefaultPrinter() override { return !printerFile.empty(); }
    std::unique_ptr<PrintDevice> OpenDefaultPrinter() override {
        if (printerFile.empty()) return nullptr;
        auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(printerFile));
        device->SetPrintDialog(dialog);
        return device;
    }
};

TEST_F(QtPrintTest, the_print_dialog_can_cancel_or_choose_another_printer) {
    CheckRun run;
    MessageStore messages;
    WindowEnvironment env;
    env.printerFile = Path("standard.pdf").string();
    const std::string chosen = Path("gewaehlt.pdf").string();
    int asked = 0;
    bool accept = false;
    env.dialog = [&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(QString::fromStdString(chosen));
        printer.setPageOrientation(QPageLayout::Landscape);
        return accept;
    };
    const DeviceOpener open = [&] { return env.OpenDefaultPrinter(); };
    EXPECT_EQ(PrintPositionStatement({run, messages, false, nullptr}, open, true), ReportOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(env.printerFile));
    EXPECT_FALSE(fs::exists(chosen));

    accept = true;
    EXPECT_EQ(PrintPositionStatement({run, messages, false, nullptr}, open, true), ReportOutcome::Printed);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(env.printerFile));
    ASSERT_TRUE(fs::exists(chosen));
    EXPECT_NE(ReadFile(chosen).find("/MediaBox [0 0 842"), std::string::npos) << "landscape as chosen";
    EXPECT_THAT(boxes.shown, IsEmpty());
}

// Runs `ask` while a timer answers the question box with the button of that text.
template <typename Ask>
std::string AnswerFolderQuestion(const QString& button, QString* text, Ask ask) {
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) b->click();
    });
    return ask();
}

TEST_F(QtPrintTest, without_printer_the_window_saves_all_reports_of_the_action_in_the_folder_it_remembers) {
    CheckRun run;
    MessageStore messages;
    run.m_bWarnungen = true;
    messages.Append("00001 00001 W14 eine Meldung");
    const std::string folder = Path("pdf").string();
    UserSettings()->setValue(QStringLiteral("Drucken/PdfOrdner"), QString::fromStdString(folder));
    WindowEnvironment env;
    boxes.answers = {MsgAnswer::Ok, MsgAnswer::Ok};
    QString question;
    AnswerFolderQuestion(QStringLiteral("Speichern"), &question, [&] {
        PrintReports({run, messages, false, nullptr}, false, env);
        return std::string();
    });
    EXPECT_EQ(question.toStdString(),
              "Es ist kein Drucker eingerichtet.\n\nDie Berichte stattdessen als PDF-Dateien in diesem Ordner "
              "speichern?\n" +
                  folder);
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"Disk.Abr.-Fehler.pdf", "Disk.Abr.-Kontrollliste.pdf",
                                                         "Disk.Abr.-Pos.Aufstellung.pdf"}));
    EXPECT_EQ(PdfPages(fs::path(folder) / "Disk.Abr.-Fehler.pdf"), 1);

    // Declined, nothing is saved and the folder stays remembered.
    QString again;
    EXPECT_EQ(AnswerFolderQuestion(QStringLiteral("Abbrechen"), &again, [&] { return env.AskPdfFolder(nullptr); }), "");
    EXPECT_EQ(again, question);
    EXPECT_EQ(UserSettings()->value(QStringLiteral("Drucken/PdfOrdner")).toString().toStdString(), folder);
}

TEST_F(QtPrintTest, the_progress_display_lets_the_user_cancel) {
    QWidget window;
    window.show();
    QtPrintEnvironment env;
    EXPECT_EQ(env.ShowProgress("Disk.Abr.-Fehler", nullptr), nullptr);  // no window, no display
    const std::unique_ptr<ReportProgress> progress = env.ShowProgress("Disk.Abr.-Fehler", &window);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->Step(0, 1000));
    auto* dialog = window.findChild<QProgressDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText().toStdString(), "Bericht „Disk.Abr.-Fehler“ wird erstellt …");
    dialog->cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the display is asked a few times a second
    EXPECT_FALSE(progress->Step(500, 1000));
}

// ---- rkcheck --reports

struct Result {
    int status = -1;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& errFile) {
    std::string cmd = Quote(program);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " >/dev/null 2>" + Quote(errFile.string());
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFile(errFile)};
}

TEST_F(QtPrintTest, rkcheck_writes_the_reports_the_automatic_mode_prints) {
    const fs::path fixture = Path("fehlerhaft.txt");
    ASSERT_EQ(RunProgram(PRINT_E2E_DRIVER, {"write-fixture", fixture.string()}, Path("driver.err")).status, 0);
    records::File cleanFile;
    cleanFile.Add(records::Doctor{}).AddSummary();
    const test::TempFile clean(cleanFile.Text());

    struct Case {
        const char* name;
        std::string file;
        int status;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"a file with errors: all three",
         fixture.string(),
         2,
         {"Disk.Abr.-Fehler.pdf", "Disk.Abr.-Kontrollliste.pdf", "Disk.Abr.-Pos.Aufstellung.pdf"}},
        {"a clean file: no error protocol",
         clean.Path(),
         0,
         {"Disk.Abr.-Kontrollliste.pdf", "Disk.Abr.-Pos.Aufstellung.pdf"}},
        {"a file that cannot be opened: nothing", Path("fehlt.txt").string(), 3, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = Path("berichte" + std::to_string(++n)) / "neu";  // made when missing
        const Result r = RunProgram(
            RKCHECK_PATH,
            {"--hv", "123456", "--quarter", "201103", "--name", "MUSTERMANN", "--reports", out.string(), c.file},
            Path("rkcheck.err"));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(Listing(out), c.written);
        for (const auto& f : c.written) EXPECT_GE(PdfPages(out / f), 1) << f;
        if (c.status != 3) {
            EXPECT_EQ(r.err, "");
        }
    }
}

TEST_F(QtPrintTest, rkcheck_says_when_the_reports_cannot_be_written) {
    const fs::path blocker = Path("datei");
    std::ofstream(blocker) << "x";
    const Result r = RunProgram(RKCHECK_PATH,
                                {"--hv", "123456", "--quarter", "201103", "--reports", (blocker / "sub").string(),
                                 std::string(RK_EXAMPLES_DIR) + "/abrechnung_2011_3.txt"},
                                Path("rkcheck.err"));
    EXPECT_EQ(r.status, 74);
    EXPECT_THAT(r.err, testing::HasSubstr("Fehler beim Anlegen des Verzeichnisses"));
    EXPECT_THAT(r.err, testing::HasSubstr("Fehler beim Schreiben der Berichte"));
}

}  // namespace
}  // namespace rk
