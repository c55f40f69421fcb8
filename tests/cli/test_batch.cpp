// rkcheck with several files as another program sees it: the order of the output, each format,
// the exit status over mixed results, the manifest, the comparison with an earlier run, and a
// stop by signal.

#include "tests/support/check_fixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace rk {
namespace {

using records::Doctor;
using records::File;
using records::Insured;

struct Result {
    int status = -1;
    std::string out, err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Where rkcheck's descriptors go instead of the files whose content Result holds: a file as its
/// standard input, another path for its output (/dev/full), or descriptors (a terminal).
struct Io {
    std::string in;       // empty: the test's own
    std::string outPath;  // empty: a file of the test's
    int outFd = -1, errFd = -1;
    int stopSignal = SIGTERM;  // what `stopBeyond` sends
};

/// Runs rkcheck with its output in files; `stopBeyond`: sends a signal once the output has grown
/// beyond that many bytes, and `seconds` tells how long it took to end after that.
Result Rkcheck(const std::vector<std::string>& args, const Io& io,
               std::optional<std::uintmax_t> stopBeyond = std::nullopt, double* seconds = nullptr) {
    const test::TempFile out("", "out"), err("", "err");
    const std::string outPath = io.outPath.empty() ? out.Path() : io.outPath;
    std::vector<std::string> all = {RKCHECK_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!io.in.empty()) ::dup2(::open(io.in.c_str(), O_RDONLY), STDIN_FILENO);
        ::dup2(io.outFd >= 0 ? io.outFd : ::open(outPath.c_str(), O_WRONLY | O_TRUNC), STDOUT_FILENO);
        ::dup2(io.errFd >= 0 ? io.errFd : ::open(err.Path().c_str(), O_WRONLY | O_TRUNC), STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (stopBeyond) {
        while (::waitpid(pid, &status, WNOHANG) == 0 && std::filesystem::file_size(out.Path()) <= *stopBeyond)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto sent = std::chrono::steady_clock::now();
        ::kill(pid, io.stopSignal);
        ::waitpid(pid, &status, 0);
        if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    } else {
        ::waitpid(pid, &status, 0);
    }
    Result r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(out.Path());
    r.err = Slurp(err.Path());
    return r;
}

Result Rkcheck(const std::vector<std::string>& args, std::optional<std::uintmax_t> stopBeyond = std::nullopt,
               double* seconds = nullptr) {
    return Rkcheck(args, Io{}, stopBeyond, seconds);
}

std::vector<std::string> Std(std::vector<std::string> args) {
    std::vector<std::string> a = {"--hv", std::string(records::kHvNr), "--quarter", std::string(records::kQuartal)};
    a.insert(a.end(), args.begin(), args.end());
    return a;
}

// Billing files of each result; `vouchers` makes them as long as wanted, every voucher with a
// finding for the faulty ones.
std::string Clean() {
    File f;
    f.Add(Doctor{}).Add(Insured{}).Add(records::Block{}).AddSummary();
    return f.Text();
}
std::string Warning() {
    File f;
    f.Add(Doctor{.dvr = "ABC"}).Add(Insured{}).Add(records::Block{}).AddSummary();
    return f.Text();
}
std::string Faulty(int vouchers = 3) {
    File f;
    f.Add(Doctor{});
    for (int v = 1; v <= vouchers; ++v) {
        char nr[12];
        std::snprintf(nr, sizeof nr, "%05d", v % 100000);
        f.Add(Insured{.schein = nr, .vorname = ""}).Add(records::Block{});
    }
    return f.Text();  // without a summary record: F40 at the end
}

// A folder of billing files, removed with the object.
class Folder {
public:
    Folder() : m_root("", ".keep") { std::filesystem::remove(m_root.Path()); }
    std::string Add(const std::string& name, const std::string& content) {
        const std::string path = m_root.Dir() + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    const std::string& Path() const { return m_root.Dir(); }

private:
    test::TempFile m_root;
};

// What rkcheck prints for one file alone.
std::string Alone(const std::string& path, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = extra;
    args.push_back(path);
    return Rkcheck(Std(args)).out;
}

TEST(batch, several_files_are_printed_in_their_order_each_as_alone) {
    Folder folder;
    const std::string a = folder.Add("a.txt", Warning());
    const std::string b = folder.Add("sub/b.txt", Faulty());
    const std::string c = folder.Add("c.txt", Clean());
    // One file: as always, no header, no summary.
    const Result one = Rkcheck(Std({a}));
    EXPECT_EQ(one.out, Alone(a));
    EXPECT_EQ(one.err, "");
    // Named one by one, or a folder (sorted by path: a, c, sub/b).
    const std::string ab = "==> " + a + " <==\n" + Alone(a) + "\n==> " + b + " <==\n" + Alone(b);
    EXPECT_EQ(Rkcheck(Std({a, b})).out, ab);
    const Result all = Rkcheck(Std({folder.Path()}));
    EXPECT_EQ(all.out, "==> " + a + " <==\n" + Alone(a) + "\n==> " + c + " <==\n\n==> " + b + " <==\n" + Alone(b));
    EXPECT_EQ(all.status, 2);
    EXPECT_THAT(all.err, testing::StartsWith("3 Dateien geprüft: 1 OK, 1 mit Warnungen, 1 mit Fehlern, 0 nicht lesbar\n"
                                             "Häufigste Codes: W21 3, F40 1, W25 1\nZeit: "));
    // gcc and csv carry the file on every line already: the files one after another.
    EXPECT_EQ(Rkcheck(Std({"--format", "gcc", a, b})).out,
              Alone(a, {"--format", "gcc"}) + Alone(b, {"--format", "gcc"}));
    const std::string csvB = Alone(b, {"--format", "csv"});
    EXPECT_EQ(Rkcheck(Std({"--format", "csv", a, b})).out,
              Alone(a, {"--format", "csv"}) + csvB.substr(csvB.find("\r\n") + 2));
    // json: each file's object of its own, and a summary.
    const auto j = nlohmann::json::parse(Rkcheck(Std({"--format", "json", a, b})).out);
    ASSERT_EQ(j["files"].size(), 2u);
    EXPECT_EQ(j["files"][0], nlohmann::json::parse(Alone(a, {"--format", "json"})));
    EXPECT_EQ(j["files"][1], nlohmann::json::parse(Alone(b, {"--format", "json"})));
    EXPECT_EQ(j["summary"], nlohmann::json::parse(R"({"files": 2, "ok": 0, "warnings": 1, "errors": 1, "notRead": 0,
        "counts": {"F40": 1, "W21": 3, "W25": 1}})"));
    // sarif: one run, one artifact per file, each result pointing at its own.
    const auto s = nlohmann::json::parse(Rkcheck(Std({"--format", "sarif", a, b})).out);
    ASSERT_EQ(s["runs"].size(), 1u);
    const auto& run = s["runs"][0];
    ASSERT_EQ(run["artifacts"].size(), 2u);
    ASSERT_EQ(run["results"].size(), 5u);
    EXPECT_EQ(run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["index"], 0);
    EXPECT_EQ(run["results"][4]["locations"][0]["physicalLocation"]["artifactLocation"]["index"], 1);
}

TEST(batch, output_keeps_the_order_of_the_files_whatever_order_they_finish_in) {
    // A long file first, then short ones: the short ones are done long before it.
    Folder folder;
    std::vector<std::string> paths = {folder.Add("0.txt", Faulty(40000))};
    for (int i = 1; i <= 12; ++i) paths.push_back(folder.Add(std::to_string(i) + ".txt", i % 3 ? Faulty(i) : Clean()));
    paths.push_back(folder.Add("13.txt", Faulty(20000)));
    std::string expected;
    for (const std::string& p : paths) expected += (expected.empty() ? "==> " : "\n==> ") + p + " <==\n" + Alone(p);
    for (const char* jobs : {"4", "1"}) {
        std::vector<std::string> args = {"--jobs", jobs};
        args.insert(args.end(), paths.begin(), paths.end());
        const Result r = Rkcheck(Std(args));
        EXPECT_EQ(r.status, 2) << jobs;
        EXPECT_TRUE(r.out == expected) << "--jobs " << jobs << ": the output differs";
    }
}

TEST(batch, exit_status_over_mixed_results) {
    Folder folder;
    const std::string ok = folder.Add("ok.txt", Clean()), warn = folder.Add("w.txt", Warning()),
                      err = folder.Add("f.txt", Faulty()), missing = folder.Path() + "/fehlt.txt";
    const struct {
        std::vector<std::string> files;
        int status;
    } cases[] = {
        {{ok, ok}, 0}, {{ok, warn}, 1}, {{warn, err, ok}, 2}, {{err, missing}, 3}, {{missing, ok}, 3},
    };
    for (const auto& c : cases) {
        const Result r = Rkcheck(Std(c.files));
        EXPECT_EQ(r.status, c.status) << c.files.size() << " " << c.files.back();
    }
}

TEST(batch, a_folder_with_a_file_that_cannot_be_read) {
    Folder folder;
    const std::string a = folder.Add("a.txt", Warning());
    const std::string locked = folder.Add("b.txt", Clean());
    const std::string c = folder.Add("c.txt", Faulty());
    // Another program holds the file: refused (as for a user without the right to read it).
    const int fd = ::open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    for (const char* format : {"text", "json"}) {
        const Result r = Rkcheck(Std({"--format", format, folder.Path()}));
        EXPECT_EQ(r.status, 3) << format;
        EXPECT_THAT(r.err, testing::StartsWith("Fehler beim Öffnen von " + locked +
                                               ": von einem anderen Programm gesperrt\n3 Dateien geprüft: 0 OK, 1 mit "
                                               "Warnungen, 1 mit Fehlern, 1 nicht lesbar\n"))
            << format;
        if (std::string_view(format) == "text") {
            EXPECT_EQ(r.out,
                      "==> " + a + " <==\n" + Alone(a) + "\n==> " + locked + " <==\n\n==> " + c + " <==\n" + Alone(c));
        } else {
            const auto j = nlohmann::json::parse(r.out);
            EXPECT_EQ(j["files"][1]["result"], "F");
            EXPECT_EQ(j["files"][1]["error"],
                      "Fehler beim Öffnen von " + locked + ": von einem anderen Programm gesperrt");
            EXPECT_EQ(j["summary"]["notRead"], 1);
        }
    }
    ::close(fd);
}

// What one file does with odd paths and outputs, a batch does too: an empty path is a wrong
// call, "-" is standard input, a file not found is named with the reason, and an output that
// takes nothing ends the call with the reason before any check.
TEST(batch, odd_paths_and_outputs_as_for_one_file) {
    Folder folder;
    const std::string a = folder.Add("a.txt", Warning()), b = folder.Add("b.txt", Faulty()),
                      missing = folder.Path() + "/fehlt.txt";
    const std::string full = "Fehler beim Schreiben der Ausgabe: kein Speicherplatz mehr auf dem Datenträger\n";
    const struct {
        std::vector<std::string> args;
        Io io;
        int status;
        std::string err;  // how stderr begins
        std::string out;
    } cases[] = {
        {{a, ""}, {}, 64, "Bitte zuerst Dateiname angeben!\n", ""},
        {{"", a, b}, {}, 64, "Bitte zuerst Dateiname angeben!\n", ""},
        {{a, "-"},
         {.in = b},
         2,
         "2 Dateien geprüft: 0 OK, 1 mit Warnungen, 1 mit Fehlern, 0 nicht lesbar\n",
         "==> " + a + " <==\n" + Alone(a) + "\n==> - <==\n" + Alone(b)},
        {{missing, a},
         {},
         3,
         "Fehler beim Öffnen von " + missing + ": Datei nicht gefunden\n2 Dateien geprüft: 0 OK, 1 mit Warnungen",
         "==> " + missing + " <==\n\n==> " + a + " <==\n" + Alone(a)},
        {{a, b}, {.outPath = "/dev/full"}, 74, full, ""},
        {{"--format", "json", a, b}, {.outPath = "/dev/full"}, 74, full, ""},
        {{"--format", "sarif", a, b}, {.outPath = "/dev/full"}, 74, full, ""},
        {{"--format", "csv", a, b}, {.outPath = "/dev/full"}, 74, full, ""},
    };
    for (const auto& c : cases) {
        const Result r = Rkcheck(Std(c.args), c.io);
        const std::string call = c.args.front() + " " + c.args.back() + " " + c.io.outPath;
        EXPECT_EQ(r.status, c.status) << call << "\n" << r.err;
        EXPECT_THAT(r.err, testing::StartsWith(c.err)) << call;
        if (c.status == 64 || c.status == 74) {
            EXPECT_EQ(r.err, c.err) << call;  // nothing else: no summary
        }
        if (c.io.outPath.empty()) {
            EXPECT_EQ(r.out, c.out) << call;
        }
    }
}

// A terminal on stderr shows how far the batch is, and the summary takes the place of that
// line; a terminal on stdout shows the control bytes of the files as text, as for one file.
TEST(batch, on_a_terminal) {
    Folder folder;
    File odd;
    odd.Add(Doctor{.dvr = std::string("\x1b[2J\a", 5)}).Add(Insured{}).Add(records::Block{}).AddSummary();
    const std::string a = folder.Add("a.txt", odd.Text()), b = folder.Add("b.txt", Faulty());
    const Result piped = Rkcheck(Std({a, b}));
    ASSERT_EQ(piped.status, 2) << piped.err;
    EXPECT_EQ(piped.err.find('\r'), std::string::npos);  // no progress line into a file
    EXPECT_THAT(piped.out, testing::HasSubstr("sondern: \x1b[2J\a "));

    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // The output is small: the terminal holds it until the call has ended.
    const Result onTerminal = Rkcheck(Std({a, b}), Io{.outFd = slave});
    const Result progress = Rkcheck(Std({"--jobs", "1", a, b}), Io{.errFd = slave});
    ::close(slave);
    std::string shown;
    std::array<char, 65536> buf{};
    for (ssize_t n; (n = ::read(master, buf.data(), buf.size())) > 0;)
        shown.append(buf.data(), static_cast<std::size_t>(n));
    ::close(master);

    EXPECT_EQ(onTerminal.status, 2);
    std::string visible = piped.out;
    visible.replace(visible.find("\x1b[2J\a"), 5, "\\x1b[2J\\x07");
    EXPECT_EQ(shown.substr(0, visible.size()), visible);

    EXPECT_EQ(progress.status, 2);
    const std::string err = shown.substr(std::min(visible.size(), shown.size()));
    EXPECT_THAT(err, testing::StartsWith("\r0 von 2 Dateien\x1b[K"));
    // The line is cleared before the summary, and nothing of it follows.
    const std::size_t summary = err.find("\r\x1b[K2 Dateien geprüft: 0 OK, 1 mit Warnungen, 1 mit Fehlern");
    ASSERT_NE(summary, std::string::npos) << err;
    EXPECT_EQ(err.find('\r', summary + 1), std::string::npos) << err;
    EXPECT_THAT(err, testing::EndsWith(" MB/s)\n"));
}

TEST(batch, manifest_gives_each_file_its_doctor_and_a_bad_line_stops_before_any_check) {
    Folder folder;
    const records::Key key{.hvnr = "654321"};
    File other(key);
    other.Add(Doctor{.key = key}).Add(Insured{}).Add(records::Block{}).AddSummary();
    folder.Add("a.txt", Clean());
    folder.Add("b.txt", other.Text());
    const std::string list = folder.Add("liste.csv",
                                        "\xEF\xBB\xBF"
                                        "Datei;HV;Quartal\r\na.txt;123456;201103\r\nb.txt;654321;201103\r\n");
    const Result r = Rkcheck({"--format", "json", "--manifest", list});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["files"].size(), 2u);
    EXPECT_EQ(j["files"][1]["file"], folder.Path() + "/b.txt");
    EXPECT_EQ(j["files"][1]["result"], "OK");
    // With the same doctor for both, the second has the wrong one.
    EXPECT_EQ(Rkcheck(Std({folder.Path() + "/a.txt", folder.Path() + "/b.txt"})).status, 2);
    // PATHs beside the manifest take --hv and --quarter.
    EXPECT_EQ(Rkcheck(Std({"--manifest", list, folder.Path() + "/a.txt"})).status, 0);

    const std::string bad = folder.Add("schlecht.csv", "Datei;HV;Quartal\na.txt;123456;201103\nb.txt;654321;20114\n");
    const Result stopped = Rkcheck({"--manifest", bad});
    EXPECT_EQ(stopped.status, 64);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err,
              "Manifest " + bad + ", Zeile 3, Spalte Quartal: Bitte zuerst Quartal in der Form JJJJQQ angeben!\n");
}

TEST(batch, baseline_marks_what_is_new_known_and_gone) {
    Folder folder;
    // Before: the doctor record draws W25, vouchers 1 to 3 each W21.
    const std::string path = folder.Add("a.txt", "");
    File before;
    before.Add(Doctor{.dvr = "ABC"});
    for (const char* nr : {"00001", "00002", "00003"})
        before.Add(Insured{.schein = nr, .vorname = ""}).Add(records::Block{});
    before.AddSummary();
    folder.Add("a.txt", before.Text());
    const std::string old = folder.Add("alt.json", Rkcheck(Std({"--format", "json", path})).out);
    // Now: records inserted before them (a dependant, a block), voucher 2 mended, voucher 4 new.
    File now;
    now.Add(Doctor{.dvr = "ABC"});
    now.Add(Insured{.schein = "00001", .vorname = ""})
        .Add(records::Dependant{})
        .Add(records::Block{})
        .Add(records::Block{});
    now.Add(Insured{.schein = "00002"}).Add(records::Block{});
    for (const char* nr : {"00003", "00004"}) now.Add(Insured{.schein = nr, .vorname = ""}).Add(records::Block{});
    now.AddSummary();
    folder.Add("a.txt", now.Text());
    const std::vector<std::string> base = {"--baseline", old};

    const Result text = Rkcheck(Std({"--baseline", old, path}));
    EXPECT_EQ(text.status, 1);
    EXPECT_THAT(text.out, testing::MatchesRegex("[0-9]+ 00004 W21 [^\n]*\n1 neu, 3 unverändert, 1 behoben\n"));
    EXPECT_EQ(Rkcheck(Std({"--baseline", old, "--fail-on", "new", path})).status, 1);

    const auto j = nlohmann::json::parse(Rkcheck(Std({"--baseline", old, "--format", "json", path})).out);
    std::string marks;
    for (const auto& f : j["findings"]) marks += f["baseline"].get<std::string>() + " ";
    EXPECT_EQ(marks, "known known known new ");
    ASSERT_EQ(j["fixed"].size(), 1u);
    EXPECT_EQ(j["fixed"][0]["voucher"], "00002");

    const auto s = nlohmann::json::parse(Rkcheck(Std({"--baseline", old, "--format", "sarif", path})).out);
    std::string states;
    for (const auto& r : s["runs"][0]["results"]) states += r["baselineState"].get<std::string>() + " ";
    EXPECT_EQ(states, "unchanged unchanged unchanged new absent ");

    const Result csv = Rkcheck(Std({"--baseline", old, "--format", "csv", path}));
    EXPECT_THAT(csv.out, testing::HasSubstr(";Meldung;Vergleich\r\n"));
    EXPECT_THAT(csv.out, testing::EndsWith(";behoben\r\n"));

    // Only new findings that are warnings: --fail-on new gives 1 where all of them give 1 too; a
    // run without new findings gives 0.
    folder.Add("a.txt", before.Text());
    EXPECT_EQ(Rkcheck(Std({"--baseline", old, "--fail-on", "new", path})).status, 0);
    EXPECT_EQ(Rkcheck(Std({"--baseline", old, path})).status, 1);

    // Not our document, or of another version: refused before any check.
    const std::string wrong = folder.Add("falsch.json", "{\"formatVersion\":9,\"file\":\"a\",\"findings\":[]}");
    const Result refused = Rkcheck(Std({"--baseline", wrong, path}));
    EXPECT_EQ(refused.status, 64);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "Vergleichsdatei " + wrong + " hat die Formatversion 9, diese Version von rkcheck liest Version 1\n");
}

TEST(batch, a_signal_ends_the_output_with_the_last_whole_file) {
    Folder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) paths.push_back(folder.Add(std::to_string(i) + ".txt", Faulty(30000)));
    const struct {
        std::string format;
        int signal, status;
    } cases[] = {{"text", SIGTERM, 143}, {"json", SIGTERM, 143}, {"sarif", SIGINT, 130}};
    for (const auto& [format, signal, status] : cases) {
        std::vector<std::string> args = {"--jobs", "2", "--format", format};
        args.insert(args.end(), paths.begin(), paths.end());
        const Result whole = Rkcheck(Std(args));
        // The signal comes once the first file is out: text and sarif stream it (the end of the
        // first file is where the second begins), json writes each file whole.
        const bool text = format == "text";
        const std::size_t firstOut = text                ? whole.out.find("\n==> ")
                                     : format == "sarif" ? whole.out.find("\"index\":1}")
                                                         : whole.out.size() / paths.size();
        ASSERT_NE(firstOut, std::string::npos) << format;
        double seconds = 0;
        const Result stopped = Rkcheck(Std(args), Io{.stopSignal = signal}, firstOut, &seconds);
        if (stopped.status == 2) {
            ADD_FAILURE() << "the check ended before the signal";
            continue;
        }
        EXPECT_EQ(stopped.status, status) << format << "\n" << stopped.err;
        EXPECT_LT(seconds, 1.0) << format;
        EXPECT_THAT(stopped.err, testing::StartsWith("Abgebrochen nach ")) << format;
        if (text) {
            // What came is what a whole run gives, up to where the next file begins.
            ASSERT_GE(stopped.out.size(), firstOut);
            ASSERT_LT(stopped.out.size(), whole.out.size());
            EXPECT_TRUE(whole.out.compare(0, stopped.out.size(), stopped.out) == 0);
            EXPECT_EQ(whole.out.compare(stopped.out.size(), 5, "\n==> "), 0);
        } else if (format == "sarif") {
            // A whole document of the whole files, which says that the run did not end well.
            const nlohmann::json run = nlohmann::json::parse(stopped.out)["runs"][0];
            const nlohmann::json all = nlohmann::json::parse(whole.out)["runs"][0];
            ASSERT_GE(run["artifacts"].size(), 1u);
            ASSERT_LT(run["artifacts"].size(), all["artifacts"].size());
            ASSERT_LT(run["results"].size(), all["results"].size());
            for (std::size_t i = 0; i < run["results"].size(); ++i)
                EXPECT_EQ(run["results"][i], all["results"][i]) << i;
            EXPECT_EQ(run["results"].back()["locations"][0]["physicalLocation"]["artifactLocation"]["index"],
                      run["artifacts"].size() - 1);
            EXPECT_EQ(run["invocations"][0]["executionSuccessful"], false);
            EXPECT_EQ(run["invocations"][0]["toolExecutionNotifications"][0]["message"]["text"], "Prüfung abgebrochen");
        } else {
            // A whole document, which says that it is not complete.
            const auto j = nlohmann::json::parse(stopped.out);
            const auto all = nlohmann::json::parse(whole.out);
            ASSERT_GE(j["files"].size(), 1u);
            ASSERT_LT(j["files"].size(), all["files"].size());
            for (std::size_t i = 0; i < j["files"].size(); ++i) EXPECT_EQ(j["files"][i], all["files"][i]) << i;
            EXPECT_EQ(j["summary"]["interrupted"], true);
        }
    }
}

}  // namespace
}  // namespace rk
