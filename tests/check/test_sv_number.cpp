// Social-security numbers: digits, length and check digit.

#include "check/check_run.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

TEST(sv_number, check_digit_is_the_weighted_sum_modulo_11) {
    struct Case {
        const char* number;
        bool valid;
    } cases[] = {
        // 3*1 + 7*2 + 9*3 + 5*0 + 8*1 + 4*0 + 2*1 + 1*8 + 6*0 = 62, remainder 7
        {"1237010180", true},
        {"1236010180", false},
        // Serial 100 gives 21, remainder 10; the second pass with serial 101 gives 30, remainder 8.
        {"1008010180", true},
        {"1000010180", false},  // the first remainder does not stand in for the second
        // Serial 999 with remainder 10: the second pass sums the first ten characters of
        // "1000" followed by positions 3 to 9.
        {"9991010003", true},
        {"9990010003", false},
        // Remainder 10 in both passes: no check digit fits.
        {"9990010062", false},
        // Fits, but begins with 0000.
        {"0000000000", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRun::CheckSvNumber(c.number, 1), c.valid) << c.number;
        EXPECT_TRUE(CheckRun::CheckSvNumber(c.number, 0)) << c.number;
    }
}

TEST(sv_number, mode_0_tests_digits_and_mode_1_also_the_length) {
    struct Case {
        std::string_view number;
        bool mode0;
        bool mode1;
    } cases[] = {
        {"", true, false},
        {"123701018", true, false},    // nine digits
        {"12370101801", true, false},  // eleven digits
        {"1237 10180", false, false},
        {"123701018A", false, false},
        {" 237010180", false, false},
        {"          ", false, false},
        {"-237010180", false, false},
        {std::string_view("1237\0"
                          "10180",
                          10),
         false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckRun::CheckSvNumber(c.number, 0), c.mode0) << c.number;
        EXPECT_EQ(CheckRun::CheckSvNumber(c.number, 1), c.mode1) << c.number;
    }
}

}  // namespace
}  // namespace rk
