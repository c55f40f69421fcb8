#pragma once
// Byte-wise text helpers of the record checks. Fields are cut by byte offset and length; a line
// too short for a field gives a shorter or empty field, never a failure.

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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
        // Name and address fields end in long runs of blanks: skip them eight at a time, and
        // find the last other byte of a word from its bits rather than byte by byte.
        constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
        while (n >= 8) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + n - 8, sizeof word);
            if (const std::uint64_t other = word ^ kBlanks; other != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return text.substr(0, n - static_cast<std::size_t>(std::countl_zero(other)) / 8);
                break;
            }
            n -= 8;
        }
    }
    while (n > 0 && text[n - 1] == ' ') --n;
    return text.substr(0, n);
}

/// True when `text` is exactly `literal`, compared inline byte by byte: the checks compare fields
/// of a few bytes for every record, where a call of memcmp costs more than the comparison.
template <std::size_t N>
constexpr bool Equals(std::string_view text, const char (&literal)[N]) {
    if (text.size() != N - 1) return false;
    for (std::size_t i = 0; i + 1 < N; ++i)
        if (text[i] != literal[i]) return false;
    return true;
}

/// True when `a` and `b` hold the same bytes (a == b), compared inline: the record key of 15
/// bytes is compared for every record, the other fields have a few bytes.
constexpr bool SameText(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    if (!std::is_constant_evaluated() && n >= 8 && n <= 16) {
        // Two words that overlap in the middle cover the text.
        std::uint64_t a1, a2, b1, b2;
        std::memcpy(&a1, a.data(), 8);
        std::memcpy(&b1, b.data(), 8);
        std::memcpy(&a2, a.data() + n - 8, 8);
        std::memcpy(&b2, b.data() + n - 8, 8);
        return ((a1 ^ b1) | (a2 ^ b2)) == 0;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

/// The four bytes at `p` as a number, the first byte highest.
inline std::uint32_t BigEndian4(const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    return word;
}

/// Writes `value` to the four bytes at `p`, the highest byte first.
inline void StoreBigEndian4(char* p, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) value = __builtin_bswap32(value);
    std::memcpy(p, &value, sizeof value);
}

/// Lexical order of two texts, byte by byte as unsigned values; a text that begins a longer one
/// is the smaller. Same answer as std::string_view::compare, without a call to memcmp for the
/// few bytes of a record field.
constexpr int CompareText(std::string_view a, std::string_view b) {
    if (!std::is_constant_evaluated() && a.size() == b.size() && a.size() >= 4 && a.size() <= 8) {
        // Fields of four to eight bytes (voucher numbers) as two numbers each, the first byte
        // highest; the two words overlap where the field is shorter than eight bytes. Where the
        // first words are equal, the second decides from the first byte after them.
        const std::uint64_t a1 = BigEndian4(a.data()), b1 = BigEndian4(b.data());
        const std::uint64_t a2 = BigEndian4(a.data() + a.size() - 4), b2 = BigEndian4(b.data() + b.size() - 4);
        const std::uint64_t x = a1 << 32 | a2, y = b1 << 32 | b2;
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

/// True when every byte of `word` is a decimal digit. Digits are 0x30 to 0x39: the high nibble is
/// 3, and adding 6 leaves it 3. (A byte that carries into the next one has a high nibble of F and
/// fails the first test, so the carry cannot hide anything.)
constexpr bool AllDigits(std::uint64_t word, std::uint64_t ones) {
    const std::uint64_t high = ones * 0xF0u, three = ones * 0x30u, six = ones * 0x06u;
    return ((word & high) == three) && (((word + six) & high) == three);
}

/// True when every byte is a decimal digit; the empty text counts as numeric.
constexpr bool IsNumeric(std::string_view text) {
    std::size_t n = text.size();
    const char* p = text.data();
    if (!std::is_constant_evaluated() && n >= 4) {
        // Numbers, dates and positions are runs of four to ten digits: test them a word at a time,
        // the last word overlapping the one before.
        if (n >= 8) {
            std::uint64_t word;
            for (std::size_t i = 0; i + 8 < n; i += 8) {
                std::memcpy(&word, p + i, sizeof word);
                if (!AllDigits(word, 0x0101010101010101ull)) return false;
            }
            std::memcpy(&word, p + n - 8, sizeof word);
            return AllDigits(word, 0x0101010101010101ull);
        }
        std::uint32_t first, last;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&last, p + n - 4, sizeof last);
        return AllDigits(first, 0x01010101u) && AllDigits(last, 0x01010101u);
    }
    for (; n > 0; --n, ++p)
        if (static_cast<unsigned char>(*p - '0') > 9) return false;
    return true;
}

/// True when `text` holds nothing but blanks (or nothing): the same as TrimRight(text).empty(),
/// decided at the first byte for the texts that begin with a letter.
constexpr bool IsBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ') return false;
    return true;
}

/// The two bytes `a` `b` as one number, `a` the higher: a key for tables of two-byte codes, and
/// one compare instead of two.
constexpr unsigned Key2(char a, char b) { return static_cast<unsigned char>(a) * 256u + static_cast<unsigned char>(b); }

/// Value of the two digits at `p` (both known to be digits).
constexpr int TwoDigits(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

/// Same result as `target.assign(value)`. The checks copy short fields of every record into the
/// run state, and most of them keep their length from record to record: those are overwritten in
/// place, a word at a time, without the general replace of the library.
inline void AssignText(std::string& target, std::string_view value) {
    const std::size_t n = value.size();
    if (target.size() != n || n > 16) {
        target.assign(value);
        return;
    }
    // Two words that overlap in the middle, both read before either is written (a value of the
    // same length can only overlap the target in full).
    char* out = target.data();
    const char* in = value.data();
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, in, 8);
        std::memcpy(&last, in + n - 8, 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + n - 8, &last, 8);
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
    }
}

/// Decimal value as the C library's atoi takes it: leading white space skipped, an optional
/// sign, digits up to the first non-digit, 0 when there are none. Saturates instead of
/// overflowing.
constexpr int Atoi(std::string_view text) {
    if (!text.empty() && text.size() <= 9 && IsNumeric(text)) {
        // The usual field: digits only, too few to overflow.
        int value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        return value;
    }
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
