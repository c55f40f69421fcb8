// Social-security numbers: three serial digits, the check digit, six digits of the birth date.

#include "check/check_run.h"
#include "check/text.h"

#include <string>

namespace rk {
namespace {

constexpr std::string_view kWeights = "3790584216";

// Weighted digit sum of the first ten characters, modulo 11.
int Remainder(std::string_view digits) {
    int sum = 0;
    for (std::size_t i = 0; i < kWeights.size() && i < digits.size(); ++i) sum += (digits[i] - '0') * (kWeights[i] - '0');
    return sum % 11;
}

}  // namespace

bool CheckRun::CheckSvNumber(std::string_view number, int mode) {
    if (!IsNumeric(number)) return false;
    if (mode == 0) return true;
    if (number.size() != kWeights.size()) return false;

    int remainder = Remainder(number);
    if (remainder == 10) {
        // Second and last pass with the serial number raised by one; 999 becomes 1000, and only
        // the first ten characters of the longer text count.
        const int serial = Atoi(number.substr(0, 3)) + 1;
        char text[16];
        const std::string serialText = std::to_string(serial);
        std::size_t len = 0;
        for (std::size_t pad = serialText.size(); pad < 3; ++pad) text[len++] = '0';
        for (char c : serialText) text[len++] = c;
        for (char c : number.substr(3)) text[len++] = c;
        remainder = Remainder(std::string_view(text, len));
        if (remainder == 10) return false;
    }
    if (number[3] - '0' != remainder) return false;
    if (number.substr(0, 4) == "0000") return false;
    return true;
}

}  // namespace rk
