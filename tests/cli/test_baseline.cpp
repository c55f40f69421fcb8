// The comparison with an earlier check: which findings are new, known or gone, and the reading
// of the earlier JSON output with every way it can be wrong.

#include "check/check_run.h"
#include "cli/baseline.h"
#include "cli/json_reader.h"
#include "cli/out_stream.h"
#include "tests/support/check_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rk::cli {
namespace {

// A finding as the tests name it: its rule, voucher and value; its line says where it stood.
struct Seen {
    // Make dereferences def for its code and its field, so each Seen must point at a message
    // definition; voucher and value are copied into the finding as they stand, empty strings
    // included.
    const MessageDef* def;
    std::string voucher, value;
};

// The texts of the findings, kept alive while the baseline copies them.
struct Made {
    std::string text;
    Finding finding;
};

// Uses line both as the finding's line and as its record number; finding.text is left unset, and
// each caller that needs it sets it from m.text after Make has returned.
Made Make(const Seen& s, std::uint64_t line) {
    Made m;
    m.text = std::string(s.def->code) + " " + s.voucher + " " + s.value + " @" + std::to_string(line);
    m.finding.def = s.def;
    m.finding.field = s.def->field;
    m.finding.line = line;
    // The cast to int does not truncate, because the tests only pass small lines.
    m.finding.record = static_cast<int>(line);
    m.finding.voucher = s.voucher;
    m.finding.value = s.value;
    return m;
}

// Compares `now` with `before` (as the findings of one file); the marks of `now` ("K" known,
// "N" new) and the places in `before` of those that are gone.
std::pair<std::string, std::vector<std::uint64_t>> Compare(const std::vector<Seen>& before,
                                                           const std::vector<Seen>& now, std::uint64_t shift) {
    Baseline baseline;
    baseline.AddFile("a.txt");
    for (std::size_t i = 0; i < before.size(); ++i) {
        Made m = Make(before[i], i);
        m.finding.text = m.text;
        baseline.AddFinding(m.finding);
    }
    baseline.Seal();
    BaselineMatcher matcher(baseline, baseline.FileFor("a.txt"));
    std::string marks;
    for (std::size_t i = 0; i < now.size(); ++i) {
        Made m = Make(now[i], i + shift);
        m.finding.text = m.text;
        // One letter per finding of `now`, in its order.
        marks += matcher.Match(m.finding) == Comparison::Known ? "K" : "N";
    }
    std::vector<std::uint64_t> gone;
    // Read after every Match call: the findings of `before` that no finding of `now` took. Their
    // line is their index in `before`, so removing b from {a, b, w} gives {1}.
    for (const Finding& f : matcher.Fixed()) gone.push_back(f.line);
    return {marks, gone};
}

TEST(baseline, findings_match_by_code_voucher_field_and_value_not_by_place) {
    const Seen a{&msg::F32Diagnose, "00013", "2806"};
    const Seen b{&msg::W21, "00017", ""};
    const Seen w{&msg::W14, "00020", ""};  // about the whole voucher: no field
    const Seen aOtherValue{&msg::F32Diagnose, "00013", "2807"};
    const Seen aOtherVoucher{&msg::F32Diagnose, "00014", "2806"};
    const Seen aOtherField{&msg::F32Leistung, "00013", "2806"};  // same code, another field
    const struct {
        const char* name;
        std::vector<Seen> before, now;
        std::uint64_t shift;  // lines inserted before the findings of now
        std::string marks;
        std::vector<std::uint64_t> gone;
    } cases[] = {
        {"the same findings", {a, b, w}, {a, b, w}, 0, "KKK", {}},
        {"records inserted before them", {a, b, w}, {a, b, w}, 40, "KKK", {}},
        {"a record removed", {a, b, w}, {a, w}, 0, "KK", {1}},
        {"a record inserted", {a, w}, {a, b, w}, 7, "KNK", {}},
        {"another order", {a, b, w}, {w, a, b}, 3, "KKK", {}},
        {"another value", {a}, {aOtherValue}, 0, "N", {0}},
        {"another voucher", {a}, {aOtherVoucher}, 0, "N", {0}},
        {"another field of the code", {a}, {aOtherField}, 0, "N", {0}},
        {"each earlier finding matches once", {a, a}, {a, a, a}, 0, "KKN", {}},
        {"repeated findings gone from the end", {a, b, a, a}, {a, b}, 0, "KK", {2, 3}},
        {"nothing before", {}, {a, b}, 0, "NN", {}},
        {"nothing now", {a, b}, {}, 0, "", {0, 1}},
    };
    for (const auto& c : cases) {
        const auto [marks, gone] = Compare(c.before, c.now, c.shift);
        EXPECT_EQ(marks, c.marks) << c.name;
        EXPECT_EQ(gone, c.gone) << c.name;
    }
}

TEST(baseline, a_file_is_found_by_its_path_else_by_a_name_no_other_file_has) {
    Baseline baseline;
    // The files get the indices 0 to 3 in the order they are added.
    for (const char* path : {"q1/a.txt", "q1/b.txt", "q2/b.txt", "c.txt"}) baseline.AddFile(path);
    baseline.Seal();
    const struct {
        const char* path;
        int file;
    } cases[] = {
        {"q1/a.txt", 0}, {"q2/b.txt", 2}, {"other/a.txt", 0},
        {"c.txt", 3},    {"x/c.txt", 3},  {"other/b.txt", -1},  // two files of that name: which?
        {"d.txt", -1},
    };
    // An exact path wins, as q2/b.txt giving 2 shows even though its name is shared. Otherwise the
    // last name counts only if exactly one file has it: other/a.txt gives 0, but b.txt is in both
    // q1 and q2, so other/b.txt gives -1.
    for (const auto& c : cases) EXPECT_EQ(baseline.FileFor(c.path), c.file) << c.path;
    // A file the baseline does not know: all its findings are new, none gone.
    BaselineMatcher none(baseline, -1);
    Made m = Make({&msg::W21, "00001", ""}, 1);
    EXPECT_EQ(none.Match(m.finding), Comparison::New);
    EXPECT_TRUE(none.Fixed().empty());
}

// What the JSON writer writes for `files`, each with the findings of `seen`.
std::string JsonOf(const std::vector<std::string>& files, const std::vector<Seen>& seen, bool several) {
    // The writer writes to the descriptor of a temporary file. The inner block ends the writer's
    // and the stream's lifetimes before the file is rewound and read back.
    std::FILE* tmp = std::tmpfile();
    std::string doc;
    {
        OutStream out(fileno(tmp));
        // The first option chooses between the document of one file and the one with a "files"
        // list.
        auto writer = MakeJsonWriter(out, {several, false});
        CheckRun run;
        CodeCounts counts;
        // Every file is ended with the same Errors result and empty counts; the findings read back
        // do not depend on them.
        const RunOutcome outcome{RunResult::Errors};
        for (const std::string& path : files) {
            writer->BeginFile(path);
            for (std::size_t i = 0; i < seen.size(); ++i) {
                Made m = Make(seen[i], 100 + i);
                m.finding.text = m.text;
                m.finding.column = 7;
                m.finding.length = m.finding.field ? m.finding.field->length : 0;
                writer->Add(m.finding);
            }
            writer->EndFile({run, outcome, counts});
        }
        writer->Finish();
    }
    char buf[65536];
    std::size_t n;
    std::rewind(tmp);
    while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) doc.append(buf, n);
    std::fclose(tmp);
    return doc;
}

TEST(baseline, reads_back_what_the_json_output_wrote_of_one_file_or_several) {
    // The first value holds a quote and a backslash, which the writer has to escape. The third
    // finding has an empty voucher and a value whose length of seven bytes is given explicitly, so
    // the string holds exactly those bytes.
    const std::vector<Seen> seen = {{&msg::F32Diagnose, "00013", "28\"06\\"},
                                    {&msg::W14, "00016", ""},
                                    {&msg::W25, "", std::string("\x01\x1fÄ€", 7)}};
    for (const bool several : {false, true}) {
        const std::vector<std::string> files =
            several ? std::vector<std::string>{"a.txt", "q/b.txt"} : std::vector<std::string>{"a.txt"};
        Baseline baseline;
        std::string error;
        ASSERT_TRUE(baseline.Parse(JsonOf(files, seen, several), error)) << error;
        ASSERT_EQ(baseline.FileCount(), files.size());
        // The findings of all files form one sequence. With two files, index 3 is the first
        // finding of q/b.txt, which is why both the Seen and the line (100 + i % 3) are taken
        // modulo seen.size().
        ASSERT_EQ(baseline.FindingCount(), files.size() * seen.size());
        for (std::size_t i = 0; i < baseline.FindingCount(); ++i) {
            const Finding f = baseline.At(i);
            Made m = Make(seen[i % seen.size()], 100 + i % seen.size());
            EXPECT_EQ(f.def, m.finding.def) << i;
            EXPECT_EQ(f.field, m.finding.field) << i;
            EXPECT_EQ(f.voucher, m.finding.voucher) << i;
            EXPECT_EQ(f.value, m.finding.value) << i;
            EXPECT_EQ(f.text, m.text) << i;
            EXPECT_EQ(f.line, m.finding.line) << i;
            // A finding read back keeps column 7 only if it has a field.
            EXPECT_EQ(f.column, f.field ? 7u : 0u) << i;
        }
        // A one-file baseline knows only a.txt, so q/b.txt is unknown there.
        EXPECT_EQ(baseline.FileFor("q/b.txt"), several ? 1 : -1);
    }
}

TEST(baseline, a_document_that_is_no_json_output_of_this_version_is_refused_with_the_reason) {
    const std::string ours = " ist keine JSON-Ausgabe von rkcheck: ";
    const struct {
        std::string doc, error;
    } cases[] = {
        {"", ours + "die Datei ist leer"},
        {" \n ", ours + "die Datei ist leer"},
        {"[]", ours + "Zeile 1, Spalte 1: '{' erwartet"},
        {"\xFF", ours + "Zeile 1, Spalte 1: '{' erwartet, gefunden: das Byte 0xFF"},
        {"{\"file\":\"a\",\"findings\":[]}", ours + "Zeile 1, Spalte 27: \"formatVersion\" fehlt"},
        {"{\"formatVersion\":2,\"file\":\"a\",\"findings\":[]}",
         " hat die Formatversion 2, diese Version von rkcheck liest Version 1"},
        {"{\"files\":[{\"formatVersion\":1,\"file\":\"a\",\"findings\":[]},{\"formatVersion\":0}]}",
         " hat die Formatversion 0, diese Version von rkcheck liest Version 1"},
        {"{\"formatVersion\":1,\"findings\":[]}", ours + "Zeile 1, Spalte 34: \"file\" fehlt"},
        {"{\"formatVersion\":1,\"file\":\"a\"}", ours + "Zeile 1, Spalte 31: \"findings\" fehlt"},
        {"{\"formatVersion\":1,\"file\":\"a\",\"findings\":{}}",
         ours + "Zeile 1, Spalte 42: \"findings\" ist keine Liste"},
        {"{\"formatVersion\":1,\"file\":\"a\",\"findings\":[{\"text\":\"x\"}]}",
         ours + "Zeile 1, Spalte 55: Meldung ohne \"code\""},
        {"{\"formatVersion\":1,\"file\":\"a\",\"findings\":[{\"code\":\"F32\",\"line\":-1}]}",
         ours + "Zeile 1, Spalte 66: Zahl außerhalb des Bereichs"},
        {"{\"formatVersion\":1,\"file\":\"a\",\"findings\":[{\"code\":\"F32\"",
         ours + "Zeile 1, Spalte 56: ',' oder '}' erwartet, gefunden: das Ende der Datei"},
        {"{\"formatVersion\":1,\n\"file\":\"a\",\n\"findings\":[]} x",
         ours + "Zeile 3, Spalte 16: nach dem Ende des Dokuments folgt noch 'x'"},
        {"{\"formatVersion\":1.5}", ours + "Zeile 1, Spalte 21: ganze Zahl erwartet"},
        {"{\"files\":7}", ours + "Zeile 1, Spalte 10: \"files\" ist keine Liste"},
        {"{\"a\":\"\x01\"}", ours + "Zeile 1, Spalte 7: Steuerzeichen in einer Zeichenkette"},
        {"{\"a\":\"\\q\"}", ours + "Zeile 1, Spalte 9: unbekannte Escape-Folge \\q"},
        {"{\"a\":tru}", ours + "Zeile 1, Spalte 10: unbekanntes Wort (erwartet: true)"},
        {std::string(300, '[') + std::string(300, ']'), ours + "Zeile 1, Spalte 1: '{' erwartet"},
        {"{\"a\":" + std::string(300, '[') + std::string(300, ']') + "}",
         ours + "Zeile 1, Spalte 262: zu tief verschachtelt"},
    };
    // A missing key is reported just after the closing brace of its object. In
    // {"file":"a","findings":[]}, the brace is byte 26, hence column 27. Three hundred brackets at
    // the top are refused at column 1, because the top must be '{'. Inside {"a": the first '[' is
    // at column 6, so the one refused at column 262 is the 257th.
    for (const auto& c : cases) {
        Baseline baseline;
        std::string error;
        EXPECT_FALSE(baseline.Parse(c.doc, error)) << c.doc;
        EXPECT_EQ(error, "Vergleichsdatei" + c.error) << c.doc;
    }
}

TEST(baseline, a_file_that_cannot_be_read_is_named_with_the_reason) {
    // The file lies in a directory of its own; that directory is used as the second path that
    // cannot be read.
    const test::TempFile file("{\"formatVersion\":1,\"file\":\"a\",\"findings\":[]}", "alt.json");
    const struct {
        std::string path, error;
    } cases[] = {
        {"/nonexistent/alt.json",
         "Vergleichsdatei /nonexistent/alt.json kann nicht gelesen werden: Datei nicht gefunden"},
        {file.Dir(), "Vergleichsdatei " + file.Dir() + " kann nicht gelesen werden: ist ein Verzeichnis"},
    };
    for (const auto& c : cases) {
        Baseline baseline;
        std::string error;
        EXPECT_FALSE(baseline.Load(c.path, error));
        EXPECT_EQ(error, c.error);
    }
    Baseline baseline;
    std::string error;
    // The same content loads when given the file's own path.
    EXPECT_TRUE(baseline.Load(file.Path(), error)) << error;
}

TEST(baseline, long_documents_are_read_in_blocks) {
    // Strings with escapes that run across the reader's block boundaries.
    std::vector<Seen> seen;
    for (int i = 0; i < 20000; ++i)
        seen.push_back({&msg::W25, std::to_string(i), std::string(static_cast<std::size_t>(i % 70), '"') + "\x01Ä"});
    const test::TempFile file(JsonOf({"a.txt"}, seen, false), "alt.json");
    Baseline baseline;
    std::string error;
    ASSERT_TRUE(baseline.Load(file.Path(), error)) << error;
    ASSERT_EQ(baseline.FindingCount(), seen.size());
    // Checks every 997th finding, a sample spread over the whole document.
    for (std::size_t i = 0; i < seen.size(); i += 997) {
        EXPECT_EQ(baseline.At(i).value, seen[i].value) << i;
        EXPECT_EQ(baseline.At(i).voucher, seen[i].voucher) << i;
    }
}

TEST(baseline, a_plain_string_across_the_end_of_a_block_is_read_whole) {
    // The second block is shorter than the first, as the last block of a file is.
    for (const std::size_t length : {std::size_t{1} << 20, std::size_t{3} << 19}) {
        const std::vector<Seen> seen = {{&msg::W25, "00001", std::string(length, 'x')}, {&msg::W14, "00002", "y"}};
        const test::TempFile file(JsonOf({"a.txt"}, seen, false), "alt.json");
        Baseline baseline;
        std::string error;
        ASSERT_TRUE(baseline.Load(file.Path(), error)) << length << ": " << error;
        ASSERT_EQ(baseline.FindingCount(), 2u);
        EXPECT_EQ(baseline.At(0).value, seen[0].value);
        EXPECT_EQ(baseline.At(1).voucher, "00002");
    }
}

TEST(json_reader, reads_what_it_is_asked_for_and_skips_the_rest) {
    // One line mixes every kind of value, so Skip has something of each to pass over.
    JsonReader reader(R"( {"a": [1, -2, 3.5e1, true, false, null, {"x": "\u00e4\ud83d\ude00\n"}], "b": "c"} )");
    ASSERT_TRUE(reader.BeginObject());
    std::string key, value;
    ASSERT_TRUE(reader.NextKey(key));
    EXPECT_EQ(key, "a");
    ASSERT_TRUE(reader.BeginArray());
    std::int64_t n = 0;
    ASSERT_TRUE(reader.NextItem());
    ASSERT_TRUE(reader.Integer(n));
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(reader.NextItem());
    ASSERT_TRUE(reader.Integer(n));
    EXPECT_EQ(n, -2);
    // Skip passes over 3.5e1, true, false and null without reading them; Integer is only asked for
    // the first two values.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(reader.NextItem());
        ASSERT_TRUE(reader.Skip());
    }
    ASSERT_TRUE(reader.NextItem());
    ASSERT_TRUE(reader.BeginObject());
    ASSERT_TRUE(reader.NextKey(key));
    ASSERT_TRUE(reader.String(value));
    EXPECT_EQ(value, "ä\xF0\x9F\x98\x80\n");
    // A false NextKey is the end of the inner object, and the false NextItem after it is the end
    // of the array; after that the outer object goes on with the key "b".
    EXPECT_FALSE(reader.NextKey(key));
    EXPECT_FALSE(reader.NextItem());
    ASSERT_TRUE(reader.NextKey(key));
    ASSERT_TRUE(reader.Skip());
    EXPECT_FALSE(reader.NextKey(key));
    EXPECT_TRUE(reader.End());
    // Not Failed shows that the false answers above were ends, not errors.
    EXPECT_FALSE(reader.Failed()) << reader.Error();
}

}  // namespace
}  // namespace rk::cli
