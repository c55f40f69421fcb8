// The valid-code lists: answered from tables, with the answers of a substring search.

#include "check/code_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rk {
namespace {

// Every value of one to three bytes over the bytes the lists hold, a few others and a byte above 127.
std::vector<std::string> Values() {
    // The bytes are the digits, A, B, F, the comma and the blank, plus the byte 0xE4, which lies
    // above 127.
    const std::string bytes = std::string("0123456789ABF,") + ' ' + '\xe4';
    // The empty value is included, and every list text contains it as a substring.
    std::vector<std::string> values = {""};
    for (char a : bytes) {
        values.emplace_back(1, a);
        for (char b : bytes) {
            values.push_back({a, b});
            // The third byte is only 0, 1 or a comma. With 16 bytes this gives 1 + 16 + 256 + 768
            // = 1041 values.
            for (char c : {'0', '1', ','}) values.push_back({a, b, c});
        }
    }
    return values;
}

// For every value, Contains must answer the same as std::string_view::find over the list text,
// including matches that cross a comma into the next entry.
TEST(code_list, tables_answer_like_a_substring_search) {
    struct Case {
        const char* name;
        const CodeList& list;
        std::string_view text;
    };
    const Case cases[] = {
        {"Versicherungsträger", codes::kVersicherungstraeger,
         "11,12,13,14,15,16,17,18,19,04,20,21,22,23,24,25,26,27,28,29,50,91,92,93,94,95,96,2A,4A,4B,4C,4D,4E,4F,5A,"
         "5B,6A,7A,7B,7C,8A,8B,8C,8D,9A,05"},
        {"Scheinarten", codes::kScheinarten, "1,2,3,4,5,6"},
        {"Scheinarten mit Zuweisung", codes::kScheinartenZuweisung, "2,4"},
        {"Kategorien", codes::kKategorien,
         "01,05,07,20,21,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,"
         "54,55,56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,"
         "89,90,91,92,93,94,95,96,97,98,99"},
        {"Kategorien VT 92 und 93", codes::kKategorienVt92Vt93,
         "31,33,34,41,47,49,56,57,63,64,65,66,67,68,69,70,71,73,75,76,77,78,79,80,82,83,84,85,86,88,90,91,92,93,94,"
         "95,98,99"},
        {"Kategorien 60 bis 99", codes::kKategorien60bis99,
         "60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,"
         "95,96,97,98,99"},
    };
    const std::vector<std::string> values = Values();
    for (const Case& c : cases) {
        // The text is asserted first, because the comparison of answers means nothing when the
        // table holds other codes.
        ASSERT_EQ(c.list.Text(), c.text) << c.name;
        for (const auto& v : values)
            EXPECT_EQ(c.list.Contains(v), c.text.find(v) != std::string_view::npos) << c.name << " [" << v << "]";
    }
    EXPECT_TRUE(codes::kKategorien60bis99.Contains("60"));
    EXPECT_TRUE(codes::kKategorien60bis99.Contains("99"));
    EXPECT_FALSE(codes::kKategorien60bis99.Contains("59"));
    // "0," is found at the end of "60" and the comma after it, just as the substring search would
    // find it.
    EXPECT_TRUE(codes::kKategorien60bis99.Contains("0,"));  // a substring across two entries
}

TEST(code_list, a_month_is_in_a_quarter_when_it_is_one_of_its_three) {
    const std::string_view months[] = {"010203", "040506", "070809", "101112"};
    for (std::size_t q = 0; q < 4; ++q) ASSERT_EQ(codes::kQuartalsmonate[q], months[q]);

    // Every two-byte value of the bytes above, in every quarter digit and a few others: found
    // exactly when it stands at an even place of the quarter's list.
    const std::string bytes = std::string("0123456789ABF,") + ' ' + '\xe4';
    // Quarter digits '1' to '4' have months. '0', '5', the blank and 'A' have none, so every month
    // must be rejected for them.
    for (char quartal : std::string("012345 A")) {
        const bool hasMonths = quartal >= '1' && quartal <= '4';
        for (char m0 : bytes) {
            for (char m1 : bytes) {
                const std::string month{m0, m1};
                bool expected = false;
                if (hasMonths) {
                    // The quarter digit minus '1' picks its list, so '1' picks "010203".
                    const std::string_view list = months[static_cast<std::size_t>(quartal - '1')];
                    // A month matches only at offset 0, 2 or 4. For example, "10" appears in
                    // "010203" at offset 1 but is no month of quarter 1.
                    for (std::size_t i = 0; i < list.size(); i += 2) expected |= list.substr(i, 2) == month;
                }
                EXPECT_EQ(MonthInQuarter(quartal, m0, m1), expected) << quartal << " [" << month << "]";
            }
        }
    }
    // MonthInQuarter can be evaluated at compile time. "08" is a month of quarter 3, "10" is not,
    // and quarter '0' has no months.
    static_assert(MonthInQuarter('3', '0', '8') && !MonthInQuarter('3', '1', '0') && !MonthInQuarter('0', '0', '1'));
}

TEST(code_list, is_built_at_compile_time) {
    static constexpr CodeList list("11,2A");
    // The list is built as a constant expression. "1," is found across the first entry and the
    // comma, the empty value is always found, and "12" does not occur in "11,2A".
    static_assert(list.Contains("2A") && list.Contains("1,") && list.Contains("") && !list.Contains("12"));
    EXPECT_TRUE(list.Contains("11,2"));
}

}  // namespace
}  // namespace rk
