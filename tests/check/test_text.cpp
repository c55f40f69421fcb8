// The byte-wise text helpers of the record checks.

#include "check/text.h"

#include <gtest/gtest.h>

#include <string>

namespace rk {
namespace {

// Checks the byte-wise text helpers TrimRight, Equals, CompareText, SameText, IsNumeric, IsBlank,
// AssignText and Atoi against std::string_view and the C library. Hand-picked cases fix the edge
// rules: which bytes count as blanks, how embedded NUL bytes and bytes above 127 compare, and how
// Atoi clips large values. Generated cases run lengths 0 to 20 with an odd byte in every position.
// The static_assert lines check that TrimRight, Equals and IsNumeric work in constant expressions.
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
    // Only trailing blanks are removed; tabs, line ends, NUL bytes, byte 0xA0 and leading blanks
    // all stay.
    for (const auto& c : cases) EXPECT_EQ(TrimRight(c.text), c.expected) << "[" << c.text << "]";
    static_assert(TrimRight("AB  ") == "AB");
}

TEST(text, equals_compares_the_whole_text) {
    EXPECT_TRUE(Equals("000", "000"));
    EXPECT_TRUE(Equals("", ""));
    // The lengths must be equal, so neither a shorter nor a longer run of zeros matches.
    EXPECT_FALSE(Equals("00", "000"));
    EXPECT_FALSE(Equals("0000", "000"));
    EXPECT_FALSE(Equals("00A", "000"));
    // The embedded NUL counts as a byte, so the lengths come from the views and not from a
    // terminator.
    EXPECT_FALSE(Equals(std::string_view("0\0", 2), "0"));
    EXPECT_FALSE(Equals("\xe4", "\xe5"));
    static_assert(Equals(std::string_view("0001234").substr(0, 3), "000"));
}

TEST(text, compare_text_orders_bytes_as_unsigned) {
    const std::string texts[] = {"",   "0",  "00", "00000", "00001", "0001A", "01",       "1", "10", "31",
                                 "32", "  ", " 1", "\x7f",  "\x80",  "\xe4",  "0000\xe4", "A", "a"};
    for (const auto& a : texts) {
        for (const auto& b : texts) {
            // Only the sign of each result is compared, since CompareText need not return the same
            // magnitude as compare.
            const int expected = std::string_view(a).compare(b);
            const int got = CompareText(a, b);
            EXPECT_EQ(got < 0, expected < 0) << "[" << a << "] [" << b << "]";
            EXPECT_EQ(got == 0, expected == 0) << "[" << a << "] [" << b << "]";
        }
    }
    // 0xE4 sorts after 0000 because bytes compare as unsigned; as a signed char it would be
    // negative and sort first.
    EXPECT_LT(CompareText("0000", "\xe4"), 0);
}

TEST(text, numeric_and_atoi_behave_like_the_c_library) {
    // An empty text counts as numeric.
    EXPECT_TRUE(IsNumeric(""));
    EXPECT_TRUE(IsNumeric("0123"));
    EXPECT_FALSE(IsNumeric(" 123"));
    EXPECT_FALSE(IsNumeric("12A"));
    EXPECT_FALSE(IsNumeric("-12"));
    EXPECT_FALSE(IsNumeric("1.2"));
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"", 0},
                 {"AB", 0},
                 {"0105", 105},
                 {" 5", 5},
                 {"\t\n+7x", 7},
                 {"-12", -12},
                 {"1 2", 1},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    // Atoi skips leading white space, takes one sign, stops at the first non-digit and clips
    // out-of-range values to INT_MAX and INT_MIN.
    for (const auto& c : cases) EXPECT_EQ(Atoi(c.text), c.value) << c.text;
}

// The helpers test several bytes at a time; these tables run every length a field can have
// against a plain loop over the bytes, with the odd byte in every place.

// Bytes around the digits and the blank, and bytes above 127 (which carry into the next byte
// when six is added to them).
constexpr char kOddBytes[] = {'/', ':', ' ', 'A', '\0', '\x06', '\x80', '\xb5', '\xfa', '\xff'};

TEST(text, numeric_finds_a_non_digit_in_every_place) {
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string text(n, '0');
        // Since 7 and 10 share no factor, i * 7 mod 10 runs through all ten digits: 0, 7, 4, 1, 8,
        // 5, 2, 9, 6, 3.
        for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('0' + (i * 7) % 10);
        EXPECT_TRUE(IsNumeric(text)) << text;
        for (std::size_t at = 0; at < n; ++at) {
            for (char odd : kOddBytes) {
                std::string bad = text;
                bad[at] = odd;
                EXPECT_FALSE(IsNumeric(bad)) << "length " << n << ", byte " << int(odd) << " at " << at;
            }
        }
    }
    static_assert(IsNumeric("0123456789") && !IsNumeric("01234A6789"));
}

TEST(text, same_text_and_compare_text_agree_with_the_library) {
    for (std::size_t n = 0; n <= 20; ++n) {
        std::string a(n, '5');
        for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('0' + i % 10);
        EXPECT_TRUE(SameText(a, a));
        EXPECT_EQ(CompareText(a, a), 0);
        // A text and the same text with one more byte differ only in length.
        EXPECT_FALSE(SameText(a, a + "0"));
        for (std::size_t at = 0; at < n; ++at) {
            for (char odd : kOddBytes) {
                std::string b = a;
                b[at] = odd;
                const int expected = std::string_view(a).compare(b);
                EXPECT_EQ(SameText(a, b), expected == 0) << "length " << n << " at " << at;
                EXPECT_EQ(CompareText(a, b) < 0, expected < 0) << "length " << n << " at " << at;
                // Both argument orders are checked, so the sign must flip when the texts are
                // swapped.
                EXPECT_EQ(CompareText(b, a) < 0, expected > 0) << "length " << n << " at " << at;
            }
        }
    }
}

TEST(text, trim_right_and_is_blank_for_every_length) {
    for (std::size_t n = 0; n <= 20; ++n) {
        for (std::size_t blanks = 0; blanks <= 18; ++blanks) {
            std::string text = std::string(n, 'X') + std::string(blanks, ' ');
            // For a single X, a blank in front would leave nothing but blanks, so only longer
            // texts get one.
            if (n > 1) text[0] = ' ';  // a blank in front stays
            EXPECT_EQ(TrimRight(text), text.substr(0, n)) << n << " + " << blanks;
            // IsBlank holds only for the all-blank texts, which are the ones with no X at all.
            EXPECT_EQ(IsBlank(text), n == 0) << n << " + " << blanks;
        }
    }
    EXPECT_FALSE(IsBlank("\t"));
    // Tab and NUL bytes are not blanks.
    EXPECT_FALSE(IsBlank(std::string("  \0", 3)));
}

TEST(text, assign_text_gives_the_same_as_assign) {
    // The values run from empty to 40 bytes, and each is assigned over every other, so the target
    // both grows and shrinks; the 32-byte y and z values differ only in content.
    const std::string values[] = {"",
                                  "1",
                                  "12",
                                  "123",
                                  "1234",
                                  "12345",
                                  "1234567",
                                  "12345678",
                                  "1237010180",
                                  "1234567890123456",
                                  "12345678901234567",
                                  "abcdefghijklmnopq",
                                  "MUSTERMANN-OBERHOLZER    ",
                                  "ABCDEFGHIJKLMNOPQRSTUVWXY",
                                  std::string(32, 'y'),
                                  std::string(32, 'z'),
                                  std::string(33, 'w'),
                                  std::string(40, 'x')};
    for (const auto& before : values) {
        for (const auto& value : values) {
            std::string target = before;
            AssignText(target, value);
            EXPECT_EQ(target, value) << "[" << before << "] <- [" << value << "]";
        }
        // The value may be the target itself.
        std::string self = before;
        AssignText(self, self);
        EXPECT_EQ(self, before);
    }
}

TEST(text, atoi_takes_short_digit_fields_like_long_ones) {
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0", 0},
                 {"00000", 0},
                 {"00042", 42},
                 {"0001234", 1234},
                 {"999999999", 999999999},
                 {"1000000000", 1000000000},
                 {"2147483647", 2147483647},
                 {"2147483648", 2147483647},
                 {"0000000000042", 42},
                 {"12 4", 12}};
    // Leading zeros beyond ten digits still give 42, 2147483648 clips to INT_MAX, and an inner
    // blank ends the number at 12.
    for (const auto& c : cases) EXPECT_EQ(Atoi(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace rk
