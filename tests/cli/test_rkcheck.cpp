// rkcheck as another program sees it: arguments, output, exit status.

#include "platform/utf8.h"
#include "tests/support/check_fixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace rk {
namespace {

using records::Doctor;
using records::File;
using records::Insured;

// status holds the exit code, or -1 when the process did not end with exit (for example a signal).
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps the text in single quotes for a POSIX shell; an inner quote becomes '\'' (close, escaped
// quote, reopen), so "it's" turns into 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q(1, '\'');
    for (char c : s) {
        if (c == '\'')
            q.append("'\\''");
        else
            q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

std::string Command(const std::vector<std::string>& args) {
    // The program path is quoted too, so a build folder with spaces still runs.
    std::string cmd = Quote(RKCHECK_PATH);
    for (const auto& a : args) cmd += " " + Quote(a);
    return cmd;
}

// Runs a shell command line; its stdout and stderr are kept.
Result Shell(const std::string& command) {
    // popen gives only the standard output, so stderr goes to a temporary file read after the run.
    // The braces make the redirection cover the whole command line, pipelines and background jobs
    // included; a signal-ended process gives status -1.
    test::TempFile errFile("");
    const std::string cmd = "{ " + command + "; } 2>" + Quote(errFile.Path());
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 65536> buf{};
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile.Path());
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    return r;
}

/// Runs rkcheck; `redirect` sends its stdout elsewhere (e.g. ">/dev/full"), `env` sets variables
/// (e.g. "TMPDIR=/x").
Result Rkcheck(const std::vector<std::string>& args, const std::string& redirect = "", const std::string& env = "") {
    // Assignments placed before the command apply to that command only; the redirection goes after
    // it.
    return Shell(env + " " + Command(args) + " " + redirect);
}

// Builds the arguments every check needs: the valid HV number and quarter from records, then the
// extra options, with the path last.
std::vector<std::string> Std(std::vector<std::string> extra, const std::string& path) {
    std::vector<std::string> a = {"--hv", std::string(records::kHvNr), "--quarter", std::string(records::kQuartal)};
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back(path);
    return a;
}

// The five output formats; several tests repeat their checks for each of them.
const char* const kFormats[] = {"text", "json", "sarif", "gcc", "csv"};

// Exit 0 with no output for a clean file, 1 when there are only warnings, 2 when there are errors;
// an empty file lacks both its first and its last record type.
TEST(rkcheck, exit_status_follows_the_result) {
    {
        test::TempFile f(records::CleanFile().Text());
        const Result r = Rkcheck(Std({}, f.Path()));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
    }
    {
        File w = records::CleanFile();
        w.Lines()[0] = Doctor{.dvr = "ABC"}.Build("", 0);
        test::TempFile f(w.Text());
        const Result r = Rkcheck(Std({}, f.Path()));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ABC    \n");
    }
    {
        test::TempFile f("");
        const Result r = Rkcheck(Std({}, f.Path()));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out,
                  "00001 00000 F01 Satzart 00 (Arzt-Daten) fehlt oder nicht als erstes!\n"
                  "00001 00000 F40 Satzart 99 (Summen-Daten) fehlt!\n");
    }
}

TEST(rkcheck, file_that_cannot_be_read_is_told_with_the_reason) {
    test::TempFile locked(records::CleanFile().Text());
    // The descriptor stays open until the end of the test, holding the exclusive lock while
    // rkcheck runs.
    const int lock = ::open(locked.Path().c_str(), O_RDWR);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // as a program that writes it
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/x.txt", "Datei nicht gefunden"},
        {"/nonexistent/", "Datei nicht gefunden"},  // a folder is no such path: its files are checked
        {"/dev/null", "keine reguläre Datei"},
        {"/dev/zero", "keine reguläre Datei"},  // would be read for ever
        {locked.Path(), "von einem anderen Programm gesperrt"},
    };
    // Every case ends with exit 3, nothing on stdout and one stderr line naming the path and the
    // reason.
    for (const auto& [path, reason] : cases) {
        const Result r = Rkcheck(Std({}, path));
        EXPECT_EQ(r.status, 3) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_EQ(r.err, "Fehler beim Öffnen von " + path + ": " + reason + "\n") << path;
    }
    ::close(lock);
}

// Checks of one file run side by side: a check holds the file only for reading.
TEST(rkcheck, checks_a_file_that_another_check_reads) {
    test::TempFile f(records::CleanFile().Text());
    const int reading = ::open(f.Path().c_str(), O_RDONLY);
    // The test holds a shared lock; rkcheck must still open the file and end with 0.
    ASSERT_EQ(::flock(reading, LOCK_SH), 0);
    const Result r = Rkcheck(Std({}, f.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    ::close(reading);
}

// Pipes are read as streams, as other tools read them: standard input as "-", a FIFO whose
// writer comes after rkcheck has opened it, a file through standard input.
TEST(rkcheck, reads_standard_input_and_fifos) {
    // The three commands read through a pipe, a shell redirection and a FIFO. In the FIFO case the
    // writer starts 0.3 s later in the background, so rkcheck must wait in its open. The group's
    // stdout goes to /dev/null so that the background sleep does not keep popen's pipe open and
    // delay the end of output; timeout bounds cat if nobody reads the FIFO.
    File w = records::CleanFile();
    w.Lines()[0] = Doctor{.dvr = "ABC"}.Build("", 0);
    test::TempFile f(w.Text());
    const std::string fifo = f.Dir() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string expected = "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ABC    \n";
    const std::string commands[] = {
        "cat " + Quote(f.Path()) + " | " + Command(Std({}, "-")),
        Command(Std({}, "-")) + " < " + Quote(f.Path()),
        "{ sleep 0.3; timeout 60 cat " + Quote(f.Path()) + " > " + Quote(fifo) + "; } >/dev/null & " +
            Command(Std({}, fifo)),
    };
    for (const std::string& command : commands) {
        const Result r = Shell(command);
        EXPECT_EQ(r.status, 1) << command << r.err;
        EXPECT_EQ(r.out, expected) << command;
    }
}

// ---- rkcheck with descriptors of the test's own making

// Starts rkcheck with `in` and `out` as its standard input and output (-1: /dev/null) and its
// stderr into `errPath`; SIGPIPE stays ignored when the test ignores it.
pid_t Spawn(const std::vector<std::string>& args, int in, int out, const std::string& errPath) {
    std::vector<std::string> argv = {RKCHECK_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;  // made before the fork: the child only opens, duplicates and executes
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    // The child puts the given descriptors, or /dev/null, on 0 and 1 and the error file on 2; dup2
    // clears close-on-exec on the copies, so pipe ends made with O_CLOEXEC still reach rkcheck as
    // its standard streams. A signal that is ignored stays ignored across execv. If execv fails,
    // _exit(127) ends the child without running the parent's exit handlers, and Wait sees 127.
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in >= 0 ? in : null, STDIN_FILENO);
        ::dup2(out >= 0 ? out : null, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    // Gives the exit code, or -1 when the child ended by a signal.
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Everything that comes from `fd` until its writers are gone (a terminal says so with EIO).
std::string Drain(int fd) {
    std::string all;
    std::array<char, 65536> buf{};
    for (;;) {
        // An interrupted read is retried; end of file or any other error (EIO from a terminal
        // master once every slave is closed) returns what was gathered.
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n > 0)
            all.append(buf.data(), static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return all;
    }
}

std::string ReadText(const std::string& path) {
    // Binary mode keeps the bytes as written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What rkcheck writes onto a terminal (one without line-end translation).
std::string OnTerminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
    // The master is marked close-on-exec so rkcheck does not inherit it. cfmakeraw turns off
    // output processing, so "\n" reaches the master unchanged instead of as "\r\n".
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    test::TempFile err("");
    const pid_t pid = Spawn(args, -1, slave, err.Path());
    ::close(slave);
    const std::string out = Drain(master);
    Wait(pid);
    ::close(master);
    return out;
}

// A crafted billing file must not rewrite the user's terminal: control bytes are shown as text
// there, and passed on unchanged into a pipe or a file.
TEST(rkcheck, shows_control_bytes_visibly_on_a_terminal) {
    File w = records::CleanFile();
    // The length is given because the value holds a NUL: ESC "[2J", BEL, NUL and byte 0x9D, which
    // comes out as the UTF-8 pair C2 9D (U+009D). Piped, every byte passes unchanged; on the
    // terminal each control character is written as \xNN.
    w.Lines()[0] = Doctor{.dvr = std::string("\x1b[2J\a\0\x9d", 7)}.Build("", 0);
    test::TempFile f(w.Text());
    const std::string prefix = "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ";
    const std::string raw = prefix + std::string("\x1b[2J\a\0\xc2\x9d\n", 9);
    EXPECT_EQ(Rkcheck(Std({}, f.Path())).out, raw);
    EXPECT_EQ(OnTerminal(Std({}, f.Path())), prefix + "\\x1b[2J\\x07\\x00\\x9d\n");

    const std::string json = OnTerminal(Std({"--format", "json"}, f.Path()));
    // Every byte of the JSON shown on a terminal must be printable or a newline, and after a C2
    // lead byte only A0 or above may follow, so no C1 control (U+0080 to U+009F) reaches the
    // terminal raw.
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        EXPECT_TRUE((c >= 0x20 && c != 0x7f) || c == '\n') << i;
        if (c == 0xc2 && i + 1 < json.size()) {
            EXPECT_GE(static_cast<unsigned char>(json[i + 1]), 0xa0) << i;
        }
    }
    // Parsing the terminal JSON gives back the unescaped message, so escaping changes only how it
    // looks.
    EXPECT_EQ(nlohmann::json::parse(json)["messages"][0], raw.substr(0, raw.size() - 1));
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // scanned again.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Every format shows the control characters on a terminal: the text-like ones as \xNN (line
// ends stay), JSON and SARIF as \u00NN, so that their documents keep the same values.
TEST(rkcheck, every_format_shows_control_bytes_visibly_on_a_terminal) {
    File w = records::CleanFile();
    w.Lines()[0] = Doctor{.dvr = std::string("\x1b\a\0\x9d\x7f\tZ", 7)}.Build("", 0);
    test::TempFile f(w.Text());
    const std::string raw("\x1b\a\0\xc2\x9d\x7f\tZ", 8);  // as UTF-8
    const std::string visible = "\\x1b\\x07\\x00\\x9d\\x7f\\x09Z";
    const std::string jsonRaw = "\\u001b\\u0007\\u0000\xc2\x9d\x7f\\tZ";
    const std::string jsonVisible = "\\u001b\\u0007\\u0000\\u009d\\u007f\\tZ";
    for (const char* format : kFormats) {
        const bool json = std::string_view(format) == "json" || std::string_view(format) == "sarif";
        const Result piped = Rkcheck(Std({"--format", format}, f.Path()));
        ASSERT_EQ(piped.status, 1) << format << piped.err;
        EXPECT_THAT(piped.out, testing::HasSubstr(json ? jsonRaw : raw)) << format;
        const std::string shown = OnTerminal(Std({"--format", format}, f.Path()));
        // Terminal output must equal piped output with only that sequence replaced, and for JSON
        // and SARIF both documents must parse to the same value.
        EXPECT_EQ(shown, json ? ReplaceAll(piped.out, jsonRaw, jsonVisible) : ReplaceAll(piped.out, raw, visible))
            << format;
        if (json) {
            EXPECT_EQ(nlohmann::json::parse(shown), nlohmann::json::parse(piped.out)) << format;
        }
    }
}

// A reader that went away: with SIGPIPE ignored (as some callers start their children), rkcheck
// stops at the first write that fails instead of reading the rest of its input.
TEST(rkcheck, stops_reading_when_its_output_is_gone) {
    int input[2], output[2];
    // close-on-exec keeps the test's other pipe ends out of rkcheck, so closing the read end of
    // the output leaves no reader at all and every write by rkcheck fails with EPIPE.
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);  // rkcheck gets only the ends it is given
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);  // nobody reads
    // Ignoring SIGPIPE here is passed on to the child through fork and exec, and lets the test's
    // own writes fail with an error once rkcheck has gone.
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    test::TempFile err("");
    const pid_t pid = Spawn(Std({}, "-"), input[0], output[1], err.Path());
    ::close(input[0]);
    ::close(output[1]);
    const std::string lines = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "x\n";  // each draws messages
        return s;
    }();
    // 64 << 20 is 64 MiB; the feed stops at that cap or at the first failed write, and a total
    // below the cap shows rkcheck quit reading early.
    constexpr std::size_t kCap = 64 << 20;
    std::size_t written = 0;
    while (written < kCap) {
        const ssize_t n = ::write(input[1], lines.data(), lines.size());
        if (n < 0) break;  // rkcheck is gone
        written += static_cast<std::size_t>(n);
    }
    ::close(input[1]);
    // 74 is the status for a failed write; the old handler is restored only after the child has
    // ended.
    EXPECT_EQ(Wait(pid), 74);
    std::signal(SIGPIPE, oldHandler);
    EXPECT_LT(written, kCap);
    EXPECT_EQ(ReadText(err.Path()), "Fehler beim Schreiben der Ausgabe: der Empfänger hat die Ausgabe geschlossen\n");
}

// A file that another program cuts short while it is checked has not been checked whole, in
// every format that writes while it reads (JSON writes only at the end, when the file is read).
TEST(rkcheck, says_so_when_the_file_changes_while_it_is_read) {
    std::string content;
    // 200000 lines of 20 bytes make 4000000 bytes; a new file is written for each format, because
    // the previous one is truncated.
    for (int i = 0; i < 200000; ++i) content += "xxxxxxxxxxxxxxxxxxx\n";  // each line draws messages
    for (const char* format : {"text", "gcc", "csv", "sarif"}) {
        test::TempFile f(content);
        int output[2];
        ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
        test::TempFile err("");
        const pid_t pid = Spawn(Std({"--format", format}, f.Path()), -1, output[1], err.Path());
        ::close(output[1]);
        // The first byte comes with rkcheck's first buffer of messages, far larger than the pipe:
        // rkcheck waits in that write, long before the end of the file, while the file is cut.
        // The CSV and SARIF heads come before the check, on their own: read past them.
        const std::string_view fmt = format;
        // For text and gcc the head is empty, so the loop does not run; otherwise bytes are read
        // one at a time until the head ends, so no byte after it is taken.
        const std::string headEnd = fmt == "csv" ? "Meldung\r\n" : fmt == "sarif" ? "\"results\":[" : "";
        std::string head;
        char byte = 0;
        while (head.size() < headEnd.size() ||
               head.compare(head.size() - headEnd.size(), headEnd.size(), headEnd) != 0) {
            ASSERT_EQ(::read(output[0], &byte, 1), 1) << format << head;
            head += byte;
        }
        ASSERT_EQ(::read(output[0], &byte, 1), 1) << format;
        // The file is cut to 1000 bytes while rkcheck is held in its first large write, far before
        // the end, so its next reads find less than the file had.
        ASSERT_EQ(::truncate(f.Path().c_str(), 1000), 0);
        // Draining lets rkcheck finish its pending writes and exit; without it Wait would block on
        // a full pipe.
        Drain(output[0]);
        ::close(output[0]);
        EXPECT_EQ(Wait(pid), 3) << format;
        EXPECT_EQ(ReadText(err.Path()),
                  "Fehler beim Lesen von " + f.Path() + ": Datei wurde während der Prüfung verändert\n")
            << format;
    }
}

TEST(rkcheck, help_and_version_that_cannot_be_written_fail) {
    for (const char* option : {"--help", "--version"}) {
        // Writing to /dev/full fails with ENOSPC, so even help and version must report it and end
        // with 74.
        const Result r = Rkcheck({option}, ">/dev/full");
        EXPECT_EQ(r.status, 74) << option;
        EXPECT_EQ(r.err, "Fehler beim Schreiben der Ausgabe: kein Speicherplatz mehr auf dem Datenträger\n") << option;
    }
}

// Exit 64 with the same texts the dialog shows; a quarter needs six digits ending in 01 to 04, so
// 201110 fails on its ending, not on being numeric.
TEST(rkcheck, usage_errors_exit_64_with_the_dialog_messages) {
    test::TempFile f(records::CleanFile().Text());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--hv", "", "--quarter", "201103", f.Path()}, "Bitte zuerst HV-Nummer angeben!\n"},
        {{"--hv", "12345A", "--quarter", "201103", f.Path()}, "HV-Nummer muss numerisch sein!\n"},
        {{"--hv", "123456", "--quarter", "20113", f.Path()}, "Bitte zuerst Quartal in der Form JJJJQQ angeben!\n"},
        {{"--hv", "123456", "--quarter", "2011a3", f.Path()}, "Quartal muss numerisch sein!\n"},
        {{"--hv", "123456", "--quarter", "201105", f.Path()}, "Quartal muss mit 01, 02, 03 oder 04 enden!\n"},
        {{"--hv", "123456", "--quarter", "201110", f.Path()}, "Quartal muss mit 01, 02, 03 oder 04 enden!\n"},
        {{"--hv", "123456", "--quarter", "201103", ""}, "Bitte zuerst Dateiname angeben!\n"},
    };
    for (const auto& c : cases) {
        const Result r = Rkcheck(c.args);
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A call without quarter and file, or with an unknown format, is a usage error too, while
    // --help alone ends with 0.
    EXPECT_EQ(Rkcheck({"--hv", "1"}).status, 64);
    EXPECT_EQ(Rkcheck({"--hv", "1", "--quarter", "201101", "--format", "xml", f.Path()}).status, 64);
    EXPECT_EQ(Rkcheck({"--help"}).status, 0);
    const Result v = Rkcheck({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_THAT(v.out, testing::HasSubstr("rkcheck"));
}

TEST(rkcheck, json_output) {
    File w = records::CleanFile();
    // Name and place carry non-ASCII bytes, the DVR a quote and a backslash, which the JSON writer
    // must escape; the decoded fields keep their padding, 30 characters for the name and 15 for
    // the place.
    w.Lines()[0] = Doctor{.name = "M\x81LLER", .ort = "GRA\xe1", .dvr = "\"\\"}.Build("", 0);
    test::TempFile f(w.Text());
    const Result r = Rkcheck(Std({"--format", "json"}, f.Path()));
    EXPECT_EQ(r.status, 1);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], "W");
    ASSERT_EQ(j["messages"].size(), 1u);
    EXPECT_EQ(j["messages"][0], "00001       W25 DVR-Nr. ist nicht numerisch, sondern: \"\\     ");
    EXPECT_EQ(j["records"]["01"], 1);
    EXPECT_EQ(j["records"]["03"], 1);
    EXPECT_TRUE(j["declared"].contains("06"));
    EXPECT_TRUE(j["cases"].contains("Kriegsbeschaedigte"));
    EXPECT_TRUE(j["positions"].is_array());
    EXPECT_EQ(j["doctor"]["name"], "MüLLER" + std::string(24, ' '));
    EXPECT_EQ(j["doctor"]["place"], "GRAß" + std::string(11, ' '));

    // A missing file still gives a JSON document, with result "F" and exit 3.
    const Result missing = Rkcheck(Std({"--format", "json"}, "/nonexistent/x"));
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(nlohmann::json::parse(missing.out)["result"], "F");
}

TEST(rkcheck, json_counts_the_cases_by_carrier) {
    File w;
    w.Add(Doctor{});
    const char* const carriers[] = {"19", "19", "11", "2A", "50", "92", "93", "94", "95", "96", "33"};
    // The voucher numbers run 00001 to 00011; eight bytes hold five digits and the terminator.
    int schein = 0;
    for (const char* vt : carriers) {
        char nr[8];
        std::snprintf(nr, sizeof nr, "%05d", ++schein);
        w.Add(Insured{.vt = vt, .schein = nr, .kategorie = "31"});
    }
    w.AddSummary();
    test::TempFile f(w.Text());
    const auto j = nlohmann::json::parse(Rkcheck(Std({"--format", "json"}, f.Path())).out);
    EXPECT_EQ(j["records"]["01"], 11);
    // Each voucher is one 01 record; the two vouchers with carrier 19 are counted together, giving
    // the only 2 in the expected object.
    EXPECT_EQ(j["cases"], nlohmann::json::parse(R"({"Mitglieder": 2, "Bauern": 1, "GkkAndere": 1, "Fremdkassen": 1,
        "Grenzgaenger": 1, "Ewr": 1, "Fuersorge": 1, "Kriegsbeschaedigte": 1, "Eisenbahn": 1})"));
}

TEST(rkcheck, json_shows_the_positions_and_the_declared_totals) {
    using records::Slot;
    File w;
    w.Add(Doctor{}).Add(Insured{});
    w.Add(records::Block{{Slot::Service("1508", "0000500", "0002"), Slot::Service("1608", "0001234"),
                          Slot::Service("1708", "0000500", "0003")}});
    w.Add(records::Block{{Slot::Diagnosis("1808"), Slot::Service("1908", "-000007", "0004")}});
    w.Add(records::Summary{.soll01 = 1, .soll02 = 2, .soll03 = 2, .soll06 = 0});
    test::TempFile f(w.Text());
    const auto j = nlohmann::json::parse(Rkcheck(Std({"--format", "json"}, f.Path())).out);
    // Positions are grouped by amount with their counts summed, 500 from 2 and 3 giving 5, a
    // service without a count counting 1, sorted ascending with the negative amount first.
    EXPECT_EQ(j["positions"], nlohmann::json::parse("[[-7, 4], [500, 5], [1234, 1]]"));
    // The declared totals are the summary's own numbers, reported beside the counted records,
    // which differ here for 02 and 03.
    EXPECT_EQ(j["declared"], nlohmann::json::parse(R"({"01": 1, "02": 2, "03": 2, "06": 0})"));
    EXPECT_EQ(j["records"], nlohmann::json::parse(R"({"01": 1, "02": 0, "03": 2, "06": 0})"));
}

TEST(rkcheck, bytes_of_the_file_arrive_as_utf8) {
    File w = records::CleanFile();
    w.Lines()[0] = Doctor{.dvr = std::string("\xe4\x80\0Z", 4)}.Build("", 0);
    test::TempFile f(w.Text());
    const Result r = Rkcheck(Std({}, f.Path()));
    // The four bytes come out as ä, €, a NUL kept as is, and Z, padded with three spaces to the
    // field's seven characters.
    EXPECT_EQ(r.out, "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ä€" + std::string(1, '\0') + "Z   \n");
}

TEST(rkcheck, survives_binary_garbage_with_well_formed_lines) {
    // Random bytes without Ctrl-Z (which would end the file at once), a few line ends among them.
    std::string garbage;
    // A xorshift generator (shifts 13, 17, 5) from a fixed seed gives the same megabyte of bytes
    // on every run.
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 1 << 20; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        char c = static_cast<char>(x & 0xFF);
        if (c == 26) c = '\n';
        garbage += c;
    }
    test::TempFile f(garbage);
    const Result r = Rkcheck(Std({}, f.Path()));
    // Exit 2, nothing on stderr, valid UTF-8 and every line ending in a newline are demanded of
    // any input.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(IsValidUtf8(r.out));
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < r.out.size(); ++lines) {
        const std::size_t end = r.out.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        const std::string line = r.out.substr(pos, end - pos);
        // The code stands at character (not byte) 12: bytes of the file may take several.
        std::size_t chars = 0, at = 0;
        // The index is raised before the byte is read, and a byte that is not a continuation byte
        // starts a character, so the loop stops on the first byte of character 12; for plain ASCII
        // that is byte 12.
        while (at < line.size() && chars < 12)
            if ((static_cast<unsigned char>(line[++at]) & 0xC0) != 0x80) ++chars;
        ASSERT_LT(at, line.size()) << line;
        EXPECT_TRUE(line[at] == 'F' || line[at] == 'W') << line;
        pos = end + 1;
    }
    EXPECT_GT(lines, 1000u);
}

TEST(rkcheck, checks_the_bundled_sample) {
    // What the README shows for its first command.
    const Result r = Rkcheck(Std({}, RK_EXAMPLES_DIR "/abrechnung_2011_3.txt"));
    // This check passes whenever rkcheck ran at all and prints stderr otherwise, so a crash is
    // told apart from a differing status.
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.err;
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "00011 00004 W18 LEITNER KATHARINA, SVN: 3198151227 SV-Nr. Versicherter: 3198151227 falsch lt. "
              "Prüfziffer!\n"
              "00029 00009 W28 SCHRÖDER LÄTITIA, SVN: 7073170766 Anzahl der Position: 0000 ungültig!\n"
              "00041 00013 F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig im "
              "Behandlungsquartal 03!\n"
              "00052 00017 W21 FUCHS , SVN: 1787191043 Vorname Versicherter leer!\n");
    EXPECT_EQ(r.err, "");

    std::ifstream in(RK_EXAMPLES_DIR "/../README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The README must hold this exact output in a code block, followed by its summary line.
    EXPECT_NE(readme.find("```\n" + r.out + "rkcheck: exit 2 (0 OK, 1 Warnungen, 2 Fehler)\n```"), std::string::npos)
        << "the README shows what the sample gives";
}

// A file with findings of several codes, some repeated: W25 with a value to escape, W21 three
// times (a field), F40 (the whole file).
File Faulty() {
    // The DVR value holds a non-ASCII byte, a semicolon and a quote, the escaping test for CSV and
    // JSON. Three vouchers with empty first names each get an empty block, and no summary record
    // is added, which gives F40.
    File f;
    f.Add(Doctor{.dvr = "\xC4;\"x"});
    for (const char* nr : {"00001", "00002", "00003"})
        f.Add(Insured{.schein = nr, .vorname = ""}).Add(records::Block{});
    return f;
}

// No empty element follows a final separator, and empty text gives none: "a\nb\n" gives {"a",
// "b"}.
std::vector<std::string> SplitLines(const std::string& text, std::string_view end = "\n") {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t next = text.find(end, at);
        lines.push_back(text.substr(at, next - at));
        if (next == std::string::npos) break;
        at = next + end.size();
    }
    return lines;
}

// How many findings a format printed.
std::size_t Printed(const std::string& format, const std::string& out) {
    if (format == "json") return nlohmann::json::parse(out)["findings"].size();
    if (format == "sarif") return nlohmann::json::parse(out)["runs"][0]["results"].size();
    // One line fewer for CSV, whose first row is the head.
    if (format == "csv") return SplitLines(out, "\r\n").size() - 1;
    return SplitLines(out).size();
}

// The five text lines are the reference: each format must show every one, JSON-encoded for JSON
// and SARIF (non-ASCII left as UTF-8), and for CSV quoted with doubled quotes when the line holds
// a semicolon.
TEST(rkcheck, every_format_shows_every_finding) {
    test::TempFile f(Faulty().Text());
    const Result text = Rkcheck(Std({}, f.Path()));
    ASSERT_EQ(text.status, 2);
    const std::vector<std::string> lines = SplitLines(text.out);
    ASSERT_EQ(lines.size(), 5u) << text.out;
    for (const char* format : kFormats) {
        const Result r = Rkcheck(Std({"--format", format}, f.Path()));
        EXPECT_EQ(r.status, 2) << format;
        EXPECT_EQ(r.err, "") << format;
        EXPECT_TRUE(IsValidUtf8(r.out)) << format;
        EXPECT_EQ(Printed(format, r.out), lines.size()) << format;
        for (const std::string& line : lines) {
            std::string inFormat = line;  // as JSON and CSV write it
            if (std::string_view(format) == "json" || std::string_view(format) == "sarif")
                inFormat = nlohmann::json(line).dump(-1, ' ', false);
            else if (std::string_view(format) == "csv" && line.find(';') != std::string::npos)
                inFormat = "\"" + std::regex_replace(line, std::regex("\""), "\"\"") + "\"";
            EXPECT_THAT(r.out, testing::HasSubstr(inFormat)) << format;
        }
    }
}

TEST(rkcheck, gcc_and_csv_place_each_finding_in_the_file) {
    test::TempFile f(Faulty().Text());
    const std::string& p = f.Path();
    const std::string w21 = " W21 HUBER , SVN: 1237010180 Vorname Versicherter leer!";
    EXPECT_EQ(Rkcheck(Std({"--format", "gcc"}, p)).out,
              p + ":1:90: warning: 00001       W25 DVR-Nr. ist nicht numerisch, sondern: Ä;\"x    [W25]\n" +  //
                  p + ":2:63: warning: 00002 00001" + w21 + " [W21]\n" +                                      //
                  p + ":4:63: warning: 00004 00002" + w21 + " [W21]\n" +                                      //
                  p + ":6:63: warning: 00006 00003" + w21 + " [W21]\n" +                                      //
                  p + ":7:1: error: 00008 00003 F40 Satzart 99 (Summen-Daten) fehlt! [F40]\n");
    const std::string row = ";Warnung;Vorname Versicherter;63;15;;";
    EXPECT_EQ(Rkcheck(Std({"--format", "csv"}, p)).out,
              "\xEF\xBB\xBF"
              "Datei;Zeile;Satz;Schein;Code;Art;Feld;Spalte;Länge;Wert;Meldung\r\n" +
                  p +
                  ";1;1;;W25;Warnung;DVR-Nr.;90;7;\"Ä;\"\"x   \";\"00001       W25 DVR-Nr. ist nicht numerisch, "
                  "sondern: Ä;\"\"x   \"\r\n" +
                  p + ";2;2;00001;W21" + row + "00002 00001" + w21 + "\r\n" +  //
                  p + ";4;4;00002;W21" + row + "00004 00002" + w21 + "\r\n" +  //
                  p + ";6;6;00003;W21" + row + "00006 00003" + w21 + "\r\n" +  //
                  p + ";7;8;00003;F40;Fehler;;;;;00008 00003 F40 Satzart 99 (Summen-Daten) fehlt!\r\n");
}

// Printed findings change, counts, records and result never: errors only leaves F40; at most one
// per code leaves 3; warnings with at most two per code leaves W25 and two W21.
TEST(rkcheck, noise_control_changes_what_is_printed_never_counts_or_status) {
    test::TempFile f(Faulty().Text());
    const auto all = nlohmann::json::parse(Rkcheck(Std({"--format", "json"}, f.Path())).out);
    EXPECT_EQ(all["counts"], nlohmann::json::parse(R"({"F40": 1, "W21": 3, "W25": 1})"));
    const struct {
        std::vector<std::string> args;
        std::size_t printed;
    } cases[] = {
        {{"--only", "errors"}, 1},
        {{"--only", "warnings"}, 4},
        {{"--max-per-code", "1"}, 3},
        {{"--max-per-code", "0"}, 0},
        {{"--only", "warnings", "--max-per-code", "2"}, 3},
    };
    for (const auto& c : cases) {
        for (const char* format : kFormats) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--format", format});
            const Result r = Rkcheck(Std(args, f.Path()));
            EXPECT_EQ(r.status, 2) << format << " " << c.args[1];
            EXPECT_EQ(Printed(format, r.out), c.printed) << format << " " << c.args[1];
            if (std::string_view(format) != "json") continue;
            const auto j = nlohmann::json::parse(r.out);
            EXPECT_EQ(j["counts"], all["counts"]) << c.args[1];
            EXPECT_EQ(j["result"], "F") << c.args[1];
            EXPECT_EQ(j["records"], all["records"]) << c.args[1];
        }
    }
}

TEST(rkcheck, file_that_cannot_be_read_in_every_format) {
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/x.txt", "Datei nicht gefunden"},
        {"/dev/zero", "keine reguläre Datei"},
    };
    for (const auto& [path, reason] : cases) {
        for (const char* format : kFormats) {
            const Result r = Rkcheck(Std({"--format", format}, path));
            EXPECT_EQ(r.status, 3) << format;
            EXPECT_EQ(r.err, "Fehler beim Öffnen von " + path + ": " + reason + "\n") << format;
            const std::string_view fmt = format;
            // Text and gcc write nothing; CSV still writes its BOM and head; JSON and SARIF write
            // a document with no findings.
            if (fmt == "text" || fmt == "gcc") {
                EXPECT_EQ(r.out, "") << format;
            } else if (fmt == "csv") {
                EXPECT_EQ(r.out,
                          "\xEF\xBB\xBF"
                          "Datei;Zeile;Satz;Schein;Code;Art;Feld;Spalte;Länge;Wert;Meldung\r\n");
            } else {
                EXPECT_EQ(Printed(format, r.out), 0u) << format;
            }
        }
    }
}

// Standard input is read in every format as a file is, under the name "-".
TEST(rkcheck, every_format_reads_standard_input) {
    test::TempFile f(Faulty().Text());
    // Standard input must give the same findings as the path, and text output must match byte for
    // byte.
    for (const char* format : kFormats) {
        const Result file = Rkcheck(Std({"--format", format}, f.Path()));
        const Result piped = Rkcheck(Std({"--format", format}, "-"), "< " + Quote(f.Path()));
        EXPECT_EQ(piped.status, 2) << format << piped.err;
        EXPECT_EQ(piped.err, "") << format;
        EXPECT_EQ(Printed(format, piped.out), Printed(format, file.out)) << format;
        if (std::string_view(format) == "text") {
            EXPECT_EQ(piped.out, file.out);
        }
    }
}

// The stderr line for a write that failed with ENOSPC.
const std::string kFullDevice = "Fehler beim Schreiben der Ausgabe: kein Speicherplatz mehr auf dem Datenträger\n";

TEST(rkcheck, unwritable_output_exits_74) {
    test::TempFile f(Faulty().Text());
    for (const char* format : kFormats) {
        const Result r = Rkcheck(Std({"--format", format}, f.Path()), ">/dev/full");
        EXPECT_EQ(r.status, 74) << format;
        EXPECT_EQ(r.err, kFullDevice) << format;
    }
    // JSON without a place for its temporary files.
    const Result tmp = Rkcheck(Std({"--format", "json"}, f.Path()), "", "TMPDIR=/nonexistent/tmp");
    EXPECT_EQ(tmp.status, 74);
    EXPECT_EQ(tmp.out, "");
    EXPECT_EQ(tmp.err,
              "Fehler beim Zwischenspeichern der Ausgabe: temporäre Datei in /nonexistent/tmp konnte nicht "
              "angelegt werden (Verzeichnis fehlt)\n");
    // The reason a file cannot be read comes first, the failed output decides the status.
    const Result r = Rkcheck(Std({"--format", "json"}, "/nonexistent/x.txt"), ">/dev/full");
    EXPECT_EQ(r.status, 74);
    // Both messages appear, and the failed output sets the status over the 3 for the missing file.
    EXPECT_EQ(r.err, "Fehler beim Öffnen von /nonexistent/x.txt: Datei nicht gefunden\n" + kFullDevice);
}

TEST(rkcheck, many_findings_come_whole_and_in_order_and_a_full_output_still_exits_74) {
    // Enough findings that their lines are made beside the check (when a second core is there).
    constexpr int kVouchers = 6000;
    File many;
    many.Add(Doctor{});
    std::vector<std::string> expected;
    for (int v = 1; v <= kVouchers; ++v) {
        char nr[12], line[128];  // room for any int, as the compiler checks
        std::snprintf(nr, sizeof nr, "%05d", v);
        many.Add(Insured{.schein = nr, .vorname = ""}).Add(records::Block{});
        std::snprintf(line, sizeof line, "%05d %s W21 HUBER , SVN: 1237010180 Vorname Versicherter leer!", 2 * v, nr);
        expected.emplace_back(line);
    }
    test::TempFile f(many.AddSummary().Text());
    const Result r = Rkcheck(Std({}, f.Path()));
    EXPECT_EQ(r.status, 1) << r.err;
    // All 6000 findings must arrive complete and in file order; the summary is added, so no F40
    // and exit 1.
    EXPECT_TRUE(SplitLines(r.out) == expected) << r.out.substr(0, 400);
    const Result full = Rkcheck(Std({}, f.Path()), ">/dev/full");
    EXPECT_EQ(full.status, 74);
    EXPECT_EQ(full.err, kFullDevice);
}

TEST(rkcheck, sarif_passes_the_official_schema) {
    const std::string schema = RK_SARIF_SCHEMA;
    // Without the schema the test is skipped.
    if (!std::ifstream(schema))
        GTEST_SKIP() << "no SARIF schema at " << schema << " (the folder shared/ beside the project)";
    std::string python;
    for (const char* candidate : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(candidate) + " -c 'import jsonschema' 2>/dev/null").c_str()) == 0) {
            python = candidate;
            break;
        }
    if (python.empty()) {
        // On CI a missing jsonschema module fails the test instead of skipping it.
        if (std::getenv("CI")) FAIL() << "python3-jsonschema is missing (.ci/install-deps test installs it)";
        GTEST_SKIP() << "python3-jsonschema is missing (.ci/install-deps test installs it)";
    }
    // The file name holds a space, a semicolon and ä, so the SARIF must write an unusual path; a
    // document for a missing file is checked as well.
    test::TempFile f(Faulty().Text(), "ab rechnung;ä.txt");
    for (const std::string& path : {f.Path(), std::string("/nonexistent/x.txt")}) {
        const Result r = Rkcheck(Std({"--format", "sarif"}, path));
        test::TempFile doc(r.out, "out.sarif");
        const std::string cmd = python + " " + Quote(RK_TESTS_DIR "/validate_json.py") + " " + Quote(schema) + " " +
                                Quote(doc.Path()) + " 2>&1";
        std::string report;
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        std::size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) report.append(buf.data(), n);
        EXPECT_EQ(::pclose(p), 0) << path << "\n" << report;
        EXPECT_EQ(report, "") << path;
    }
}

TEST(rkcheck, help_is_german_and_names_every_format) {
    const Result r = Rkcheck({"--help"});
    EXPECT_EQ(r.status, 0);
    // None of these default English parser texts may appear, and each format must be listed on its
    // own line after two spaces.
    for (const char* english : {"Usage", "OPTIONS", "Options", "REQUIRED", "Positionals", "Print this help",
                                "Display program version", "TEXT"})
        EXPECT_THAT(r.out, testing::Not(testing::HasSubstr(english)));
    for (const char* german :
         {"Aufruf: rkcheck [OPTIONEN] [DATEI...]", "Optionen:", "zeigt diese Hilfe und endet",
          "zeigt die Version und endet", "--hv HVNR", "Pflicht für DATEI", "--only errors|warnings", "--max-per-code N",
          "--format text|json|sarif|gcc|csv", "74 Ausgabe"})
        EXPECT_THAT(r.out, testing::HasSubstr(german));
    for (const char* format : kFormats) EXPECT_THAT(r.out, testing::HasSubstr(std::string("\n  ") + format + " "));
}

// Each wrong call gets exit 64, nothing on stdout, and its message followed by the hint line;
// --jobs accepts 1 to 1024.
TEST(rkcheck, wrong_calls_are_explained_in_german) {
    test::TempFile f(records::CleanFile().Text());
    const std::string hint = "\nMehr dazu: rkcheck --help\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--hv", "1", f.Path()}, "Angabe fehlt: --quarter"},
        {{"--hv", "1", "--quarter", "201101"}, "Angabe fehlt: DATEI"},
        {{"--hv", "1", "--quarter", "201101", "--jobs", "0", f.Path()},
         "--jobs erwartet eine Zahl von 1 bis 1024, nicht: 0"},
        {{"--hv", "1", "--quarter", "201101", "--fail-on", "alle", f.Path()},
         "--fail-on erwartet any oder new, nicht: alle"},
        {{"--quarter", "201101", f.Path()}, "Angabe fehlt: --hv"},
        {{"--hv", "1", "--quarter", "201101", "--bunt", f.Path()}, "Unerwartetes Argument: --bunt"},
        {{"--quarter", "201101", f.Path(), "--hv"}, "Wert fehlt bei --hv"},
        {{"--hv", "1", "--quarter", "201101", "--format", "xml", f.Path()},
         "Unbekanntes Ausgabeformat: xml (möglich: text, json, sarif, gcc, csv)"},
        {{"--hv", "1", "--quarter", "201101", "--only", "fehler", f.Path()},
         "--only erwartet errors oder warnings, nicht: fehler"},
        {{"--hv", "1", "--quarter", "201101", "--max-per-code", "zwei", f.Path()},
         "--max-per-code erwartet eine Zahl ab 0, nicht: zwei"},
    };
    for (const auto& c : cases) {
        const Result r = Rkcheck(c.args);
        EXPECT_EQ(r.status, 64) << c.err;
        EXPECT_EQ(r.err, c.err + hint);
        EXPECT_EQ(r.out, "");
    }
}

// A check starts fast: the program needs no library of Qt, whatever the build (the reports come
// in a module of their own).
TEST(rkcheck, links_no_qt) {
    // ldd lists the shared libraries; requiring libc.so shows that a list was really printed
    // before the missing libQt is trusted.
    const Result r = Shell("ldd " + Quote(RKCHECK_PATH));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(r.out, testing::Not(testing::HasSubstr("libQt")));
    EXPECT_THAT(r.out, testing::HasSubstr("libc.so"));
}

}  // namespace
}  // namespace rk
