// The manifest of a batch: what a good list gives, and the message for each way a line can be
// wrong, naming the line and the column.

#include "cli/file_list.h"
#include "cli/manifest.h"
#include "cli/summary.h"
#include "tests/support/check_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rk::cli {
namespace {

// The input carries a UTF-8 byte order mark, CRLF line ends, a blank line, a quoted field holding
// a semicolon, doubled quotes inside quoted fields, an absolute path, and rows shorter than the
// head or ending in empty fields. Exactly four entries must result, so the blank line yields none.
// Head names are matched regardless of order and case ("datei", "Quartal" first).
TEST(manifest, gives_each_file_its_inputs) {
    const std::string text =
        "\xEF\xBB\xBF"
        "Quartal;datei;HV;Name;Fach\r\n"
        "201103;a.txt;123456;\"Dr. Müller; Innere\";RAD\r\n"
        "\r\n"
        "201201;\"sub/b \"\"x\"\".txt\";654321\r\n"
        "201104;/abs/c.txt;1;\"\"\"Zum Arzt\"\"\";\n"
        "201102;d.txt;2;;";
    std::vector<ManifestEntry> entries;
    std::string error;
    // The third argument is joined before relative paths, so "a.txt" becomes "liste/a.txt", while
    // "/abs/c.txt" is kept as it stands.
    ASSERT_TRUE(ParseManifest(text, "l.csv", "liste/", entries, error)) << error;
    ASSERT_EQ(entries.size(), 4u);
    // Rows shorter than the head are accepted when only optional columns are missing: the b row
    // has three of five fields and gets empty Name and Fach, like the d row whose last two fields
    // are empty.
    const struct {
        std::string path, hv, quarter, name, fach;
    } expected[] = {
        {"liste/a.txt", "123456", "201103", "Dr. Müller; Innere", "RAD"},
        {"liste/sub/b \"x\".txt", "654321", "201201", "", ""},
        {"/abs/c.txt", "1", "201104", "\"Zum Arzt\"", ""},
        {"liste/d.txt", "2", "201102", "", ""},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, expected[i].path) << i;
        EXPECT_EQ(entries[i].inputs.hv, expected[i].hv) << i;
        EXPECT_EQ(entries[i].inputs.quarter, expected[i].quarter) << i;
        EXPECT_EQ(entries[i].inputs.name, expected[i].name) << i;
        EXPECT_EQ(entries[i].inputs.fach, expected[i].fach) << i;
    }
}

TEST(manifest, a_wrong_line_is_named_with_its_column) {
    const std::string head = "Datei;HV;Quartal\n";
    const struct {
        std::string text, error;
    } cases[] = {
        {"", "Zeile 1: Kopfzeile fehlt"},
        {"Datei;HV\n", "Zeile 1: Spalte Quartal fehlt"},
        {"Datei;HV;Quartal;Farbe\n",
         "Zeile 1: unbekannte Spalte \"Farbe\" (möglich: Datei, HV, Quartal, Fach, VNr, Name, Ort)"},
        {"Datei;HV;Quartal;hv\n", "Zeile 1: Spalte HV doppelt"},
        {head + "a.txt;123456;201103\nb.txt;12345A;201103\n", "Zeile 3, Spalte HV: HV-Nummer muss numerisch sein!"},
        {head + "a.txt;;201103\n", "Zeile 2, Spalte HV: Bitte zuerst HV-Nummer angeben!"},
        {head + "a.txt;1;201105\n", "Zeile 2, Spalte Quartal: Quartal muss mit 01, 02, 03 oder 04 enden!"},
        {head + "a.txt;1;2011\n", "Zeile 2, Spalte Quartal: Bitte zuerst Quartal in der Form JJJJQQ angeben!"},
        {head + "a.txt;1\n", "Zeile 2, Spalte Quartal: fehlt"},
        {head + ";1;201101\n", "Zeile 2, Spalte Datei: leer"},
        {head + "a.txt;1;201101;x\n", "Zeile 2: 4 Spalten, die Kopfzeile hat 3"},
        {head + "M\xFC"
                "ller.txt;1;201101\n",
         "Zeile 2, Spalte Datei: kein gültiges UTF-8 (die Liste bitte als UTF-8 speichern)"},
        {head + "a\x01.txt;1;201101\n", "Zeile 2, Spalte Datei: enthält ein Steuerzeichen"},
        {head + "\"a\nb\";1;201101\n", "Zeile 2, Spalte Datei: enthält ein Steuerzeichen"},
        {head + "a.txt;1;201101\n\"c;1;201101\n", "Zeile 3: Anführungszeichen nicht geschlossen"},
        {head + "\"a\"b;1;201101\n", "Zeile 2: nach dem schließenden Anführungszeichen folgt noch etwas"},
    };
    for (const auto& c : cases) {
        std::vector<ManifestEntry> entries;
        std::string error;
        // An empty folder is passed here, so paths stay as written; every message gets the prefix
        // "Manifest l.csv, ".
        EXPECT_FALSE(ParseManifest(c.text, "l.csv", "", entries, error)) << c.text;
        EXPECT_EQ(error, "Manifest l.csv, " + c.error) << c.text;
    }
}

// ReadManifest takes the folder from the list's own path, so a relative entry resolves beside the
// list file; a list that cannot be opened is reported with its path and the reason.
TEST(manifest, paths_are_taken_from_the_folder_of_the_list) {
    const test::TempFile list("Datei;HV;Quartal\na.txt;1;201101\n", "liste.csv");
    std::vector<ManifestEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadManifest(list.Path(), entries, error)) << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, list.Dir() + "/a.txt");
    EXPECT_FALSE(ReadManifest("/nonexistent/l.csv", entries, error));
    EXPECT_EQ(error, "Manifest /nonexistent/l.csv kann nicht gelesen werden: Datei nicht gefunden");
}

// Hidden files are included, and order is by byte value of the whole path: ".versteckt" comes
// first and "a/B.txt" before "a/c/d.txt". A link to a file is kept under its own name, the
// dangling "tot.txt" is left out, and the trailing slash on the folder gives no double slash.
TEST(file_list, a_folder_gives_every_regular_file_below_it_sorted_by_path) {
    const test::TempFile root("x", "b.txt");
    const std::string d = root.Dir();
    std::filesystem::create_directories(d + "/a/c");
    std::filesystem::create_directories(d + "/z");
    for (const char* name : {"a/c/d.txt", "a/B.txt", ".versteckt", "z/e.txt"}) std::ofstream(d + "/" + name) << "x";
    std::filesystem::create_symlink(d + "/b.txt", d + "/link.txt");
    std::filesystem::create_directory_symlink(d + "/a", d + "/z/schleife");  // not followed
    std::filesystem::create_symlink(d + "/fehlt", d + "/tot.txt");           // leads nowhere
    std::vector<BatchFile> files;
    const CheckInputs inputs;
    EXPECT_TRUE(AddPath(d + "/", &inputs, files));
    // A missing path makes AddPath return false but is still appended last, so it can be reported
    // with the other files later.
    EXPECT_FALSE(AddPath("/nonexistent/x.txt", &inputs, files));
    std::vector<std::string> paths;
    for (const BatchFile& f : files) paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{d + "/.versteckt", d + "/a/B.txt", d + "/a/c/d.txt", d + "/b.txt",
                                               d + "/link.txt", d + "/z/e.txt", "/nonexistent/x.txt"}));
    // files[3] is b.txt, holding the single byte "x", so the size is taken in bytes when the file
    // is added.
    EXPECT_EQ(files[3].size, 1u);
    EXPECT_EQ(BaseName("a/b.txt"), "b.txt");
    // A trailing slash is dropped before the last component is taken.
    EXPECT_EQ(BaseName("a/b/"), "b");
    EXPECT_EQ(BaseName("b.txt"), "b.txt");
}

// Code i is added i+1 times, so W21 (i=11) has 12 and F20 has 11; only the ten most frequent are
// listed, highest first, leaving out W11 and F10. 1234567890 bytes are 1234,6 MB (millions of
// bytes), and over 4,0 s give 308,6 MB/s, all written with a decimal comma.
TEST(summary, tells_how_the_files_ended_and_what_was_found_most) {
    Tally tally;
    tally.files = 12, tally.ok = 8, tally.warnings = 2, tally.errors = 1, tally.notRead = 1;
    for (int i = 0; i < 12; ++i)
        for (int n = 0; n <= i; ++n) tally.counts.Add(std::string(i % 2 ? "W" : "F") + std::to_string(10 + i));
    EXPECT_EQ(SummaryText(tally, 12, 1234567890, 4.0, false),
              "12 Dateien geprüft: 8 OK, 2 mit Warnungen, 1 mit Fehlern, 1 nicht lesbar\n"
              "Häufigste Codes: W21 12, F20 11, W19 10, F18 9, W17 8, F16 7, W15 6, F14 5, W13 4, F12 3\n"
              "Zeit: 4,0 s für 1234,6 MB (308,6 MB/s)\n");
    Tally one;
    one.files = one.ok = 1;
    one.anyCompared = true;
    one.compared.news = 3, one.compared.known = 10, one.compared.fixed = 2;
    // With the last argument true the line begins "Abgebrochen nach 1 von 2000"; at zero seconds
    // no rate is printed, and the Vergleich line appears because anyCompared is set.
    EXPECT_EQ(SummaryText(one, 2000, 0, 0.0, true),
              "Abgebrochen nach 1 von 2000 Dateien: 1 OK, 0 mit Warnungen, 0 mit Fehlern, 0 nicht lesbar\n"
              "Vergleich: 3 neu, 10 unverändert, 2 behoben\n"
              "Zeit: 0,0 s für 0,0 MB\n");
    // The time left is the remaining bytes over the current rate: 950 MB at 25 MB/s gives 38 s,
    // "0:38"; 990 MB at 10 MB/s gives "1:39"; 99999 MB at 1 MB/s gives 99999 s, "27:46:39". One
    // file is written "Datei", zero seconds give no rate, and nothing is left when all bytes are
    // done.
    const struct {
        std::uint64_t filesDone, files, bytesDone, bytes;
        double seconds;
        std::string line;
    } cases[] = {
        {0, 1, 0, 100, 0.0, "0 von 1 Datei"},
        {3, 2000, 50000000, 1000000000, 2.0, "3 von 2000 Dateien, 25,0 MB/s, noch 0:38"},
        {1999, 2000, 10000000, 1000000000, 1.0, "1999 von 2000 Dateien, 10,0 MB/s, noch 1:39"},
        {1, 2, 1000000, 100000000000, 1.0, "1 von 2 Dateien, 1,0 MB/s, noch 27:46:39"},
        {2, 2, 100, 100, 1.0, "2 von 2 Dateien, 0,0 MB/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressLine(c.filesDone, c.files, c.bytesDone, c.bytes, c.seconds), c.line) << c.line;
}

}  // namespace
}  // namespace rk::cli
