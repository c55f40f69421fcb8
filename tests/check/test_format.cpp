// Filling the message formats, and the catalogue of messages.

#include "check/format.h"
#include "check/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

namespace rk {
namespace {

TEST(format, fills_placeholders_in_order) {
    struct Case {
        const char* format;
        std::initializer_list<FmtArg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"%05d %s F", {7, Raw("00012")}, "00007 00012 F"},
        {"%05d", {123456}, "123456"},
        {"%4d|%4d|%4d", {0, -2, 12345}, "   0|  -2|12345"},
        {"%d%%", {-5}, "-5%"},
        {"%02d", {6}, "06"},
        {"[%s]", {Raw("")}, "[]"},
        {"%s/%s", {Raw("\xe4"), U8("ä")}, "ä/ä"},
        {"missing %s and %d", {}, "missing  and 0"},
        {"%-5s|%5s", {U8("ab"), U8("äb")}, "ab   |   äb"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST(format, keeps_nul_bytes_of_the_file) {
    EXPECT_EQ(Format("<%s>", {Raw(std::string_view("a\0b", 3))}), std::string("<a\0b>", 5));
}

// The lines made from a plan, straight into a reused buffer, against AppendFormat: same bytes and
// the same places, whatever the arguments are (short and long, ASCII or not, numbers in text
// placeholders, missing or extra arguments).
void ExpectSameAsAppendFormat(LineScratch& scratch, std::string_view format, std::initializer_list<FmtArg> args) {
    const FormatPlan plan = PlanFormat(format);
    std::string expected;
    std::array<Placed, FormatPlan::kMaxFields> want{};
    AppendFormat(expected, format, args, want);
    std::array<Placed, FormatPlan::kMaxFields> got{};
    EXPECT_EQ(scratch.Fill(plan, format, args, got), expected) << format;
    std::size_t placeholders = 0;
    for (char c : format) placeholders += c == '%' ? 1 : 0;
    for (std::size_t i = 0; i < std::min(placeholders, want.size()); ++i) {
        EXPECT_EQ(got[i].begin, want[i].begin) << format << " placeholder " << i;
        EXPECT_EQ(got[i].end, want[i].end) << format << " placeholder " << i;
    }
}

TEST(format, lines_from_plans_equal_appended_lines) {
    const std::string longAscii(5000, 'x');
    const std::string longCp850(3000, '\x8e');  // three bytes of UTF-8 would not fit the short way
    const std::string sixteen = "ABCDEFGHIJKLMNO\x9a";
    struct Case {
        const char* format;
        std::initializer_list<FmtArg> args;
    };
    const Case cases[] = {
        {"%05d %s F", {7, Raw("00012")}},
        {"%05d %s F", {-7, Raw("0001")}},
        {"%05d|%05d|%05d", {99999, 100000, -99999}},
        {"%d|%d|%d", {0, -2147483647 - 1, 2147483647}},
        {"<%s|%s|%s|%s>", {Raw(""), Raw("a"), Raw("ab"), Raw("abc")}},
        {"<%s|%s|%s>", {Raw("abcd"), Raw("abcdefg"), Raw("abcdefgh")}},
        {"<%s|%s>", {Raw("0123456789abcdef"), Raw("0123456789abcdefg")}},
        {"<%s|%s|%s>", {Raw("\xe4"), Cp850("\x84\x94\x81\xe1"), U8("äöü")}},
        {"<%s|%s>", {Cp850(sixteen), Raw(sixteen)}},
        {"<%s|%s|%s>", {Raw(longAscii), Cp850(longCp850), U8(longAscii)}},
        {"<%s|%s>", {Cp850(longCp850), Raw(longCp850)}},
        {"number as text %s, text as number %d", {42, Raw("7")}},
        {"missing %s and %d and %05d", {}},
        {"extra %s", {Raw("a"), Raw("b"), 3}},
        {"%s", {Raw(std::string_view("a\0b", 3))}},
        {"no placeholder at all", {}},
        {"%%d and %4d are left to the general way", {5}},
    };
    LineScratch scratch;
    for (int round = 0; round < 2; ++round)  // the second round reuses what the first left
        for (const auto& c : cases) ExpectSameAsAppendFormat(scratch, c.format, c.args);
}

TEST(format, every_message_of_the_catalogue_is_planned) {
    LineScratch scratch;
    const std::string longName(2000, '\x99');
    for (const MessageDef& m : AllMessages()) {
        EXPECT_TRUE(m.plan.planned) << m.code;
        ExpectSameAsAppendFormat(scratch, m.format,
                                 {12, Raw("00012"), U8("MÜLLER"), Cp850(longName),
                                  Raw("\xfc"
                                      "1234567"),
                                  Raw("x"), 3});
    }
}

TEST(messages, catalogue_puts_every_code_at_column_12) {
    std::set<std::string_view> codes;
    for (const MessageDef& m : AllMessages()) {
        codes.insert(m.code);
        // Fill the line counter and the voucher number; the code must then stand at column 12.
        const std::string line = Format(m.format, {1, Raw("00001")});
        EXPECT_EQ(line.substr(12, 3), m.code) << m.format;
        EXPECT_EQ(line[15], ' ') << m.format;
        EXPECT_TRUE(m.format.starts_with("%05d %s ") || m.format.starts_with("%05d       ")) << m.format;
        EXPECT_FALSE(m.meaning.empty()) << m.code;
    }
    // F01..F53 and W02..W58 as far as the checks use them.
    EXPECT_EQ(codes.size(), 58u);
    EXPECT_TRUE(codes.count("F01") && codes.count("F53") && codes.count("W02") && codes.count("W58"));
}

}  // namespace
}  // namespace rk
