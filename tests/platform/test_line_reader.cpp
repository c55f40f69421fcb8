#include "platform/line_reader.h"
#include "tests/support/check_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>

namespace rk {
namespace {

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
    const std::string straddling(b - 1 - content.size(), 'y');
    content += straddling + "\r\nzz\n";
    expected.push_back(straddling);
    expected.push_back("zz");
    ASSERT_EQ(content[b - 1], '\r');
    const Lines lines = ReadAll(content);
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_TRUE(lines == expected);
}

TEST(line_reader, cuts_a_huge_line_but_finds_its_end_and_ctrl_z) {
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

TEST(line_reader, numbers_each_line_and_knows_where_it_begins) {
    const std::size_t b = LineReader::kBlockSize;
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
            begin = std::min(content.find('\n', begin), content.size()) + 1;
        }
        EXPECT_EQ(number, static_cast<std::uint64_t>(std::count(content.begin(), content.end(), '\n')) +
                              (content.ends_with('\n') ? 0 : 1));
    }
}

TEST(line_reader, refuses_what_cannot_be_read_as_a_file) {
    LineReader reader;
    EXPECT_EQ(reader.Open("/nonexistent/rk/file"), LineReader::OpenResult::NotFound);
    EXPECT_EQ(reader.Open("/tmp"), LineReader::OpenResult::NotAFile);

    test::TempFile file("a\n");
    const int fd = ::open(file.Path().c_str(), O_RDONLY);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Locked);
    ::close(fd);
    EXPECT_EQ(reader.Open(file.Path()), LineReader::OpenResult::Ok);
}

}  // namespace
}  // namespace rk
