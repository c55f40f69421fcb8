// Social-security numbers: three serial digits, the check digit, six digits of the birth date.

#include "check/check_run.h"
#include "check/text.h"

#include <iterator>
#include <string>

namespace rk {
namespace {

constexpr int kWeights[] = {3, 7, 9, 0, 5, 8, 4, 2, 1, 6};
constexpr std::size_t kLength = std::size(kWeights);
constexpr std::size_t kSerialLength = 3;  // the serial digits, then the check digit
constexpr std::size_t kCheckDigit = 3;

// Weighted digit sum of the first ten characters, modulo 11.
int Remainder(std::string_view digits) {
    int sum = 0;
    if (digits.size() >= kLength) {
        // The usual case, with a loop of fixed length that the compiler unrolls.
        for (std::size_t i = 0; i < kLength; ++i) sum += (digits[i] - '0') * kWeights[i];
    } else {
        for (std::size_t i = 0; i < digits.size(); ++i) sum += (digits[i] - '0') * kWeights[i];
    }
    return sum % 11;
}

}  // namespace

bool CheckRun::CheckSvNumber(std::string_view number, int mode) {
    if (!IsNumeric(number)) return false;
    if (mode == 0) return true;
    if (number.size() != kLength) return false;

    int remainder = Remainder(number);
    if (remainder == 10) {
        // Second and last pass with the serial number raised by one; 999 becomes 1000, and only
        // the first ten characters of the longer text count.
        const int serial = Atoi(number.substr(0, kSerialLength)) + 1;
        char text[kLength];
        const std::string serialText = std::to_string(serial);
        std::size_t len = 0;
        for (std::size_t pad = serialText.size(); pad < kSerialLength; ++pad) text[len++] = '0';
        for (char c : serialText)
            if (len < kLength) text[len++] = c;
        for (std::size_t i = kSerialLength; len < kLength; ++i) text[len++] = number[i];
        remainder = Remainder(std::string_view(text, len));
        if (remainder == 10) return false;
    }
    if (number[kCheckDigit] - '0' != remainder) return false;
    if (Equals(number.substr(0, kCheckDigit + 1), "0000")) return false;  // serial and check digit all 0
    return true;
}

}  // namespace rk
