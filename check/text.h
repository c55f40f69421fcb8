#pragma once
// Byte-wise text helpers of the record checks. Fields are cut by byte offset and length; a line
// too short for a field gives a shorter or empty field, never a failure.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace rk {

/// The `length` bytes from `offset` on, cut short at the end of `text`.
constexpr std::string_view Mid(std::string_view text, std::size_t offset, std::size_t length) {
    if (offset >= text.size()) return {};
    return text.substr(offset, length);
}

/// Everything from `offset` to the end of `text` (empty when `offset` lies beyond it).
constexpr std::string_view Mid(std::string_view text, std::size_t offset) {
    return offset >= text.size() ? std::string_view{} : text.substr(offset);
}

constexpr std::string_view Left(std::string_view text, std::size_t length) { return text.substr(0, length); }

/// Removes trailing blanks (the space character only; tabs and carriage returns stay).
constexpr std::string_view TrimRight(std::string_view text) {
    std::size_t n = text.size();
    if (!std::is_constant_evaluated()) {
        // Name and address fields end in long runs of blanks: skip them eight at a time.
        constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
        while (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + n - 8, sizeof word);
            if (word != kBlanks) break;
            n -= 8;
        }
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

/// Lexical order of two texts, byte by byte as unsigned values; a text that begins a longer one
/// is the smaller. Same answer as std::string_view::compare, without a call to memcmp for the
/// few bytes of a record field.
constexpr int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// True when every byte is a decimal digit; the empty text counts as numeric.
constexpr bool IsNumeric(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

/// Decimal value as the C library's atoi takes it: leading white space skipped, an optional
/// sign, digits up to the first non-digit, 0 when there are none. Saturates instead of
/// overflowing.
constexpr int Atoi(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace rk
