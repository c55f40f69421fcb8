// The parameter file rk2.par: its line, reading it back, and replacing it safely.

#include "app/parameter_file.h"
#include "tests/app/app_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <utility>

namespace rk {

// Google Test finds this printer by argument-dependent lookup, so it must stay in namespace rk and
// outside the unnamed namespace. In a failed comparison it shows the fields in the order datei,
// hvNr, quartal, vnr, arztname, ort, fach, separated by '|'.
void PrintTo(const ParameterValues& v, std::ostream* os) {
    *os << '{' << v.datei << '|' << v.hvNr << '|' << v.quartal << '|' << v.vnr << '|' << v.arztname << '|' << v.ort
        << '|' << v.fach << '}';
}

namespace {

using test::ReadFile;
using test::WorkDir;
using test::WriteFile;

// Valid values in the aggregate's field order; every test that needs an ordinary parameter set
// starts from these.
ParameterValues Sample() { return {"/data/abr.txt", "123456", "201103", "V1", "HUBERT", "QUELLDORF", "ALL"}; }

TEST(parameter_file, writes_one_line_of_blank_separated_and_fixed_width_parts) {
    const std::string line = FormatParameterLine(Sample());
    // Worked width: "/data/abr.txt 123456 201103 ## " takes 13+1+6+1+6+1+2+1 = 31 characters. The
    // fixed part then pads V1 to 5, HUBERT and QUELLDORF to 20 each and ALL to 5, so the line is
    // 31+5+20+20+5 = 81 long.
    EXPECT_EQ(line, "/data/abr.txt 123456 201103 ## V1   HUBERT              QUELLDORF           ALL  ");
    EXPECT_EQ(line.size(), 81u);
    // The line must parse back to exactly the values that produced it.
    EXPECT_EQ(ParseParameterText(line), Sample());
}

TEST(parameter_file, values_read_back_as_written) {
    struct Case {
        const char* name;
        ParameterValues written;
        ParameterValues read;
    };
    const std::string longName = "Dr. Maximilian Müller-Lüdenscheid";
    // Each case gives what is written and what must come back, and the two differ only where a
    // fixed width cuts a value. Blanks inside the path, runs of them, a trailing blank and a "##"
    // inside the path all survive, so the reader splits the path neither at blanks nor at the
    // first "##".
    const Case cases[] = {
        {"umlauts in name and place",
         {"/d/a.txt", "123456", "201103", "V1", "Jürgen Größ", "Graßendorf", "AM"},
         {"/d/a.txt", "123456", "201103", "V1", "Jürgen Größ", "Graßendorf", "AM"}},
        {"path with blanks",
         {"/home/ärztin/Abrechnung Q3/datei 1.txt", "123456", "201103", "V1", "N", "O", "AM"},
         {"/home/ärztin/Abrechnung Q3/datei 1.txt", "123456", "201103", "V1", "N", "O", "AM"}},
        {"path with double and trailing blanks",
         {"/a  b/c ", "1", "201104", "V", "N", "O", "F"},
         {"/a  b/c ", "1", "201104", "V", "N", "O", "F"}},
        {"path with ## in it",
         {"/x ## y/z.txt", "123456", "201103", "V1", "N", "O", "AM"},
         {"/x ## y/z.txt", "123456", "201103", "V1", "N", "O", "AM"}},
        {"long name cut to 20 characters",
         {"/d/a.txt", "123456", "201103", "V1", longName, "O", "AM"},
         {"/d/a.txt", "123456", "201103", "V1", "Dr. Maximilian Mülle", "O", "AM"}},
        {"name of exactly 20 umlauts",
         {"/d", "1", "201101", "V1", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöü", "Ort", "RAD"},
         {"/d", "1", "201101", "V1", "ÄÖÜäöüßÄÖÜäöüßÄÖÜäöü", "Ort", "RAD"}},
        {"specialty read back with 3 characters",
         {"/d", "1", "201101", "VVVVVV", "N", "O", "ABCDE"},
         {"/d", "1", "201101", "VVVVV", "N", "O", "ABC"}},
    };
    // The long name keeps its first 20 characters, "Dr. Maximilian Mülle", and twenty umlauts
    // survive whole, so the width counts characters, not UTF-8 bytes. The V-number is cut to 5,
    // and the specialty, though written 5 wide, reads back with only 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseParameterText(FormatParameterLine(c.written)), c.read);
    }
}

TEST(parameter_file, reads_files_from_windows_and_editors) {
    struct Case {
        const char* name;
        std::string bytes;
        ParameterValues read;
    };
    // In the Windows-1252 case the fixed fields are 20 bytes wide, one byte per umlaut, yet the
    // values must come back as the UTF-8 strings shown. A trailing CR LF, a leading UTF-8
    // byte-order mark and everything from a zero byte on must all be ignored.
    const Case cases[] = {
        {"Windows-1252",
         "C:\\ABR\\a.txt 123456 201103 ## V1   M\xFCller              Gra\xDF"
         "endorf          AM   ",
         {"C:\\ABR\\a.txt", "123456", "201103", "V1", "Müller", "Graßendorf", "AM"}},
        {"line end added by an editor", FormatParameterLine(Sample()) + "\r\n", Sample()},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + FormatParameterLine(Sample()), Sample()},
        {"text ends at a zero byte", FormatParameterLine(Sample()) + std::string("\0garbage", 8), Sample()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ParseParameterText has no failure result: whatever the bytes, it returns values.
        EXPECT_EQ(ParseParameterText(c.bytes), c.read);
    }
}

TEST(parameter_file, malformed_files_give_empty_or_short_values) {
    struct Case {
        const char* name;
        std::string text;
        ParameterValues read;
    };
    // Reading stops where the text ends and leaves the later fields empty: the empty text gives
    // all-empty values, and a fixed part that ends early fills only the fields it reaches. Leading
    // blanks and runs of blanks between the first tokens are skipped. The fourth token is taken as
    // the marker without its text being checked, as "XX" shows.
    const Case cases[] = {
        {"empty", "", {}},
        {"two tokens", "/d/a.txt 123456", {"/d/a.txt", "123456", "", "", "", "", ""}},
        {"no marker", "/d/a.txt 123456 201103", {"/d/a.txt", "123456", "201103", "", "", "", ""}},
        {"short fixed part",
         "/d/a.txt 123456 201103 ## V1   HUBER",
         {"/d/a.txt", "123456", "201103", "V1", "HUBER", "", ""}},
        {"short fixed part, path with blanks",
         "/a b/c 123456 201103 ## V1",
         {"/a b/c", "123456", "201103", "V1", "", "", ""}},
        {"runs of blanks", "  /d   123456   201103   ## V1", {"/d", "123456", "201103", "V1", "", "", ""}},
        {"other marker", "/d 1 201103 XX V1   N", {"/d", "1", "201103", "V1", "N", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseParameterText(c.text), c.read);
    }
}

TEST(parameter_file, is_replaced_through_a_temporary_file) {
    WorkDir dir;
    // WorkDir gives each test its own folder, so the entry count below sees only what this test
    // made.
    const std::string path = dir.File("rk2.par");
    // An existing file must be replaced, not appended to.
    WriteFile(path, "old");
    ASSERT_TRUE(WriteParameterFile(path, Sample()));
    EXPECT_EQ(ReadFile(path), FormatParameterLine(Sample()));
    ParameterValues read;
    // The round trip through the file must give back the values that went in.
    ASSERT_TRUE(ReadParameterFile(path, read));
    EXPECT_EQ(read, Sample());
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(parameter_file, a_failed_write_keeps_what_was_there) {
    WorkDir dir;
    std::string error;
    // The name is taken by a folder: the new file cannot replace it.
    std::filesystem::create_directory(dir.File("rk2.par"));
    WriteFile(dir.File("rk2.par/inside"), "kept");
    // A folder cannot be replaced by a file, so the write fails and the optional error text must
    // be filled.
    EXPECT_FALSE(WriteParameterFile(dir.File("rk2.par"), Sample(), &error));
    EXPECT_FALSE(error.empty());
    // The folder and what it holds stay untouched after the failure.
    EXPECT_EQ(ReadFile(dir.File("rk2.par/inside")), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);  // no temporary file left

    // A missing parent folder fails too; the same error string is reused.
    EXPECT_FALSE(WriteParameterFile(dir.File("missing/rk2.par"), Sample(), &error));
}

TEST(parameter_file, a_missing_file_cannot_be_read) {
    WorkDir dir;
    // Only datei is set; a failed read must leave the output exactly as it was.
    ParameterValues v{"keep"};
    // The missing file is reported by the false result alone.
    EXPECT_FALSE(ReadParameterFile(dir.File("rk2.par"), v));
    EXPECT_EQ(v.datei, "keep");
}

TEST(parameter_file, a_file_in_the_way_of_the_temporary_file_is_not_written_through) {
    WorkDir dir;
    const std::string victim = dir.File("fremd.txt");
    WriteFile(victim, "bleibt");
    // Where a predictable temporary name would lie: another user's link to his file.
    std::filesystem::create_symlink(victim, dir.File("rk2.par.tmp-" + std::to_string(::getpid())));
    // The write must succeed anyway and must not write through the link. So the linked file keeps
    // "bleibt" while rk2.par gets the full line.
    ASSERT_TRUE(WriteParameterFile(dir.File("rk2.par"), Sample()));
    EXPECT_EQ(ReadFile(victim), "bleibt");
    EXPECT_EQ(ReadFile(dir.File("rk2.par")), FormatParameterLine(Sample()));
}

TEST(parameter_file, keeps_its_permissions_and_is_written_through_a_link) {
    WorkDir dir;
    const std::string path = dir.File("rk2.par");
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(WriteParameterFile(path, Sample()));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask 07777 drops the file-type bits and keeps the permission bits, so the replaced file
    // must carry the 0640 the old one had.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link in the working folder to the file kept elsewhere: the file gets the line.
    std::filesystem::create_directory(dir.File("eigen"));
    const std::string target = dir.File("eigen/rk2.par");
    WriteFile(target, "old");
    const std::string link = dir.File("link/rk2.par");
    std::filesystem::create_directory(dir.File("link"));
    // The link target is relative to the link's own folder, not the working folder, so the writer
    // must resolve it from there. Afterwards the link must still be a link and its target must
    // hold the line.
    std::filesystem::create_symlink("../eigen/rk2.par", link);
    ASSERT_TRUE(WriteParameterFile(link, Sample()));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), FormatParameterLine(Sample()));
}

TEST(parameter_file, a_read_only_file_is_not_replaced) {
    WorkDir dir;
    const std::string path = dir.File("rk2.par");
    WriteFile(path, "schreibgeschützt");
    ::chmod(path.c_str(), 0444);
    std::string error;
    // Replacing by rename needs only write access to the folder, so the file itself must be
    // checked. A read-only file is refused with this exact text and keeps its content.
    EXPECT_FALSE(WriteParameterFile(path, Sample(), &error));
    EXPECT_EQ(error, "keine Berechtigung");
    EXPECT_EQ(ReadFile(path), "schreibgeschützt");
}

TEST(parameter_file, that_is_no_regular_file_counts_as_missing_and_never_waits) {
    WorkDir dir;
    const std::string line = FormatParameterLine(Sample());
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
    };
    int writer = -1;  // keeps the pipe open with a line in it, as a program that feeds it would
    const Case cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }},
        {"a pipe",
         [&](const std::string& p) {
             ::mkfifo(p.c_str(), 0600);
             // On Linux, opening a pipe for both reading and writing needs no other end to be
             // present, so the setup does not block. The line written into it means that a read
             // that did open the pipe would receive real data.
             writer = ::open(p.c_str(), O_RDWR | O_NONBLOCK);
             ASSERT_EQ(::write(writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
         }},
        {"a link to a device", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(std::string("rk2.par.") + c.name);
        c.make(path);
        ParameterValues v{"keep"};
        // The read runs on its own thread, so a read that blocks on the pipe or on the endless
        // stream of /dev/zero shows up as a timeout instead of hanging the test.
        auto read = std::async(std::launch::async, [&] { return ReadParameterFile(path, v); });
        // Five seconds is the limit for a read that must return at once.
        const bool finished = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(finished) << "the read waits";
        if (writer >= 0) ::close(std::exchange(writer, -1));  // lets a waiting read end
        // get waits for the thread, which is why the writer is closed first. Each kind of entry
        // must read as false and leave v untouched.
        EXPECT_FALSE(read.get());
        EXPECT_EQ(v.datei, "keep");
    }
}

}  // namespace
}  // namespace rk
