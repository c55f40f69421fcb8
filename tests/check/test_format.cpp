// Filling the message formats, and the catalogue of messages.

#include "check/format.h"
#include "check/messages.h"

#include <gtest/gtest.h>

#include <set>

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
