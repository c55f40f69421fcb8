#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace rk {
namespace {

using namespace std::string_literals;

// One reading of UTF-8 for the validator, the JSON strings, the reports and the parameter file.
TEST(utf8, reads_one_sequence) {
    const struct {
        std::string bytes;
        std::size_t length;  // of the sequence at the start, 0: not one
    } cases[] = {
        {"a", 1},
        {"\0"s, 1},
        {"\xc3\xa4x", 2},         // ä
        {"\xe2\x82\xac", 3},      // €
        {"\xf0\x9f\x98\x80", 4},  // U+1F600
        {"\xf4\x8f\xbf\xbf", 4},  // U+10FFFF
        {"\xc0\xaf", 0},          // overlong
        {"\xc1\xbf", 0},          // overlong
        {"\xe0\x9f\xbf", 0},      // overlong
        {"\xf0\x8f\xbf\xbf", 0},  // overlong
        {"\xed\xa0\x80", 0},      // surrogate
        {"\xf4\x90\x80\x80", 0},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", 0},  // beyond U+10FFFF
        {"\xe2\x82", 0},          // cut short
        {"\xe2\x82x", 0},         // not continued
        {"\x80", 0},              // continuation alone
        {"\xfc", 0},              // Windows-1252 ü
        {"\xff", 0},
    };
    for (const auto& c : cases) {
        const char* p = c.bytes.data();
        EXPECT_EQ(Utf8SequenceLength(p, p + c.bytes.size()), c.length) << c.bytes;
        EXPECT_EQ(IsValidUtf8(c.bytes.substr(0, c.length == 0 ? c.bytes.size() : c.length)), c.length != 0) << c.bytes;
    }
}

TEST(utf8, validates_utf8) {
    EXPECT_TRUE(IsValidUtf8("Grüße €"));
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_FALSE(
        IsValidUtf8("Gr\xfc\xdf"
                    "e"));                      // Windows-1252
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));  // surrogate
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));      // cut short
    EXPECT_FALSE(IsValidUtf8("ok \xe2\x82"));   // cut short at the end
}

TEST(utf8, counts_and_cuts_by_characters) {
    const std::string_view text = "MÜLLER €5";  // 9 characters, 12 bytes
    EXPECT_EQ(Utf8Length(text), 9u);
    EXPECT_EQ(Utf8Length(""), 0u);
    const struct {
        std::size_t offset, count;
        std::string_view part;
    } cases[] = {
        {0, 3, "MÜL"}, {1, 1, "Ü"}, {7, 2, "€5"}, {7, 9, "€5"}, {8, std::string_view::npos, "5"},
        {9, 1, ""},    {20, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Substr(text, c.offset, c.count), c.part) << c.offset << " " << c.count;
        EXPECT_EQ(Utf8Mid(text, c.offset, c.count), c.part) << c.offset << " " << c.count;
    }
    EXPECT_EQ(Utf8Offset(text, 2), 3u);
    EXPECT_EQ(Utf8Offset(text, 9), text.size());
    EXPECT_EQ(Utf8Offset(text, 100), text.size());
}

TEST(utf8, replaces_what_is_not_utf8_for_the_reports) {
    // Each byte that does not begin a sequence is one character U+FFFD; the rest stays.
    EXPECT_EQ(Utf8ToU32("a\xfc\xe2\x82\xac\xe2\x82"), U"a\uFFFD€\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToU32("\xed\xa0\x80"), U"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf8Mid("Gr\xfc\xdf"
                      "e",
                      2, 2),
              "\uFFFD\uFFFD");
    // The parameter file keeps the bytes as they are.
    EXPECT_EQ(Utf8Substr("Gr\xfc\xdf"
                         "e",
                         2, 2),
              "\xfc\xdf");
}

TEST(utf8, code_points_and_back) {
    const std::u32string all = U"a\u00e4\u20ac\U0001F600\U0010FFFF";
    EXPECT_EQ(Utf8ToU32(U32ToUtf8(all)), all);
    EXPECT_EQ(U32ToUtf8(all), "a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
    EXPECT_EQ(U32ToUtf8(std::u32string{0xD800, 0x110000}), "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace rk
