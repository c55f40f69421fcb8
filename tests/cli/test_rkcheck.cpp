// rkcheck as another program sees it: arguments, output, exit status.

#include "platform/codepage.h"
#include "tests/support/check_fixture.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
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

Result Rkcheck(const std::vector<std::string>& args) {
    test::TempFile errFile("");
    std::string cmd = Quote(RKCHECK_PATH);
    for (const auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote(errFile.Path());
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

TEST(rkcheck, file_that_cannot_be_read) {
    for (std::string path : {"/nonexistent/x.txt", "/tmp"}) {
        const Result r = Rkcheck(Std({}, path));
        EXPECT_EQ(r.status, 3) << path;
        EXPECT_EQ(r.out, "") << path;
        EXPECT_EQ(r.err, "Fehler beim Öffnen von " + path + "\n") << path;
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
