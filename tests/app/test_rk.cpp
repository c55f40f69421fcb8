// rk as another program starts it: nine arguments, automatic mode, no display. The result is the
// word in the error file; the program's messages go to stderr.

#include "app/command_line.h"
#include "app/pruef_app.h"
#include "tests/app/app_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

// StartRk walks this array of "NAME=value" strings, which ends with a null pointer, to copy the
// test's own environment into the child's.
extern char** environ;

namespace rk {
namespace {

using test::ReadFile;
using test::WorkDir;
using testing::HasSubstr;

// What one run of rk left behind: status stays -1 until WaitRk fills it, and err holds everything
// rk wrote to stdout and stderr together.
struct Result {
    // An exit code from 0 to 255, or 256 plus the signal number when a signal ended the process;
    // the two ranges never overlap.
    int status = -1;
    std::string err;
};

// Starts rk in `dir` without a display (or with `display`, which names one), with stdout and
// stderr into the file `.stderr` there and every signal at its default.
pid_t StartRk(const std::vector<std::string>& args, const WorkDir& dir, const std::string& display = {}) {
    // Copies the inherited environment but drops every variable that names an X or Wayland
    // display, a Qt platform or a printer, so rk finds no display unless `display` puts one back.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("QT_QPA_PLATFORM=") ||
            v.starts_with("PRINTER="))
            continue;
        env.emplace_back(v);
    }
    // This is added after the filter, so exactly one PRINTER entry reaches the child.
    env.emplace_back("PRINTER=rk-test-ohne-drucker");  // the automatic mode prints: to nowhere here
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    // execve wants null-terminated arrays of char pointers; these point into `env` and
    // `argStrings`, so both vectors must stay alive until the execve call.
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // argv[0] is RK_PATH, which execve also runs as the program; the test's arguments follow it.
    std::vector<std::string> argStrings{RK_PATH};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string errPath = dir.File(".stderr");
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A disposition set to ignore and a blocked signal mask both survive execve, so the child
        // resets them; otherwise the signal test could not end rk with SIGTERM or SIGINT.
        for (int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A single file takes both stdout and stderr, in the order they are written; O_TRUNC
        // empties what an earlier run in the same folder left there.
        const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 126 means the capture file or the work folder failed; 127 means execve
        // returned, so rk could not start. Either one shows up in Result.status instead of rk's
        // own code.
        if (fd < 0 || ::chdir(dir.Path().c_str()) != 0) ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent does not wait here; every pid must go to WaitRk, which reaps the child and reads
    // its output.
    return pid;
}

// Waits for rk: its exit status (256 + the signal when a signal ended it) and what it said.
Result WaitRk(pid_t pid, const WorkDir& dir) {
    Result r;
    int st = 0;
    ::waitpid(pid, &st, 0);
    // For example, exit(3) gives 3 and death by SIGTERM (15) gives 271, so a test can tell a
    // killed process from one that chose its exit code.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 256 + WTERMSIG(st);
    r.err = ReadFile(dir.File(".stderr"));
    // Removing the capture leaves the work folder with only the test's files, which the signal
    // test lists name by name.
    std::filesystem::remove(dir.File(".stderr"));
    return r;
}

// Starts rk and waits for it in one step, for tests that do nothing while it runs.
Result Rk(const std::vector<std::string>& args, const WorkDir& dir, const std::string& display = {}) {
    return WaitRk(StartRk(args, dir, display), dir);
}

// The nine arguments in the order rk reads them: index 5 is the billing file, index 7 the error
// file that receives the result word, and index 8 the mode, where "1" means automatic. Tests
// change single entries by index.
std::vector<std::string> Nine(const WorkDir& dir, const std::string& datei, const char* quartal,
                              const char* automatic) {
    return {std::string(records::kHvNr), quartal,  "AM", "V1", "Graßendorf", datei, "Dr. Müller",
            dir.File("fehler.txt"),      automatic};
}

TEST(rk, automatic_mode_writes_the_result_word_without_a_display) {
    struct Case {
        const char* name;
        std::string content;  // empty: the billing file does not exist
        const char* word;
    };
    const Case cases[] = {
        {"clean file", records::CleanFile().Text(), "OK"},
        {"warnings only", test::WarningFile().Text(), "W"},
        {"an error", test::ErrorFile().Text(), "F"},
        {"file missing", "", "F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkDir dir;
        // The blank in the name checks that the path reaches rk as one argument.
        const std::string datei = dir.File("abrechnung 3.txt");  // a blank in the path
        if (!c.content.empty()) test::WriteFile(datei, c.content);
        // The error file starts out holding "stale", so the expected word proves that rk overwrote
        // it.
        test::WriteFile(dir.File("fehler.txt"), "stale");
        const Result r = Rk(Nine(dir, datei, "201103", "1"), dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadFile(dir.File("fehler.txt")), c.word);
        EXPECT_FALSE(std::filesystem::exists(dir.File(kParFile)));
        // A missing billing file still ends with status 0 and the word F; only stderr names the
        // file that could not be opened.
        if (c.content.empty()) {
            EXPECT_THAT(r.err, HasSubstr("Fehler beim Öffnen von " + datei));
        }
    }
}

TEST(rk, incomplete_inputs_in_automatic_mode_end_the_program_with_f) {
    WorkDir dir;
    test::WriteFile(dir.File("a.txt"), records::CleanFile().Text());
    // The quarter 201105 ends in 05, which is not a valid quarter: rk reports it on stderr, still
    // exits 0 and writes F.
    const Result r = Rk(Nine(dir, dir.File("a.txt"), "201105", "1"), dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr("Quartal muss mit 01, 02, 03 oder 04 enden!"));
    EXPECT_EQ(ReadFile(dir.File("fehler.txt")), "F");
}

TEST(rk, a_wrong_number_of_arguments_prints_the_usage) {
    WorkDir dir;
    const Result three = Rk({"123456", "201103", "AM"}, dir);
    EXPECT_EQ(three.status, 0);
    EXPECT_THAT(three.err, HasSubstr(std::string(kUsage)));

    // With ten arguments rk still writes F to the error file named at index 7, even though it
    // checks nothing.
    std::vector<std::string> ten = Nine(dir, dir.File("a.txt"), "201103", "1");
    ten.push_back("1");
    const Result r = Rk(ten, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.err, HasSubstr(std::string(kUsage)));
    EXPECT_EQ(ReadFile(dir.File("fehler.txt")), "F");  // no check took place
}

TEST(rk, without_a_display_the_window_cannot_open) {
    WorkDir dir;
    const Result none = Rk({}, dir);
    EXPECT_EQ(none.status, CPruefApp::kExitOhneAnzeige);
    EXPECT_THAT(none.err, HasSubstr("rk braucht eine grafische Anzeige"));

    // A display that is named but cannot be reached counts as none.
    const Result unreachable = Rk({}, dir, ":987");
    EXPECT_EQ(unreachable.status, CPruefApp::kExitOhneAnzeige);
    EXPECT_THAT(unreachable.err, HasSubstr("rk braucht eine grafische Anzeige"));

    test::WriteFile(dir.File("a.txt"), records::CleanFile().Text());
    // Mode "0" asks for the window, so the run fails for lack of a display, but the error file
    // still receives F first.
    const Result nine = Rk(Nine(dir, dir.File("a.txt"), "201103", "0"), dir);
    EXPECT_EQ(nine.status, CPruefApp::kExitOhneAnzeige);
    EXPECT_EQ(ReadFile(dir.File("fehler.txt")), "F");
}

TEST(rk, an_error_file_that_cannot_be_written_fails_the_program) {
    WorkDir dir;
    test::WriteFile(dir.File("a.txt"), records::CleanFile().Text());
    std::vector<std::string> args = Nine(dir, dir.File("a.txt"), "201103", "1");
    // The folder "kein ordner" does not exist, so the error file cannot be created and rk ends
    // with kExitFehlerdatei.
    args[7] = dir.File("kein ordner/fehler.txt");
    const Result r = Rk(args, dir);
    EXPECT_EQ(r.status, CPruefApp::kExitFehlerdatei);
    EXPECT_THAT(r.err, HasSubstr("Fehlerdatei " + args[7] + " kann nicht geschrieben werden"));
}

TEST(rk, a_check_ended_by_a_signal_leaves_f_in_the_error_file) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        WorkDir dir;
        test::WriteFile(dir.File("fehler.txt"), "OK");  // from yesterday's run
        // The billing file comes through a pipe whose writer stops after the first record: the
        // check waits in the middle of the file.
        const std::string datei = dir.File("abrechnung.txt");
        // The billing file is a FIFO, so rk's reads block once the bytes written so far are used
        // up.
        ASSERT_EQ(::mkfifo(datei.c_str(), 0600), 0);
        // Opening a FIFO with O_RDWR does not block on Linux, and because this descriptor is also
        // a writer, rk waits for more data instead of seeing end of file.
        const int writer = ::open(datei.c_str(), O_RDWR);
        const std::string first = records::CleanFile().Lines()[0] + "\r\n";
        ASSERT_EQ(::write(writer, first.data(), first.size()), static_cast<ssize_t>(first.size()));

        const pid_t pid = StartRk(Nine(dir, datei, "201103", "1"), dir);
        // Polls for up to 2000 × 5 ms, which is 10 s, until the "OK" left from before has been
        // replaced by F, the word rk writes when a check begins.
        for (int i = 0; i < 2000 && ReadFile(dir.File("fehler.txt")) != "F"; ++i) ::usleep(5000);
        // The first record has been read: the check has begun.
        for (int i = 0; i < 2000; ++i) {
            // FIONREAD on the write end counts the bytes still unread in the pipe; zero means rk
            // has taken the whole first record and now waits inside the check.
            int unread = 0;
            if (::ioctl(writer, FIONREAD, &unread) == 0 && unread == 0) break;
            ::usleep(5000);
        }
        ::kill(pid, signal);
        const Result r = WaitRk(pid, dir);
        ::close(writer);
        // 128 plus the signal number is an ordinary exit code that rk sets itself, not a death by
        // signal, which WaitRk would report as 256 plus the signal.
        EXPECT_EQ(r.status, 128 + signal) << r.err;
        EXPECT_EQ(ReadFile(dir.File("fehler.txt")), "F");
        // Nothing but what was there before.
        std::vector<std::string> names;
        // Only the FIFO and the error file may remain: rk must leave no file behind, and WaitRk
        // has already removed .stderr.
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"abrechnung.txt", "fehler.txt"}));
    }
}

TEST(rk, refuses_an_error_file_that_is_the_billing_file) {
    WorkDir dir;
    const std::string datei = dir.File("abrechnung.txt");
    const std::string content = records::CleanFile().Text();
    test::WriteFile(datei, content);
    // ergebnis.txt is a symlink to the billing file, so the two paths differ as text but name the
    // same file.
    std::filesystem::create_symlink(datei, dir.File("ergebnis.txt"));
    std::vector<std::string> args = Nine(dir, datei, "201103", "1");
    args[7] = dir.File("ergebnis.txt");
    const Result r = Rk(args, dir);
    EXPECT_EQ(r.status, CPruefApp::kExitFehlerdatei);
    EXPECT_THAT(r.err, HasSubstr("Fehlerdatei " + args[7] + " ist die Abrechnungsdatei und wird nicht überschrieben!"));
    // The refusal must leave the billing file byte for byte unchanged.
    EXPECT_EQ(ReadFile(datei), content);
}

}  // namespace
}  // namespace rk
