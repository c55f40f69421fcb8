/*
 * Tests LineReader, which opens a path (or "-" for standard input) and hands out lines one at a
 * time through Next as string_views, together with each line's number and byte offset. The cases
 * cover text-mode splitting, lines that cross the reader's block boundary, lines cut to
 * kMaxKeptLine, and the memory kept while a huge line is read. They also cover which paths Open
 * refuses and why, readers sharing a file that a writer's lock keeps them out of, FIFOs and
 * standard input, and a file that changes underneath the reader. Open's result and Error explain a
 * refusal, while Changed and ReadFailed are checked after Next returns false.
 */
#include "platform/failure_text.h"
#include "platform/line_reader.h"
#include "tests/support/check_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace rk {
namespace {

// The views from Next are copied into strings so they stay usable after the reader and the
// temporary file are destroyed at return.
std::vector<std::string> ReadAll(std::string_view content) {
    test::TempFile file(content);
    LineReader reader;
    EXPECT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.ReadFailed());
    return lines;
}

using Lines = std::vector<std::string>;

struct TextModeCase {
    const char* name;
    std::string content;
    Lines expected;
};

TEST(line_reader, follows_text_mode_rules) {
    // Only the single CR directly before LF is dropped, and a lone CR stays in the line. Ctrl-Z
    // ends the file even in mid-line, with the bytes before it forming the last line. The literal
    // around it is split because a hex escape takes every following hex digit, and "\x1ac" would
    // be one byte.
    const TextModeCase cases[] = {
        {"empty file has no lines", "", {}},
        {"lf ends a line", "a\nb\n", {"a", "b"}},
        {"cr before lf is dropped", "a\r\nb\r\n", {"a", "b"}},
        {"only one cr before lf is dropped", "a\r\r\n", {"a\r"}},
        {"lone cr stays in the line", "a\rb\n", {"a\rb"}},
        {"last line without lf is a line", "a\nb", {"a", "b"}},
        {"cr at the end without lf stays", "a\r", {"a\r"}},
        {"empty line is a line", "a\n\nb\n", {"a", "", "b"}},
        {"single lf gives one empty line", "\n", {""}},
        {"ctrl-z ends the file",
         std::string("a\nb\x1a"
                     "c\nd\n"),
         {"a", "b"}},
        {"ctrl-z at line start", std::string("a\n\x1a\n"), {"a"}},
        {"nul is an ordinary byte", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"bytes above 127 pass", "\x84\xe4\xff\n", {"\x84\xe4\xff"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.content), c.expected) << c.name;
}

TEST(line_reader, joins_lines_across_blocks) {
    // Short lines up to the block boundary; the CR of one CR LF is the last byte of the block.
    const std::size_t b = LineReader::kBlockSize;
    std::string content;
    Lines expected;
    while (content.size() + 1001 < b - 50) {
        content += std::string(1000, 'x') + "\n";
        expected.push_back(std::string(1000, 'x'));
    }
    // Pads the last line so its CR lands at index b - 1 and its LF opens the next block. If
    // kBlockSize were 4096, four 1001-byte lines fill 4004 bytes, a fifth would pass 4046, and
    // 4096 - 1 - 4004 = 91 'y' bytes follow.
    const std::string straddling(b - 1 - content.size(), 'y');
    content += straddling + "\r\nzz\n";
    expected.push_back(straddling);
    expected.push_back("zz");
    ASSERT_EQ(content[b - 1], '\r');
    const Lines lines = ReadAll(content);
    EXPECT_EQ(lines.size(), expected.size());
    // Compared with == inside EXPECT_TRUE so a failure does not print every kilobyte-long line.
    EXPECT_TRUE(lines == expected);
}

TEST(line_reader, cuts_a_huge_line_but_finds_its_end_and_ctrl_z) {
    // A line longer than three blocks is cut to kMaxKeptLine, yet the reader still finds its CR
    // LF, and it finds the Ctrl-Z after a second long line, so "ignored" never appears.
    std::string content(3 * LineReader::kBlockSize + 17, 'q');
    content += "\r\nnext\n";
    content += std::string(LineReader::kBlockSize * 2, 'r');
    content += '\x1a';
    content += "\nignored\n";
    const Lines lines = ReadAll(content);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0] == std::string(LineReader::kMaxKeptLine, 'q'));
    EXPECT_EQ(lines[1], "next");
    EXPECT_TRUE(lines[2] == std::string(LineReader::kMaxKeptLine, 'r'));
}

// Resident memory of this process in bytes.
std::size_t ResidentBytes() {
    // statm gives sizes in pages; the second field is the resident count, turned into bytes with
    // the page size.
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST(line_reader, keeps_no_more_of_a_huge_line_in_memory_than_it_gives) {
    // Lines of many megabytes, one ended by CR LF, one by a Ctrl-Z far into it: only what is
    // kept of them may stay in memory, not the whole mapped line.
    const std::size_t mib = 1024 * 1024;
    // Built inside a lambda so the 73 MiB content string is freed before the baseline is measured,
    // leaving only the file.
    auto file = [&] {
        std::string content(64 * mib, 'x');
        content += "\r\nnext\n";
        content += std::string(9 * mib, 'y');
        content += '\x1a';
        content += "\nignored\n";
        return std::make_unique<test::TempFile>(content);
    }();
    LineReader reader;
    ASSERT_EQ(reader.Open(file->Path()), LineReader::OpenResult::Ok);
    const std::size_t before = ResidentBytes();
    Lines lines;
    std::string_view line;
    std::size_t grown = 0;
    while (reader.Next(line)) {
        // min clamps the growth at zero when resident memory falls below the baseline, since the
        // unsigned subtraction would otherwise wrap to a huge value.
        grown = std::max(grown, ResidentBytes() - std::min(before, ResidentBytes()));
        lines.emplace_back(line);
    }
    // 16 MiB is far below the 64 MiB line, so a reader that kept the whole line resident fails
    // here.
    EXPECT_LT(grown, 16 * mib);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0] == std::string(LineReader::kMaxKeptLine, 'x'));
    EXPECT_EQ(lines[1], "next");
    EXPECT_TRUE(lines[2] == std::string(LineReader::kMaxKeptLine, 'y'));
    EXPECT_FALSE(reader.ReadFailed());
}

TEST(line_reader, numbers_each_line_and_knows_where_it_begins) {
    const std::size_t b = LineReader::kBlockSize;
    // The second content has a CR LF straddling the first block end, then a line cut by
    // kMaxKeptLine, so the offsets must count bytes that were not kept.
    const std::string contents[] = {
        "a\r\n\nbc\rd\nlast",
        std::string(b - 1, 'x') + "\r\ny\n" + std::string(3 * b, 'z') + "\nw\n",  // across blocks, a cut line
    };
    for (const std::string& content : contents) {
        test::TempFile file(content);
        LineReader reader;
        ASSERT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok);
        std::string_view line;
        std::uint64_t number = 0;
        std::size_t begin = 0;  // of the next line in `content`
        while (reader.Next(line)) {
            ++number;
            EXPECT_EQ(reader.LineNumber(), number);
            EXPECT_EQ(reader.LineOffset(), begin);
            // The next line begins one past the next LF. For "a\r\n\nbc\rd\nlast" the offsets are
            // 0, 3, 4 and 9; on a last line without LF, find gives npos, which min clamps
            // harmlessly because the loop ends.
            begin = std::min(content.find('\n', begin), content.size()) + 1;
        }
        // One line per LF, plus one for a last line without LF: 3 + 1 = 4 for the first content.
        EXPECT_EQ(number, static_cast<std::uint64_t>(std::count(content.begin(), content.end(), '\n')) +
                              (content.ends_with('\n') ? 0 : 1));
    }
}

TEST(line_reader, refuses_what_cannot_be_read_as_a_file) {
    test::TempFile file("a\n");
    const std::string socketPath = file.Dir() + "/socket";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // At most sun_path's size minus one byte is copied, so the zeroed last byte ends the path.
    socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
    // bind creates the socket file, a path that exists but is no regular file.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    struct Case {
        std::string path;
        LineReader::OpenResult result;
        int error;
    } cases[] = {
        {"/nonexistent/rk/file", LineReader::OpenResult::NotFound, ENOENT},
        {"/tmp", LineReader::OpenResult::NotAFile, kNotRegularFile},
        {"/dev/zero", LineReader::OpenResult::NotAFile, kNotRegularFile},  // would be read for ever
        {"/dev/null", LineReader::OpenResult::NotAFile, kNotRegularFile},
        {socketPath, LineReader::OpenResult::NotAFile, kNotRegularFile},
        {file.Path() + "/x", LineReader::OpenResult::Failed, ENOTDIR},
        {"", LineReader::OpenResult::NotFound, ENOENT},
    };
    for (const auto& c : cases) {
        LineReader reader;
        // Each case gets a fresh reader, so no Error value carries over; a path through a regular
        // file is neither missing nor a non-file, hence Failed with ENOTDIR.
        EXPECT_EQ(reader.Open(c.path), c.result) << c.path;
        EXPECT_EQ(reader.Error(), c.error) << c.path;
    }
    ::close(sock);
}

// A check only reads: checks of one file run side by side, but a program that holds the file
// exclusively (to write it) keeps them out, whichever kind of lock it takes.
TEST(line_reader, shares_the_file_with_readers_but_not_with_a_writer) {
    test::TempFile file("a\n");
    struct Case {
        const char* name;
        std::function<bool(int fd)> lock;
        LineReader::OpenResult result;
    } cases[] = {
        {"shared lock", [](int fd) { return ::flock(fd, LOCK_SH) == 0; }, LineReader::OpenResult::Ok},
        {"exclusive lock", [](int fd) { return ::flock(fd, LOCK_EX) == 0; }, LineReader::OpenResult::Locked},
        {"record lock for writing",
         [](int fd) {
             // Zero l_start and l_len lock from offset 0 to the end of the file, however far it
             // grows. An OFD lock belongs to the open file description, so the close below
             // releases it.
             struct flock whole {};
             whole.l_type = F_WRLCK;
             whole.l_whence = SEEK_SET;
             return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
         },
         LineReader::OpenResult::Locked},
    };
    for (const auto& c : cases) {
        // O_RDWR because a write record lock needs a descriptor open for writing.
        const int fd = ::open(file.Path().c_str(), O_RDWR);
        ASSERT_TRUE(c.lock(fd)) << c.name;
        LineReader reader;
        EXPECT_EQ(reader.Open(file.Path()), c.result) << c.name;
        EXPECT_EQ(reader.Error(), c.result == LineReader::OpenResult::Ok ? 0 : kLockedElsewhere) << c.name;
        ::close(fd);
        // Once the lock is gone the same path opens again, so Locked came only from the lock.
        EXPECT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok) << c.name;
    }
    LineReader first, second;
    EXPECT_EQ(first.Open(file.Path()), LineReader::OpenResult::Ok);
    EXPECT_EQ(second.Open(file.Path()), LineReader::OpenResult::Ok);
}

// Like ReadAll but for a reader already opened elsewhere, and it also requires that the source was
// not seen to change.
std::vector<std::string> ReadAllFrom(LineReader& reader) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.Next(line)) lines.emplace_back(line);
    EXPECT_FALSE(reader.ReadFailed());
    EXPECT_FALSE(reader.Changed());
    return lines;
}

// As a reader of a pipe does: a FIFO without a writer yet is waited for, not read as empty.
TEST(line_reader, waits_for_the_writer_of_a_fifo) {
    test::TempFile dir("");
    const std::string fifo = dir.Dir() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The writer opens late, so the reader must wait for it, either in Open or in the reads after
    // it; a reader that took the FIFO as empty would return no lines.
    std::thread writer([&fifo] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // comes late on purpose
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, "a\r\nb\n", 5), 5);
        ::close(fd);
    });
    LineReader reader;
    EXPECT_EQ(reader.Open(fifo), LineReader::OpenResult::Ok);
    EXPECT_EQ(ReadAllFrom(reader), (Lines{"a", "b"}));
    writer.join();
}

// "-" is standard input: a pipe or a file are read, a device (a terminal, /dev/null) is not.
TEST(line_reader, reads_standard_input_for_a_dash) {
    test::TempFile file("c\nd");
    // The saved descriptor restores the real standard input after the cases have replaced it with
    // dup2.
    const int savedStdin = ::dup(STDIN_FILENO);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The four bytes fit in the pipe buffer, so the write cannot block before a reader exists, and
    // closing the write end gives the reader end of file after them.
    ASSERT_EQ(::write(pipeEnds[1], "a\nb\n", 4), 4);
    ::close(pipeEnds[1]);
    struct Case {
        const char* name;
        int fd;
        LineReader::OpenResult result;
        Lines lines;
    } cases[] = {
        {"a pipe", pipeEnds[0], LineReader::OpenResult::Ok, {"a", "b"}},
        {"a file", ::open(file.Path().c_str(), O_RDONLY), LineReader::OpenResult::Ok, {"c", "d"}},
        {"a device", ::open("/dev/null", O_RDONLY), LineReader::OpenResult::NotAFile, {}},
    };
    for (const auto& c : cases) {
        // After dup2 the case's own descriptor is closed, so standard input holds the only
        // reference.
        ASSERT_EQ(::dup2(c.fd, STDIN_FILENO), STDIN_FILENO);
        ::close(c.fd);
        LineReader reader;
        EXPECT_EQ(reader.Open("-"), c.result) << c.name;
        if (c.result == LineReader::OpenResult::Ok) {
            EXPECT_EQ(ReadAllFrom(reader), c.lines) << c.name;
        }
    }
    ::dup2(savedStdin, STDIN_FILENO);
    ::close(savedStdin);
}

// A file that another program shortens or extends while it is read is not what was checked.
TEST(line_reader, notices_a_file_that_changes_while_it_is_read) {
    std::string content;
    while (content.size() < 3 * LineReader::kBlockSize) content += std::string(99, 'x') + "\n";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
        bool changed;
    } cases[] = {
        {"left alone", [](const std::string&) {}, false},
        {"shrinks", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); }, true},
        {"grows", [](const std::string& path) { std::ofstream(path, std::ios::app) << "more\n"; }, true},
    };
    for (const auto& c : cases) {
        test::TempFile file(content);
        LineReader reader;
        ASSERT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok);
        std::string_view line;
        ASSERT_TRUE(reader.Next(line));
        // The change happens between two calls to Next, after reading has begun.
        c.change(file.Path());
        while (reader.Next(line)) {}
        EXPECT_EQ(reader.Changed(), c.changed) << c.name;
        // A changed file shows through Error as kChangedWhileRead but is not a read failure, so
        // ReadFailed stays false.
        EXPECT_EQ(reader.Error(), c.changed ? kChangedWhileRead : 0) << c.name;
        EXPECT_FALSE(reader.ReadFailed()) << c.name;
    }
}

// The lines of a file cut short under the reader are the file's as far as it was read, never
// the zeros that stand in for the pages it lost; the reader tells that the file changed.
TEST(line_reader, gives_no_lost_bytes_of_a_file_cut_short_while_read) {
    std::string content;
    for (int i = 0; content.size() < 4 * LineReader::kBlockSize; ++i) content += "line " + std::to_string(i) + "\n";
    // Cuts at 0, 5000 and 100000 bytes, against a file of at least four blocks.
    for (const off_t cut : {off_t{0}, off_t{5000}, off_t{100000}}) {
        test::TempFile file(content);
        LineReader reader;
        ASSERT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok);
        std::string_view line;
        ASSERT_TRUE(reader.Next(line));
        ASSERT_EQ(::truncate(file.Path().c_str(), cut), 0);
        // at tracks where the next line must start in content, beginning after the first line and
        // its LF.
        std::size_t at = line.size() + 1;
        while (reader.Next(line)) {
            ASSERT_EQ(line.find('\0'), std::string_view::npos) << "cut at " << cut;
            ASSERT_EQ(content.compare(at, line.size(), line), 0) << "cut at " << cut;
            at += line.size() + 1;
        }
        EXPECT_TRUE(reader.Changed()) << "cut at " << cut;
        EXPECT_EQ(reader.Error(), kChangedWhileRead) << "cut at " << cut;
    }
}

// A bus error that is no read of a mapped file ends the program as before (by the signal, or by
// the handler that was there before, a sanitizer's).
TEST(line_reader_death, leaves_other_bus_errors_alone) {
    test::TempFile file("a\nb\n");
    // EXPECT_DEATH runs the statement in a child process. If the SIGBUS raised after a successful
    // read were swallowed, exit(0) would mean survival and the test would fail; the empty pattern
    // accepts any stderr.
    EXPECT_DEATH(
        {
            LineReader reader;
            std::string_view line;
            if (reader.Open(file.Path()) == LineReader::OpenResult::Ok && reader.Next(line)) ::raise(SIGBUS);
            std::exit(0);
        },
        "");
}

}  // namespace
}  // namespace rk
