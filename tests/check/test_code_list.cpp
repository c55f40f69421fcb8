// The valid-code lists: answered from tables, with the answers of a substring search.

#include "check/check_run.h"
#include "check/code_list.h"

#include <gtest/gtest.h>

#include <string>

namespace rk {
namespace {

TEST(code_list, tables_answer_like_a_substring_search) {
    // Every value of one to three bytes over the bytes the lists hold, a few others and a byte
    // above 127.
    const std::string bytes = std::string("0123456789ABF,") + ' ' + '\xe4';
    std::vector<std::string> values = {""};
    for (char a : bytes) {
        values.emplace_back(1, a);
        for (char b : bytes) {
            values.push_back({a, b});
            for (char c : {'0', '1', ','}) values.push_back({a, b, c});
        }
    }
    for (int list = 0; list < kCodeLists; ++list) {
        const std::string_view text = kCodeListTexts[static_cast<std::size_t>(list)];
        ASSERT_EQ(CheckRun::Codes(list).Text(), text);
        for (const auto& v : values)
            EXPECT_EQ(CheckRun::Codes(list).Contains(v), text.find(v) != std::string_view::npos)
                << "list " << list << " [" << v << "]";
    }
    EXPECT_TRUE(CheckRun::Kategorien60bis99().Contains("60"));
    EXPECT_TRUE(CheckRun::Kategorien60bis99().Contains("99"));
    EXPECT_FALSE(CheckRun::Kategorien60bis99().Contains("59"));
    EXPECT_TRUE(CheckRun::Kategorien60bis99().Contains("0,"));  // a substring across two entries
}

TEST(code_list, is_built_at_compile_time) {
    static constexpr CodeList list("11,2A");
    static_assert(list.Contains("2A") && list.Contains("1,") && list.Contains("") && !list.Contains("12"));
    EXPECT_TRUE(list.Contains("11,2"));
}

}  // namespace
}  // namespace rk
