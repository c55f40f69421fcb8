// The byte-wise text helpers of the record checks.

#include "check/text.h"

#include <gtest/gtest.h>

#include <string>

namespace rk {
namespace {

TEST(text, trim_right_removes_blanks_only) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"HUBER" + std::string(20, ' '), "HUBER"},
        {std::string(17, ' ') + "X" + std::string(16, ' '), std::string(17, ' ') + "X"},
        {"ABCDEFGH        ", "ABCDEFGH"},
        {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
        {"A\t       ", "A\t"},
        {"A\r \n        ", "A\r \n"},
        {std::string("A\0        ", 10), std::string("A\0", 2)},
        {"\xa0\xa0", "\xa0\xa0"},
    };
    for (const auto& c : cases) EXPECT_EQ(TrimRight(c.text), c.expected) << "[" << c.text << "]";
    static_assert(TrimRight("AB  ") == "AB");
}

TEST(text, compare_text_orders_bytes_as_unsigned) {
    const std::string texts[] = {"", "0", "00", "00000", "00001", "0001A", "01", "1", "10", "31", "32", "  ",
                                 " 1", "\x7f", "\x80", "\xe4", "0000\xe4", "A", "a"};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            const int expected = std::string_view(a).compare(b);
            const int got = CompareText(a, b);
            EXPECT_EQ(got < 0, expected < 0) << "[" << a << "] [" << b << "]";
            EXPECT_EQ(got == 0, expected == 0) << "[" << a << "] [" << b << "]";
        }
    }
    EXPECT_LT(CompareText("0000", "\xe4"), 0);
}

TEST(text, numeric_and_atoi_behave_like_the_c_library) {
    EXPECT_TRUE(IsNumeric(""));
    EXPECT_TRUE(IsNumeric("0123"));
    EXPECT_FALSE(IsNumeric(" 123"));
    EXPECT_FALSE(IsNumeric("12A"));
    EXPECT_FALSE(IsNumeric("-12"));
    EXPECT_FALSE(IsNumeric("1.2"));
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0}, {"AB", 0}, {"0105", 105}, {" 5", 5}, {"\t\n+7x", 7}, {"-12", -12}, {"1 2", 1},
                 {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) EXPECT_EQ(Atoi(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace rk
