// rkcheck as another program sees it: arguments, output, exit status.

#include "platform/codepage.h"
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
#include <fstream>
#include <sstream>

namespace rk {
namespace {

using records::Doctor;
using records::File;
using records::Insured;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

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
    std::string cmd = Quote(RKCHECK_PATH);
    for (const auto& a : args) cmd += " " + Quote(a);
    return cmd;
}

// Runs a shell command line; its stdout and stderr are kept.
Result Shell(const std::string& command) {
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

Result Rkcheck(const std::vector<std::string>& args) { return Shell(Command(args)); }

std::vector<std::string> Std(std::vector<std::string> extra, const std::string& path) {
    std::vector<std::string> a = {"--hv", std::string(records::kHvNr), "--quarter", std::string(records::kQuartal)};
    a.insert(a.end(), extra.begin(), extra.end());
    a.push_back(path);
    return a;
}

File Clean() {
    File f;
    f.Add(Doctor{}).Add(Insured{}).Add(records::Block{}).AddSummary();
    return f;
}

TEST(rkcheck, exit_status_follows_the_result) {
    {
        test::TempFile f(Clean().Text());
        const Result r = Rkcheck(Std({}, f.Path()));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
    }
    {
        File w = Clean();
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
    test::TempFile locked(Clean().Text());
    const int lock = ::open(locked.Path().c_str(), O_RDWR);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);  // as a program that writes it
    const std::pair<std::string, std::string> cases[] = {
        {"/nonexistent/x.txt", "Datei nicht gefunden"},
        {"/tmp", "keine reguläre Datei"},
        {"/dev/null", "keine reguläre Datei"},
        {"/dev/zero", "keine reguläre Datei"},  // would be read for ever
        {locked.Path(), "von einem anderen Programm gesperrt"},
    };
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
    test::TempFile f(Clean().Text());
    const int reading = ::open(f.Path().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(reading, LOCK_SH), 0);
    const Result r = Rkcheck(Std({}, f.Path()));
    EXPECT_EQ(r.status, 0) << r.err;
    ::close(reading);
}

// Pipes are read as streams, as other tools read them: standard input as "-", a FIFO whose
// writer comes after rkcheck has opened it, a file through standard input.
TEST(rkcheck, reads_standard_input_and_fifos) {
    File w = Clean();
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
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Everything that comes from `fd` until its writers are gone (a terminal says so with EIO).
std::string Drain(int fd) {
    std::string all;
    std::array<char, 65536> buf{};
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n > 0)
            all.append(buf.data(), static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return all;
    }
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What rkcheck writes onto a terminal (one without line-end translation).
std::string OnTerminal(const std::vector<std::string>& args) {
    int master = -1, slave = -1;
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
    File w = Clean();
    w.Lines()[0] = Doctor{.dvr = std::string("\x1b[2J\a\0\x9d", 7)}.Build("", 0);
    test::TempFile f(w.Text());
    const std::string prefix = "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ";
    const std::string raw = prefix + std::string("\x1b[2J\a\0\xc2\x9d\n", 9);
    EXPECT_EQ(Rkcheck(Std({}, f.Path())).out, raw);
    EXPECT_EQ(OnTerminal(Std({}, f.Path())), prefix + "\\x1b[2J\\x07\\x00\\x9d\n");

    const std::string json = OnTerminal(Std({"--format", "json"}, f.Path()));
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        EXPECT_TRUE((c >= 0x20 && c != 0x7f) || c == '\n') << i;
        if (c == 0xc2 && i + 1 < json.size()) {
            EXPECT_GE(static_cast<unsigned char>(json[i + 1]), 0xa0) << i;
        }
    }
    EXPECT_EQ(nlohmann::json::parse(json)["messages"][0], raw.substr(0, raw.size() - 1));
}

// A reader that went away: with SIGPIPE ignored (as some callers start their children), rkcheck
// stops at the first write that fails instead of reading the rest of its input.
TEST(rkcheck, stops_reading_when_its_output_is_gone) {
    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);  // rkcheck gets only the ends it is given
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);  // nobody reads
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
    constexpr std::size_t kCap = 64 << 20;
    std::size_t written = 0;
    while (written < kCap) {
        const ssize_t n = ::write(input[1], lines.data(), lines.size());
        if (n < 0) break;  // rkcheck is gone
        written += static_cast<std::size_t>(n);
    }
    ::close(input[1]);
    EXPECT_EQ(Wait(pid), 74);
    std::signal(SIGPIPE, oldHandler);
    EXPECT_LT(written, kCap);
    EXPECT_EQ(ReadText(err.Path()), "Fehler beim Schreiben der Ausgabe: der Empfänger hat die Ausgabe geschlossen\n");
}

// A file that another program cuts short while it is checked has not been checked whole.
TEST(rkcheck, says_so_when_the_file_changes_while_it_is_read) {
    std::string content;
    for (int i = 0; i < 200000; ++i) content += "xxxxxxxxxxxxxxxxxxx\n";  // each line draws messages
    test::TempFile f(content);
    int output[2];
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    test::TempFile err("");
    const pid_t pid = Spawn(Std({}, f.Path()), -1, output[1], err.Path());
    ::close(output[1]);
    // The first byte comes with rkcheck's first buffer of messages, far larger than the pipe:
    // rkcheck waits in that write, long before the end of the file, while the file is cut.
    char first = 0;
    ASSERT_EQ(::read(output[0], &first, 1), 1);
    ASSERT_EQ(::truncate(f.Path().c_str(), 1000), 0);
    Drain(output[0]);
    ::close(output[0]);
    EXPECT_EQ(Wait(pid), 3);
    EXPECT_EQ(ReadText(err.Path()),
              "Fehler beim Lesen von " + f.Path() + ": Datei wurde während der Prüfung verändert\n");
}

TEST(rkcheck, help_and_version_that_cannot_be_written_fail) {
    for (const char* option : {"--help", "--version"}) {
        const Result r = Shell(Command({option}) + " >/dev/full");
        EXPECT_EQ(r.status, 74) << option;
        EXPECT_EQ(r.err, "Fehler beim Schreiben der Ausgabe: kein Speicherplatz mehr auf dem Datenträger\n") << option;
    }
}

TEST(rkcheck, usage_errors_exit_64_with_the_dialog_messages) {
    test::TempFile f(Clean().Text());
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
    EXPECT_EQ(Rkcheck({"--hv", "1"}).status, 64);
    EXPECT_EQ(Rkcheck({"--hv", "1", "--quarter", "201101", "--format", "xml", f.Path()}).status, 64);
    EXPECT_EQ(Rkcheck({"--help"}).status, 0);
    const Result v = Rkcheck({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_THAT(v.out, testing::HasSubstr("rkcheck"));
}

TEST(rkcheck, json_output) {
    File w = Clean();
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

    const Result missing = Rkcheck(Std({"--format", "json"}, "/nonexistent/x"));
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(nlohmann::json::parse(missing.out)["result"], "F");
}

TEST(rkcheck, json_counts_the_cases_by_carrier) {
    File w;
    w.Add(Doctor{});
    const char* const carriers[] = {"19", "19", "11", "2A", "50", "92", "93", "94", "95", "96", "33"};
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
    EXPECT_EQ(j["positions"], nlohmann::json::parse("[[-7, 4], [500, 5], [1234, 1]]"));
    EXPECT_EQ(j["declared"], nlohmann::json::parse(R"({"01": 1, "02": 2, "03": 2, "06": 0})"));
    EXPECT_EQ(j["records"], nlohmann::json::parse(R"({"01": 1, "02": 0, "03": 2, "06": 0})"));
}

TEST(rkcheck, bytes_of_the_file_arrive_as_utf8) {
    File w = Clean();
    w.Lines()[0] = Doctor{.dvr = std::string("\xe4\x80\0Z", 4)}.Build("", 0);
    test::TempFile f(w.Text());
    const Result r = Rkcheck(Std({}, f.Path()));
    EXPECT_EQ(r.out, "00001       W25 DVR-Nr. ist nicht numerisch, sondern: ä€" + std::string(1, '\0') + "Z   \n");
}

TEST(rkcheck, survives_binary_garbage_with_well_formed_lines) {
    // Random bytes without Ctrl-Z (which would end the file at once), a few line ends among them.
    std::string garbage;
    std::uint32_t x = 2463534242u;
    for (int i = 0; i < 1 << 20; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        char c = static_cast<char>(x & 0xFF);
        if (c == 26) c = '\n';
        garbage += c;
    }
    test::TempFile f(garbage);
    const Result r = Rkcheck(Std({}, f.Path()));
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
        while (at < line.size() && chars < 12)
            if ((static_cast<unsigned char>(line[++at]) & 0xC0) != 0x80) ++chars;
        ASSERT_LT(at, line.size()) << line;
        EXPECT_TRUE(line[at] == 'F' || line[at] == 'W') << line;
        pos = end + 1;
    }
    EXPECT_GT(lines, 1000u);
}

TEST(rkcheck, checks_the_bundled_sample) {
    const Result r = Rkcheck(Std({}, RK_EXAMPLES_DIR "/abrechnung_2011_3.txt"));
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace rk
