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

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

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

// Creates one QApplication for the whole test binary before any test and destroys it after the
// last; the platform is set to offscreen only when nothing was chosen from outside.
class QtEnvironment : public testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // The window's remembered choices go to a folder of the test, not to the user's.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(m_config.Dir()));
        // QApplication keeps references to argc and argv, which must stay valid for the whole life
        // of the application object; static storage guarantees that.
        static int argc = 1;
        static char name[] = "test_print_qt";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // Created with empty content; only its folder is used, as the configuration home.
    test::TempFile m_config{""};
    std::unique_ptr<QApplication> m_app;
};
// Registered during static initialisation, so it is in place before main runs the tests;
// googletest owns the environment object from here on.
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
    // Every page object carries "/Type /Page", but so does the page tree with "/Type /Pages";
    // comparing twelve characters skips the tree. Searching again from at + 1 moves past the
    // current hit. A file with two pages and one tree counts 2.
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    return pages;
}

// The names are sorted and the result is empty when the folder does not exist, so tests can
// compare with an empty list to mean that nothing was written.
std::vector<std::string> Listing(const fs::path& dir) {
    std::vector<std::string> names;
    if (fs::exists(dir))
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test has a folder of its own and a box recorder; most tests end by checking that no message
// box was shown.
struct QtPrintTest : testing::Test {
    test::TempFile dir{""};
    test::MessageBoxRecorder boxes;
    fs::path Path(const std::string& name) const { return fs::path(dir.Dir()) / name; }
};

// An empty face name leaves the choice of face to the device; a fixed-pitch face keeps the
// character grid exact, and 1200 is the resolution reported in pixels per inch.
TEST_F(QtPrintTest, without_a_face_name_the_grid_uses_a_fixed_pitch_face_at_printer_resolution) {
    auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(Path("x.pdf").string()));
    const std::string face = device->CurrentFaceName();
    EXPECT_TRUE(QFontInfo(QFont(QString::fromStdString(face))).fixedPitch()) << face;
    EXPECT_EQ(device->LogPixelsY(), 1200);

    // The trailing numbers are those of kListMargins here and of kErrorProtocolMargins for the
    // landscape printer below.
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
    // Turning A4 on its side widens the grid by more than 30 columns and leaves fewer lines.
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
    // Three pages for 100 messages means between 34 and 49 messages fit on a page, since
    // ceil(100/34) and ceil(100/49) are both 3.
    EXPECT_EQ(PrintErrorProtocol({run, messages, false, nullptr}, open, false), ReportOutcome::Printed);
    EXPECT_EQ(ReadFile(file).substr(0, 5), "%PDF-");
    // Landscape A4 holds some 35 messages a page.
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_THAT(boxes.shown, IsEmpty());
}

// Aborting after StartPage must leave no file at all; below, a path inside a folder that does not
// exist fails in StartPrintDoc with two boxes, first the file's own reason and then the general
// start error.
TEST_F(QtPrintTest, an_aborted_job_leaves_no_file_and_an_unwritable_one_is_reported) {
    const fs::path file = Path("halb.pdf");
    auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(file.string()));
    ASSERT_EQ(device->StartDoc("Doc"), 1);
    ASSERT_EQ(device->StartPage(), 1);
    EXPECT_EQ(device->AbortDoc(), 1);
    EXPECT_FALSE(fs::exists(file));

    const fs::path missing = Path("fehlt") / "x.pdf";
    CWinprint printer(QtPrintDevice::ForPdfFile(QString::fromStdString(missing.string())), kOrientPortrait, "", 10, 4,
                      5, 3, 3);
    EXPECT_FALSE(printer.StartPrintDoc("Doc"));
    EXPECT_THAT(boxes.shown,
                ElementsAre("Datei " + missing.string() + " kann nicht geschrieben werden: Verzeichnis nicht gefunden",
                            "Fehler beim Starten des Dokuments"));
}

// The window's environment with the printer and the print dialog of a test.
class WindowEnvironment : public QtPrintEnvironment {
public:
    // An empty printerFile stands for a machine without a default printer; otherwise the default
    // printer is a PDF device on that file.
    std::string printerFile;  // empty: no printer
    QtPrintDevice::PrintDialog dialog;
    bool HasDefaultPrinter() override { return !printerFile.empty(); }
    std::unique_ptr<PrintDevice> OpenDefaultPrinter() override {
        if (printerFile.empty()) return nullptr;
        auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(printerFile));
        // The injected dialog replaces the real print dialog, so the test answers it and can
        // change the QPrinter the way a user would.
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
    // The callback points the printer at another file and turns it to landscape before answering,
    // so the result shows whether the device used what the dialog chose.
    env.dialog = [&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(QString::fromStdString(chosen));
        printer.setPageOrientation(QPageLayout::Landscape);
        return accept;
    };
    const DeviceOpener open = [&] { return env.OpenDefaultPrinter(); };
    // A declined dialog gives Cancelled, and neither the default file nor the chosen one is
    // created.
    EXPECT_EQ(PrintPositionStatement({run, messages, false, nullptr}, open, true), ReportOutcome::Cancelled);
    EXPECT_FALSE(fs::exists(env.printerFile));
    EXPECT_FALSE(fs::exists(chosen));

    accept = true;
    EXPECT_EQ(PrintPositionStatement({run, messages, false, nullptr}, open, true), ReportOutcome::Printed);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(env.printerFile));
    ASSERT_TRUE(fs::exists(chosen));
    // An A4 page measures 595 by 842 points, so a MediaBox that starts with a width of 842 means
    // landscape.
    EXPECT_NE(ReadFile(chosen).find("/MediaBox [0 0 842"), std::string::npos) << "landscape as chosen";
    EXPECT_THAT(boxes.shown, IsEmpty());
}

// Runs `ask` while a timer answers the question box with the button of that text.
template <typename Ask>
std::string AnswerFolderQuestion(const QString& button, QString* text, Ask ask) {
    // A zero-delay timer fires only once an event loop runs, which here is the loop of the modal
    // box that ask() opens; the box is then the active modal widget, and its text is saved before
    // the button of that caption is clicked.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        *text = box->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) b->click();
    });
    return ask();
}

// The folder under "Drucken/PdfOrdner" does not exist yet; the window offers it in its question
// and, once it is answered with "Speichern", the save creates it and fills it with all three
// reports.
TEST_F(QtPrintTest, without_printer_the_window_saves_all_reports_of_the_action_in_the_folder_it_remembers) {
    CheckRun run;
    MessageStore messages;
    run.m_bWarnungen = true;
    messages.Append("00001 00001 W14 eine Meldung");
    const std::string folder = Path("pdf").string();
    UserSettings()->setValue(QStringLiteral("Drucken/PdfOrdner"), QString::fromStdString(folder));
    WindowEnvironment env;
    // These two answers go to the report questions through the recorder; the folder question is a
    // real QMessageBox and is answered by the timer.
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
    // One message fits on a single page.
    EXPECT_EQ(PdfPages(fs::path(folder) / "Disk.Abr.-Fehler.pdf"), 1);

    // Declined, nothing is saved and the folder stays remembered.
    QString again;
    // Declining returns an empty string, shows the same question again and leaves the remembered
    // folder as it was.
    EXPECT_EQ(AnswerFolderQuestion(QStringLiteral("Abbrechen"), &again, [&] { return env.AskPdfFolder(nullptr); }), "");
    EXPECT_EQ(again, question);
    EXPECT_EQ(UserSettings()->value(QStringLiteral("Drucken/PdfOrdner")).toString().toStdString(), folder);
}

TEST_F(QtPrintTest, the_progress_display_lets_the_user_cancel) {
    QWidget window;
    window.show();
    QtPrintEnvironment env;
    // Without a window there is no display and nullptr comes back, so callers must handle a
    // missing progress object.
    EXPECT_EQ(env.ShowProgress("Disk.Abr.-Fehler", nullptr), nullptr);  // no window, no display
    const std::unique_ptr<ReportProgress> progress = env.ShowProgress("Disk.Abr.-Fehler", &window);
    ASSERT_NE(progress, nullptr);
    // Step returns true while the user has not cancelled; after dialog->cancel() the half-way step
    // returns false.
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
    // Status stays -1 when the program did not exit normally; err holds everything it wrote to
    // stderr.
    int status = -1;
    std::string err;
};

// Wraps the string in single quotes for the shell; each quote inside becomes '\'' (close, escaped
// quote, reopen), so O'Neil turns into 'O'\''Neil'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Result RunProgram(const std::string& program, const std::vector<std::string>& args, const fs::path& errFile) {
    std::string cmd = Quote(program);
    for (const auto& a : args) cmd += " " + Quote(a);
    // Standard output is thrown away and stderr goes to errFile, which is read back once
    // std::system has waited for the program.
    cmd += " >/dev/null 2>" + Quote(errFile.string());
    const int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, ReadFile(errFile)};
}

TEST_F(QtPrintTest, rkcheck_writes_the_reports_the_automatic_mode_prints) {
    const fs::path fixture = Path("fehlerhaft.txt");
    // The fixture comes from the driver program, so its content is built in one place for both
    // tests that use it; the clean file holds only a doctor record and the summary.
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
    // The exit status tells the outcome: 2 for a file with findings, 0 for a clean one, 3 for a
    // file that cannot be opened, and the reports follow it.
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
        // Each case gets a fresh folder two levels deep, so the listings never mix and --reports
        // has to create the parent as well.
        const fs::path out = Path("berichte" + std::to_string(++n)) / "neu";  // made when missing
        const Result r = RunProgram(
            RKCHECK_PATH,
            {"--hv", "123456", "--quarter", "201103", "--name", "MUSTERMANN", "--reports", out.string(), c.file},
            Path("rkcheck.err"));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(Listing(out), c.written);
        for (const auto& f : c.written) EXPECT_GE(PdfPages(out / f), 1) << f;
        // For a file that cannot be opened stderr is not checked; the other cases must print
        // nothing on it.
        if (c.status != 3) {
            EXPECT_EQ(r.err, "");
        }
    }
}

// Several files: each file's reports go into a folder of its own, named after the file; two files
// of one name would share one, which is refused before any check.
TEST_F(QtPrintTest, rkcheck_gives_each_file_of_a_batch_a_report_folder) {
    // The file in the subfolder goes to a report folder named only after its file name, so out
    // holds "ohne_summe.txt" beside "sauber.txt"; a file without a summary draws errors and makes
    // the status 2 for the batch.
    const fs::path in = Path("eingang");
    fs::create_directories(in / "sub");
    records::File cleanFile;
    cleanFile.Add(records::Doctor{}).AddSummary();
    std::ofstream(in / "sauber.txt") << cleanFile.Text();
    std::ofstream(in / "sub" / "ohne_summe.txt") << records::File().Add(records::Doctor{}).Text();
    const fs::path out = Path("berichte");
    const Result r =
        RunProgram(RKCHECK_PATH, {"--hv", "123456", "--quarter", "201103", "--reports", out.string(), in.string()},
                   Path("rkcheck.err"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"ohne_summe.txt", "sauber.txt"}));
    EXPECT_EQ(Listing(out / "sauber.txt"),
              (std::vector<std::string>{"Disk.Abr.-Kontrollliste.pdf", "Disk.Abr.-Pos.Aufstellung.pdf"}));
    EXPECT_EQ(Listing(out / "ohne_summe.txt"),
              (std::vector<std::string>{"Disk.Abr.-Fehler.pdf", "Disk.Abr.-Kontrollliste.pdf",
                                        "Disk.Abr.-Pos.Aufstellung.pdf"}));

    // A second sauber.txt in the subfolder would share a report folder with the first, so the run
    // stops with 64 and creates no output folder at all.
    std::ofstream(in / "sub" / "sauber.txt") << cleanFile.Text();
    const Result same = RunProgram(
        RKCHECK_PATH, {"--hv", "123456", "--quarter", "201103", "--reports", Path("zwei").string(), in.string()},
        Path("rkcheck.err"));
    EXPECT_EQ(same.status, 64);
    EXPECT_EQ(same.err, "--reports: mehrere Dateien heißen sauber.txt, ihre Berichte kämen in denselben Ordner\n");
    EXPECT_FALSE(fs::exists(Path("zwei")));
}

TEST_F(QtPrintTest, rkcheck_says_when_the_reports_cannot_be_written) {
    const fs::path blocker = Path("datei");
    // A plain file where a folder is needed makes creating the reports folder fail, which gives 74
    // and both messages.
    std::ofstream(blocker) << "x";
    const Result r = RunProgram(RKCHECK_PATH,
                                {"--hv", "123456", "--quarter", "201103", "--reports", (blocker / "sub").string(),
                                 std::string(RK_EXAMPLES_DIR) + "/abrechnung_2011_3.txt"},
                                Path("rkcheck.err"));
    EXPECT_EQ(r.status, 74);
    EXPECT_THAT(r.err, testing::HasSubstr("Fehler beim Anlegen des Verzeichnisses"));
    EXPECT_THAT(r.err, testing::HasSubstr("Fehler beim Schreiben der Berichte"));
}

TEST_F(QtPrintTest, rkcheck_refuses_an_empty_reports_folder) {
    const std::string example = std::string(RK_EXAMPLES_DIR) + "/abrechnung_2011_3.txt";
    // The empty folder is refused with 64 for one file as well as for a batch of two.
    for (const std::vector<std::string>& files : {std::vector<std::string>{example}, {example, example}}) {
        std::vector<std::string> args = {"--hv", "123456", "--quarter", "201103", "--reports", ""};
        args.insert(args.end(), files.begin(), files.end());
        const Result r = RunProgram(RKCHECK_PATH, args, Path("rkcheck.err"));
        EXPECT_EQ(r.status, 64) << files.size();
        EXPECT_EQ(r.err, "Bitte zuerst Verzeichnis für --reports angeben!\n") << files.size();
    }
}

// ---- report files: whole or not at all

bool IsCompletePdf(const fs::path& path) {
    const std::string pdf = ReadFile(path);
    // The file must start with the PDF header and have "%%EOF" within its last 16 bytes; a file
    // shorter than 17 bytes is searched from its start.
    return pdf.starts_with("%PDF-") && pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0) != std::string::npos;
}

// Every file of the folder is a whole PDF under a report's name: no temporary file, no torn one.
void ExpectOnlyCompleteReports(const fs::path& dir) {
    for (const std::string& name : Listing(dir)) {
        // Any other name, such as a temporary file left behind, fails the test.
        EXPECT_TRUE(name == "Disk.Abr.-Fehler.pdf" || name == "Disk.Abr.-Kontrollliste.pdf" ||
                    name == "Disk.Abr.-Pos.Aufstellung.pdf")
            << name;
        EXPECT_TRUE(IsCompletePdf(dir / name)) << name;
    }
}

TEST_F(QtPrintTest, a_pdf_file_is_replaced_only_when_its_document_is_complete) {
    const fs::path file = Path("bericht.pdf");
    // The old content has to survive the writing of the page: "alt" is still there after TextOut
    // and is replaced only when EndDoc completes.
    std::ofstream(file) << "alt";
    {
        auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(file.string()));
        ASSERT_EQ(device->StartDoc("Doc"), 1);
        ASSERT_EQ(device->StartPage(), 1);
        EXPECT_TRUE(device->TextOut({0, 0, TextAlign::Left, "Text", 0, 0}));
        EXPECT_EQ(ReadFile(file), "alt");
        EXPECT_EQ(device->EndPage(), 1);
        EXPECT_EQ(device->EndDoc(), 1);
    }
    EXPECT_TRUE(IsCompletePdf(file));
    const std::string written = ReadFile(file);
    {
        auto device = QtPrintDevice::ForPdfFile(QString::fromStdString(file.string()));
        ASSERT_EQ(device->StartDoc("Doc"), 1);
        ASSERT_EQ(device->StartPage(), 1);
        // Aborting a second document leaves the earlier complete file unchanged, and the listing
        // shows that no other file appeared beside the one already in the folder.
        EXPECT_EQ(device->AbortDoc(), 1);
    }
    EXPECT_EQ(ReadFile(file), written);
    EXPECT_EQ(Listing(dir.Dir()), (std::vector<std::string>{"abrechnung.txt", "bericht.pdf"}));
    EXPECT_THAT(boxes.shown, IsEmpty());
}

// Starts a program with every signal at its default and stderr into `errFile`. A file size
// limit (bytes, 0: none) makes writes beyond it fail as on a full disk.
pid_t Start(const std::string& program, const std::vector<std::string>& args, const fs::path& errFile,
            rlim_t fileSizeLimit = 0) {
    // fork and execv instead of std::system give the test the program's pid to signal, with no
    // shell in between.
    std::vector<std::string> strings{program};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err = errFile.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Ignored signals and the blocked set stay in force across execv, so the child resets
        // them; otherwise the test's own settings would decide how the program reacts to its
        // signals.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (fileSizeLimit > 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int out = ::open("/dev/null", O_WRONLY);
        const int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 means the output files could not be opened and 127 that execv failed, so either
        // shows up in the status.
        if (out < 0 || fd < 0) ::_exit(126);
        ::dup2(out, 1);
        ::dup2(fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or 256 + the signal that ended the program.
int Wait(pid_t pid) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    // For example, a program that exits with 143 gives 143, while one that is ended by SIGTERM
    // (15) gives 271.
    return WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
}

std::vector<std::string> ReportArgs(const fs::path& out, const std::string& file) {
    return {"--hv", "123456", "--quarter", "201103", "--reports", out.string(), file};
}

// rkcheck onto a folder where no report fits: exit 74 with the reason, and nothing but whole
// reports left behind.
void ExpectFullDiskRun(const fs::path& out, rlim_t fileSizeLimit, const std::string& reason) {
    // The error protocol is the first report written, so its file name appears in the reason; the
    // caller passes the reason text that matches its way of filling the disk.
    const fs::path errFile = out.parent_path() / "rkcheck.err";
    const int status =
        Wait(Start(RKCHECK_PATH, ReportArgs(out, std::string(RK_EXAMPLES_DIR) + "/abrechnung_2011_3.txt"), errFile,
                   fileSizeLimit));
    const std::string err = ReadFile(errFile);
    EXPECT_EQ(status, 74) << err;
    EXPECT_THAT(err, testing::HasSubstr("Datei " + (out / "Disk.Abr.-Fehler.pdf").string() +
                                        " kann nicht geschrieben werden: " + reason));
    EXPECT_THAT(err, testing::HasSubstr("Fehler beim Schreiben der Berichte"));
    ExpectOnlyCompleteReports(out);
}

TEST_F(QtPrintTest, rkcheck_beyond_the_file_size_limit_exits_74_and_leaves_no_partial_report) {
    const fs::path out = Path("berichte");
    fs::create_directory(out);
    // A 4096-byte limit makes the write fail with "Datei zu groß".
    ExpectFullDiskRun(out, 4096, "Datei zu groß");
}

TEST_F(QtPrintTest, rkcheck_on_a_full_disk_exits_74_and_leaves_no_partial_report) {
    const fs::path out = Path("voll");
    fs::create_directory(out);
    // A 16 KB tmpfs fills up at once; mounting needs root, so the test is skipped without it.
    if (::mount("tmpfs", out.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "no 16 KB file system to fill: mounting needs root (" << std::strerror(errno) << ")";
    struct Unmount {
        fs::path dir;
        // Detaching at scope end unmounts even when an expectation fails.
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{out};
    ExpectFullDiskRun(out, 0, "kein Speicherplatz mehr auf dem Datenträger");
}

TEST_F(QtPrintTest, a_run_that_writes_no_error_protocol_removes_the_one_of_an_earlier_run) {
    const fs::path out = Path("berichte");
    const fs::path faulty = Path("fehlerhaft.txt");
    ASSERT_EQ(RunProgram(PRINT_E2E_DRIVER, {"write-fixture", faulty.string()}, Path("driver.err")).status, 0);
    records::File cleanFile;
    cleanFile.Add(records::Doctor{}).AddSummary();
    const test::TempFile clean(cleanFile.Text());
    const std::vector<std::string> all = {"Disk.Abr.-Fehler.pdf", "Disk.Abr.-Kontrollliste.pdf",
                                          "Disk.Abr.-Pos.Aufstellung.pdf"};

    struct Step {
        const char* name;
        std::string file;
        int status;
        std::vector<std::string> left;
    };
    // The steps share one output folder and run in this order: a clean file removes the error
    // protocol of the run before it, and a file that cannot be read removes every report.
    const Step steps[] = {
        {"a faulty file", faulty.string(), 2, all},
        {"then a clean one: its lists only", clean.Path(), 0, {all[1], all[2]}},
        {"a faulty one again", faulty.string(), 2, all},
        {"then one that cannot be read: no report of an earlier run", Path("fehlt.txt").string(), 3, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(RunProgram(RKCHECK_PATH, ReportArgs(out, s.file), Path("rkcheck.err")).status, s.status);
        EXPECT_EQ(Listing(out), s.left);
    }
}

TEST_F(QtPrintTest, a_report_name_that_is_a_link_is_replaced_not_followed) {
    const fs::path out = Path("berichte");
    fs::create_directory(out);
    const fs::path victim = Path("wertvoll.txt");
    std::ofstream(victim) << "bleibt";
    // Both report names start out as links, one to a file that must keep its content and one to a
    // target that does not exist and must not be created.
    fs::create_symlink(victim, out / "Disk.Abr.-Kontrollliste.pdf");
    fs::create_symlink(Path("neu.txt"), out / "Disk.Abr.-Pos.Aufstellung.pdf");  // dangling
    records::File cleanFile;
    cleanFile.Add(records::Doctor{}).AddSummary();
    const test::TempFile clean(cleanFile.Text());

    EXPECT_EQ(RunProgram(RKCHECK_PATH, ReportArgs(out, clean.Path()), Path("rkcheck.err")).status, 0);
    EXPECT_EQ(ReadFile(victim), "bleibt");
    EXPECT_FALSE(fs::exists(Path("neu.txt")));
    for (const char* name : {"Disk.Abr.-Kontrollliste.pdf", "Disk.Abr.-Pos.Aufstellung.pdf"}) {
        // Afterwards each name is a regular file holding a complete PDF.
        EXPECT_FALSE(fs::is_symlink(out / name)) << name;
        EXPECT_TRUE(IsCompletePdf(out / name)) << name;
    }
}

TEST_F(QtPrintTest, an_interrupted_report_run_leaves_no_torn_file) {
    // Tens of thousands of messages: the error protocol takes a while to write.
    records::File big;
    big.Add(records::Doctor{});
    // 40000 records after the doctor record give the error protocol a long run, so the signal
    // reaches the program while a report is being written.
    for (int nr = 1; nr <= 40000; ++nr) big.AddLine(records::Head(big.KeyText(), nr, "07"));
    const fs::path billing = Path("gross.txt");
    std::ofstream(billing, std::ios::binary) << big.Text();

    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const fs::path out = Path("berichte" + std::to_string(signal));
        fs::create_directory(out);
        const pid_t pid = Start(RKCHECK_PATH, ReportArgs(out, billing.string()), Path("rkcheck.err"));
        // As soon as the first report is being written.
        for (int i = 0; i < 6000 && Listing(out).empty(); ++i) ::usleep(5000);
        ASSERT_FALSE(Listing(out).empty());
        ::kill(pid, signal);
        // 128 + signal as a normal exit status, not 256 + signal, means the program handled the
        // signal and ended itself instead of being killed by it.
        EXPECT_EQ(Wait(pid), 128 + signal);
        ExpectOnlyCompleteReports(out);
    }
}

}  // namespace
}  // namespace rk
