// The output formats of rkcheck, driven with findings made here: exact output of each format,
// escaping, file URIs, fingerprints, and which findings the noise control lets through.

#include "check/check_run.h"
#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"
#include "cli/writer_log.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace rk::cli {
namespace {

// Fields as a record layout would name them.
const FieldDef kDiagnoseDatum{"03", "Diagnose-Datum", 0, 4};
const FieldDef kDvrNr{"00", "DVR-Nr.", 89, 7};

// Plain copy of the members a Finding carries, so a test can change one of them (as the
// fingerprint test does) and then build a fresh Finding with Get. The finding's code is not stored
// here; Render reads it from def.
struct Sample {
    const MessageDef* def;
    std::uint64_t line;
    int record;
    std::string voucher;
    const FieldDef* field;
    unsigned column, length;
    std::string value, text;

    // Copies every member across one by one. Nothing else in Finding is set, so each sample
    // differs only in these values.
    Finding Get() const {
        Finding f;
        f.def = def;
        f.line = line;
        f.record = record;
        f.voucher = voucher;
        f.field = field;
        f.column = column;
        f.length = length;
        f.value = value;
        f.text = text;
        return f;
    }
};

// One finding with a field, one about a whole voucher, one whose value needs escaping.
const std::vector<Sample> kSamples = {
    {&msg::F32Diagnose, 43, 41, "00013", &kDiagnoseDatum, 58, 4, "2806",
     "00041 00013 F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig im Behandlungsquartal 03!"},
    {&msg::W14, 54, 52, "00016", nullptr, 0, 0, "",
     "00052 00016 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00016 ohne Leistungen!"},
    {&msg::W25, 1, 1, "", &kDvrNr, 90, 7, "Ä;\"x\\  ",
     "00001       W25 DVR-Nr. ist nicht numerisch, sondern: Ä;\"x\\  "},
};

// What a writer wrote, read back from an unnamed file.
class Capture {
public:
    // std::tmpfile gives an unnamed file that is removed when it is closed, and OutStream writes
    // to its descriptor through a buffer of the given capacity. m_file is declared before m_out,
    // so it is opened before fileno is taken. Reordering the two members would hand OutStream a
    // descriptor from a file not yet opened.
    explicit Capture(std::size_t capacity = OutStream::kDefaultCapacity)
        : m_file(std::tmpfile()), m_out(fileno(m_file), capacity) {}
    ~Capture() { std::fclose(m_file); }
    OutStream& Out() { return m_out; }
    // Flushes first, so bytes still in the buffer reach the file before it is read back.
    std::string Text() {
        m_out.Flush();
        std::string text;
        char buf[65536];
        ssize_t n;
        // pread takes an explicit offset and leaves the descriptor's position alone. The loop ends
        // when pread returns 0 at the end or -1 on error. For example, 70000 bytes come back as
        // reads of 65536 and 4464, then 0.
        for (off_t at = 0; (n = ::pread(fileno(m_file), buf, sizeof buf, at)) > 0; at += n)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }

private:
    std::FILE* m_file;
    OutStream m_out;
};

// Runs `format` over the samples as one checked file, or as one that could not be read.
std::string Render(Format format, bool read = true, const std::string& path = "abrechnung.txt") {
    // Runs the call order the writers are driven with: BeginFile, then Add for each finding, then
    // EndFile, then Finish.
    Capture capture;
    // The third argument is the tool version; the SARIF test finds it again as the driver version
    // "9.8.7".
    auto writer = MakeWriter(format, capture.Out(), "9.8.7");
    CheckRun run;
    CodeCounts counts;
    RunOutcome outcome;
    writer->BeginFile(path);
    // Read case: all three samples are added, and their codes are counted for the per-code counts.
    if (read) {
        for (const Sample& s : kSamples) {
            counts.Add(s.def->code);
            writer->Add(s.Get());
        }
        // These run values show up in the JSON document as records 01 and 03, the Mitglieder case
        // count, the doctor name and the positions list [[1234,3]].
        run.m_nAnzahl01 = 2;
        run.m_nAnzahl03 = 5;
        run.m_nFaelleMitglieder = 2;
        run.m_strDiskArztname = "DR. MÜLLER";
        run.m_listPositions.AddPosition({1234, 3});
        outcome.result = RunResult::Errors;
    } else {
        outcome.result = RunResult::NotRead;
        outcome.failure = ReadFailure::NotFound;
        outcome.message = "Fehler beim Öffnen von " + path;
    }
    writer->EndFile({run, outcome, counts});
    writer->Finish();
    // Checked here, so every format test also proves that the writer reports no failure.
    EXPECT_FALSE(writer->Failed());
    return capture.Text();
}

TEST(writers, text_is_the_message_lines) {
    // Each finding's text becomes one line. A file that could not be read produces no output at
    // all.
    EXPECT_EQ(Render(Format::Text), kSamples[0].text + "\n" + kSamples[1].text + "\n" + kSamples[2].text + "\n");
    EXPECT_EQ(Render(Format::Text, false), "");
}

TEST(writers, gcc_lines_point_at_the_field_or_the_line) {
    EXPECT_EQ(Render(Format::Gcc),
              "abrechnung.txt:43:58: error: " + kSamples[0].text + " [F32]\n" +       //
                  "abrechnung.txt:54:1: warning: " + kSamples[1].text + " [W14]\n" +  //
                  "abrechnung.txt:1:90: warning: " + kSamples[2].text + " [W25]\n");
    EXPECT_EQ(Render(Format::Gcc, false), "");
}

TEST(writers, csv_is_a_table_for_german_spreadsheets) {
    // Starts with a UTF-8 byte order mark, uses semicolons between columns and ends rows with
    // CRLF.
    const std::string head =
        "\xEF\xBB\xBF"
        "Datei;Zeile;Satz;Schein;Code;Art;Feld;Spalte;Länge;Wert;Meldung\r\n";
    // Without a field, the field, column, length and value cells stay empty. A cell holding a
    // semicolon or a quote is put in quotes and its quotes are doubled; the backslash passes
    // unchanged.
    EXPECT_EQ(Render(Format::Csv), head + "abrechnung.txt;43;41;00013;F32;Fehler;Diagnose-Datum;58;4;2806;" +
                                       kSamples[0].text + "\r\n" + "abrechnung.txt;54;52;00016;W14;Warnung;;;;;" +
                                       kSamples[1].text + "\r\n" +
                                       "abrechnung.txt;1;1;;W25;Warnung;DVR-Nr.;90;7;\"Ä;\"\"x\\  \";"
                                       "\"00001       W25 DVR-Nr. ist nicht numerisch, sondern: Ä;\"\"x\\  \"\r\n");
    // An unreadable file still gets the header row, and nothing after it.
    EXPECT_EQ(Render(Format::Csv, false), head);
    // A path that holds a semicolon adds no row either.
    EXPECT_EQ(Render(Format::Csv, false, "a;b.txt").substr(head.size()), "");
}

TEST(writers, json_keeps_the_keys_of_before_and_adds_the_findings) {
    // The three texts as JSON strings. t2 shows the quote and the backslash escaped, while Ä stays
    // as UTF-8.
    const std::string t0 =
        R"("00041 00013 F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig im Behandlungsquartal 03!")";
    const std::string t1 = R"("00052 00016 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00016 ohne Leistungen!")";
    const std::string t2 = R"("00001       W25 DVR-Nr. ist nicht numerisch, sondern: Ä;\"x\\  ")";
    // The whole document on one line: the result and count keys come first, then formatVersion,
    // file, findings and counts. A finding without a field gets "field":null, and the document
    // ends with a newline.
    EXPECT_EQ(Render(Format::Json),
              R"({"result":"F","messages":[)" + t0 + "," + t1 + "," + t2 +
                  R"(],"records":{"01":2,"02":0,"03":5,"06":0},"declared":{"01":0,"02":0,"03":0,"06":0},)"
                  R"("cases":{"Mitglieder":2,"Bauern":0,"GkkAndere":0,"Fremdkassen":0,"Grenzgaenger":0,"Ewr":0,)"
                  R"("Fuersorge":0,"Kriegsbeschaedigte":0,"Eisenbahn":0},"positions":[[1234,3]],)"
                  R"("doctor":{"name":"DR. MÜLLER","place":""},"formatVersion":1,"file":"abrechnung.txt","findings":[)"
                  R"({"code":"F32","severity":"error","line":43,"record":41,"voucher":"00013",)"
                  R"("field":{"name":"Diagnose-Datum","column":58,"length":4},"value":"2806","text":)" +
                  t0 + "}," +
                  R"({"code":"W14","severity":"warning","line":54,"record":52,"voucher":"00016","field":null,)"
                  R"("value":"","text":)" +
                  t1 + "}," +
                  R"({"code":"W25","severity":"warning","line":1,"record":1,"voucher":"",)"
                  R"("field":{"name":"DVR-Nr.","column":90,"length":7},"value":"Ä;\"x\\  ","text":)" +
                  t2 + "}" + R"(],"counts":{"F32":1,"W14":1,"W25":1}})" + "\n");
}

TEST(writers, json_of_a_file_that_could_not_be_read_is_a_valid_empty_document) {
    // Parsing proves the document is well-formed even though nothing was read.
    const auto j = nlohmann::json::parse(Render(Format::Json, false, "/x/fehlt.txt"));
    // The result is "F" even with no findings at all.
    EXPECT_EQ(j["result"], "F");
    EXPECT_EQ(j["error"], "Fehler beim Öffnen von /x/fehlt.txt");
    EXPECT_EQ(j["file"], "/x/fehlt.txt");
    EXPECT_EQ(j["messages"], nlohmann::json::array());
    EXPECT_EQ(j["findings"], nlohmann::json::array());
    EXPECT_EQ(j["counts"], nlohmann::json::object());
    EXPECT_EQ(j["formatVersion"], kJsonFormatVersion);
}

TEST(writers, json_lists_longer_than_the_buffers_go_through_the_temporary_files) {
    Capture capture;
    auto writer = MakeJsonWriter(capture.Out());
    CheckRun run;
    CodeCounts counts;
    writer->BeginFile("gross.txt");
    constexpr int kMany = 30000;  // about 3 MB of messages and 9 MB of findings
    for (int i = 0; i < kMany; ++i) {
        // Cycles through the three samples. Each finding's record is set to its index so the last
        // one can be told apart.
        Finding f = kSamples[static_cast<std::size_t>(i % 3)].Get();
        f.record = i;
        counts.Add(f.code());
        writer->Add(f);
    }
    writer->EndFile({run, RunOutcome{RunResult::Errors}, counts});
    writer->Finish();
    // ASSERT stops here, so a failed writer never reaches the parse.
    ASSERT_EQ(writer->Failure(), "");
    const auto j = nlohmann::json::parse(capture.Text());
    ASSERT_EQ(j["messages"].size(), static_cast<std::size_t>(kMany));
    ASSERT_EQ(j["findings"].size(), static_cast<std::size_t>(kMany));
    // The last entry must carry record 29999, showing the order survived.
    EXPECT_EQ(j["findings"][kMany - 1]["record"], kMany - 1);
    // 29999 % 3 is 2, so the last message is the text of kSamples[2].
    EXPECT_EQ(j["messages"][kMany - 1], kSamples[(kMany - 1) % 3].text);
    // 30000 findings spread evenly over three codes give 10000 F32.
    EXPECT_EQ(j["counts"]["F32"], kMany / 3);
}

TEST(writers, json_without_a_temporary_folder_says_so) {
    // The old value is copied now, because setenv may invalidate the pointer getenv returned.
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    ::setenv("TMPDIR", "/nonexistent/tmp", 1);
    Capture capture;
    auto writer = MakeJsonWriter(capture.Out());
    // The failure already shows after BeginFile and a single Add, without Finish being called.
    writer->BeginFile("a.txt");
    writer->Add(kSamples[0].Get());
    // Restores TMPDIR before the checks, so later tests see the original environment.
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_TRUE(writer->Failed());
    // The reason names the folder and the cause.
    EXPECT_EQ(writer->Failure(),
              "Fehler beim Zwischenspeichern der Ausgabe: temporäre Datei in /nonexistent/tmp konnte nicht "
              "angelegt werden (Verzeichnis fehlt)");
}

TEST(writers, sarif_results_carry_rule_place_and_fingerprint) {
    const std::string doc = Render(Format::Sarif);
    const auto j = nlohmann::json::parse(doc);
    const auto& run = j["runs"][0];
    EXPECT_EQ(j["version"], "2.1.0");
    EXPECT_EQ(run["tool"]["driver"]["name"], "rkcheck");
    EXPECT_EQ(run["tool"]["driver"]["version"], "9.8.7");
    // Everything after the rules, exactly; the fingerprints must never change, or services lose track.
    const std::string tail = doc.substr(doc.find("\"results\":["));
    // endColumn is startColumn plus length: 58+4=62 and 90+7=97. W14 has no field, so it gets
    // startColumn 1 and no endColumn. Each result sits on its own line.
    EXPECT_EQ(
        tail,
        R"("results":[)"
        "\n"
        R"({"ruleId":"F32","ruleIndex":34,"level":"error","message":{"text":)"
        R"("00041 00013 F32 HÖLZL BARBARA, SVN: 9314240913 Diagnose-Datum Monat: 2806 ungültig im )"
        R"(Behandlungsquartal 03!"},"locations":[{"physicalLocation":{"artifactLocation":)"
        R"({"uri":"abrechnung.txt","index":0},"region":{"startLine":43,"startColumn":58,"endColumn":62}}}],)"
        R"("partialFingerprints":{"rkFinding/v1":"be926fe3c9a03716"}},)"
        "\n"
        R"({"ruleId":"W14","ruleIndex":14,"level":"warning","message":{"text":)"
        R"("00052 00016 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00016 ohne Leistungen!"},)"
        R"("locations":[{"physicalLocation":{"artifactLocation":{"uri":"abrechnung.txt","index":0},)"
        R"("region":{"startLine":54,"startColumn":1}}}],"partialFingerprints":{"rkFinding/v1":"f948d70ccc1b14ef"}},)"
        "\n"
        R"({"ruleId":"W25","ruleIndex":26,"level":"warning","message":{"text":)"
        R"("00001       W25 DVR-Nr. ist nicht numerisch, sondern: Ä;\"x\\  "},"locations":[{)"
        R"("physicalLocation":{"artifactLocation":{"uri":"abrechnung.txt","index":0},"region":)"
        R"({"startLine":1,"startColumn":90,"endColumn":97}}}],"partialFingerprints":{"rkFinding/v1":"d1fa60f4f2a96b95"}})"
        "\n"
        R"(],"artifacts":[{"location":{"uri":"abrechnung.txt"}}],)"
        R"("invocations":[{"executionSuccessful":true}]}]})"
        "\n");
    // One rule per code, each result's index naming its rule.
    const auto& rules = run["tool"]["driver"]["rules"];
    // Each result's ruleIndex must point at the rule with the same id.
    for (const auto& result : run["results"])
        EXPECT_EQ(rules[result["ruleIndex"].get<std::size_t>()]["id"], result["ruleId"]);
    // The set collapses message definitions that share a code, since there is one rule per code.
    std::set<std::string> codes;
    for (const MessageDef& def : AllMessages()) codes.emplace(def.code);
    EXPECT_EQ(rules.size(), codes.size());
    // Spot check of one rule's position and its default level.
    EXPECT_EQ(rules[19]["id"], "W18");
    EXPECT_EQ(rules[19]["defaultConfiguration"]["level"], "warning");
}

TEST(writers, sarif_of_a_file_that_could_not_be_read_has_no_results_and_says_why) {
    // An unreadable file yields an empty results array, executionSuccessful false, and the outcome
    // message as a notification.
    const auto j = nlohmann::json::parse(Render(Format::Sarif, false, "fehlt.txt"));
    const auto& run = j["runs"][0];
    EXPECT_EQ(run["results"], nlohmann::json::array());
    EXPECT_EQ(run["invocations"][0]["executionSuccessful"], false);
    EXPECT_EQ(run["invocations"][0]["toolExecutionNotifications"][0]["message"]["text"],
              "Fehler beim Öffnen von fehlt.txt");
}

TEST(writers, sarif_names_the_file_as_a_uri_reference) {
    const struct {
        std::string path, uri;
    } cases[] = {
        {"abrechnung.txt", "abrechnung.txt"},
        {"dir/sub dir/Ä#1%.txt", "dir/sub%20dir/%C3%84%231%25.txt"},
        {"c:x.txt", "c%3Ax.txt"},  // would read as a scheme
        {"../a?b.txt", "../a%3Fb.txt"},
        {"/var/tmp/a b.txt", "file:///var/tmp/a%20b.txt"},
    };
    // The artifact and the result location must carry the same URI.
    for (const auto& c : cases) {
        const auto j = nlohmann::json::parse(Render(Format::Sarif, true, c.path));
        const auto& run = j["runs"][0];
        EXPECT_EQ(run["artifacts"][0]["location"]["uri"], c.uri) << c.path;
        EXPECT_EQ(run["results"][0]["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], c.uri) << c.path;
    }
}

TEST(writers, sarif_fingerprints_follow_the_finding_not_its_place) {
    // Renders a single finding in its own writer, without EndFile, and returns its fingerprint.
    auto fingerprint = [](const Sample& s) {
        Capture capture;
        auto writer = MakeSarifWriter(capture.Out(), "1");
        writer->BeginFile("a.txt");
        writer->Add(s.Get());
        writer->Finish();
        return nlohmann::json::parse(capture.Text())["runs"][0]["results"][0]["partialFingerprints"]["rkFinding/v1"]
            .get<std::string>();
    };
    // Line, record and the record number at the start of the text all shift by 7 (41 to 48), yet
    // the fingerprint must stay the same.
    Sample moved = kSamples[0];
    moved.line += 7;
    moved.record += 7;
    moved.text.replace(0, 5, "00048");
    EXPECT_EQ(fingerprint(moved), fingerprint(kSamples[0]));
    // A change to the value, the voucher, the message or the field must each give a different
    // fingerprint.
    for (auto change : std::vector<std::function<void(Sample&)>>{
             [](Sample& s) { s.value = "2807"; }, [](Sample& s) { s.voucher = "00014"; },
             [](Sample& s) { s.def = &msg::F33Diagnose; }, [](Sample& s) { s.field = &kDvrNr; }}) {
        Sample other = kSamples[0];
        change(other);
        EXPECT_NE(fingerprint(other), fingerprint(kSamples[0]));
    }
}

// On a terminal the control characters go out as text; a pipe or a file gets the bytes.
TEST(out_stream, shows_control_characters_as_told) {
    using CC = ControlCharacters;
    const struct {
        CC how;
        std::string in, out;
    } cases[] = {
        {CC::Raw, std::string("a\x1b[2J\a\0\x7f\xc2\x9d\t\rb\r\n", 15),
         std::string("a\x1b[2J\a\0\x7f\xc2\x9d\t\rb\r\n", 15)},
        {CC::AsText, std::string("a\x1b[2J\a\0\x7f\xc2\x9d\t\rb\r\n", 15),
         "a\\x1b[2J\\x07\\x00\\x7f\\x9d\\x09\\x0db\r\n"},
        {CC::AsText, "Ä\xc2\xa0ß€\n\n", "Ä\xc2\xa0ß€\n\n"},  // no-break space and the like are no C1
        {CC::AsText, "\r", "\\x0d"},                         // a line end only with its line feed
        {CC::AsJson, "{\"a\":\"\\u001b\x7f\xc2\x85\\n\xc2\xa0\"}\n", "{\"a\":\"\\u001b\\u007f\\u0085\\n\xc2\xa0\"}\n"},
    };
    // A fresh Capture for each case, so no filter setting carries over.
    for (const auto& c : cases) {
        Capture capture;
        capture.Out().ShowControlCharacters(c.how);
        capture.Out().Write(c.in);
        EXPECT_EQ(capture.Text(), c.out) << c.in;
    }
}

// A file copied onto a terminal in pieces: a character or a line end that a piece cuts in two is
// still seen whole.
TEST(out_stream, copies_a_file_through_the_filter_without_cutting_characters) {
    using CC = ControlCharacters;
    // Holds a two-byte C1 character, a CRLF, and a DEL at the very end.
    const std::string content = "abc\xc2\x9dxy\r\nz\x7f";
    std::FILE* source = std::tmpfile();
    // pwrite writes at offset 0 without moving the file position.
    ASSERT_EQ(::pwrite(fileno(source), content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    const struct {
        CC how;
        std::string out;
    } cases[] = {
        {CC::Raw, content},
        {CC::AsText, "abc\\x9dxy\r\nz\\x7f!"},
        {CC::AsJson, "abc\\u009dxy\r\nz\\u007f!"},
    };
    for (const auto& c : cases) {
        // Capacities of 2 to 5 bytes cut the two-byte character and the CRLF across buffer
        // boundaries; 1024 takes everything at once.
        for (const std::size_t capacity : {2u, 3u, 4u, 5u, 1024u}) {
            Capture capture(capacity);
            capture.Out().ShowControlCharacters(c.how);
            EXPECT_TRUE(capture.Out().CopyFrom(fileno(source), content.size()));
            // Writing after the copy shows the trailing DEL was handled and the stream goes on.
            capture.Out().Write("!");
            EXPECT_EQ(capture.Text(), c.how == CC::Raw ? content + "!" : c.out) << capacity;
        }
    }
    std::fclose(source);
}

// A failed write stops the stream and keeps its reason.
TEST(out_stream, a_failed_write_says_why) {
    // On Linux, every write to /dev/full fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    {
        // With a 16-byte buffer, the 23-byte write has to reach the descriptor at once, so the
        // failure shows right after Write.
        OutStream out(full, 16);
        EXPECT_EQ(out.Failure(), "");
        out.Write("more than sixteen bytes");
        EXPECT_TRUE(out.Failed());
        EXPECT_EQ(out.Error(), ENOSPC);
        EXPECT_EQ(out.Failure(), "Fehler beim Schreiben der Ausgabe: kein Speicherplatz mehr auf dem Datenträger");
    }
    ::close(full);
}

TEST(json_text, strings_are_escaped_and_always_valid_utf8) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain", "\"plain\""},
        // Long enough to be read eight bytes at a time, with the odd byte in every place.
        {"0123456789abcdef\"0123456\\", R"("0123456789abcdef\"0123456\\")"},
        {"01234567\x1f"
         "89abcdefäöü€0123456789",
         "\"01234567\\u001f89abcdefäöü€0123456789\""},
        {"a\"b\\c/", R"("a\"b\\c/")"},
        {std::string("\0\x1f\t\n\r\b\f\x7f", 8), R"("\u0000\u001f\t\n\r\b\f)"
                                                 "\x7f\""},
        {"ä€\xF0\x9D\x84\x9E", "\"ä€\xF0\x9D\x84\x9E\""},
        {"a\xFF"
         "b",
         "\"a\xEF\xBF\xBD"
         "b\""},                                                                       // not UTF-8 at all
        {"\xE2\x82", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // cut short
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                                  // overlong
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // surrogate
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // beyond U+10FFFF
    };
    // Each output is also parsed back; a non-empty input must never turn into an empty string.
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_EQ(nlohmann::json::parse(out).get<std::string>().empty(), c.in.empty()) << c.in;
    }
}

// Records what reaches the writer.
class Recorder : public FindingWriter {
public:
    // Codes that reached the writer, each followed by a space.
    std::string codes;
    void BeginFile(std::string_view) override {}
    void Add(const Finding& f, Comparison) override { (codes += f.code()) += ' '; }
    void EndFile(const FileResult&) override {}
    void Finish() override {}
    bool Failed() const override { return false; }
    std::string Failure() const override { return {}; }
};

// Nine findings go in, three per code. The selection changes only what reaches the writer.
TEST(writer_log, chooses_what_is_printed_and_counts_everything) {
    const struct {
        Selection selection;
        std::string printed;
    } cases[] = {
        {{}, "F32 W14 W25 F32 W14 W25 F32 W14 W25 "},         {{.errorsOnly = true}, "F32 F32 F32 "},
        {{.warningsOnly = true}, "W14 W25 W14 W25 W14 W25 "}, {{.maxPerCode = 1}, "F32 W14 W25 "},
        {{.errorsOnly = true, .maxPerCode = 2}, "F32 F32 "},  {{.maxPerCode = 0}, ""},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        WriterLog log(recorder, c.selection);
        log.BeginFile("a.txt");
        for (int i = 0; i < 9; ++i) log.Add(kSamples[static_cast<std::size_t>(i % 3)].Get());
        EXPECT_EQ(recorder.codes, c.printed);
        std::string counts;
        // The counts include every finding, whatever the selection let through, and come out in
        // code order.
        log.Counts().ForEach([&](std::string_view code, std::uint64_t n) {
            counts += std::string(code) + "=" + std::to_string(n) + " ";
        });
        EXPECT_EQ(counts, "F32=3 W14=3 W25=3 ");
    }
}

}  // namespace
}  // namespace rk::cli
