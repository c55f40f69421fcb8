#pragma once
// UTF-8, the form of every text the program shows, prints and writes. Texts from the billing
// file arrive here through the code pages (codepage.h) and are well-formed; texts typed in, read
// from the parameter file or given on the command line need not be. One reading of well-formed
// UTF-8 for all of them: no overlong forms, no surrogates, nothing beyond U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace rk {

/// Length of the well-formed UTF-8 sequence at the start of [p, end) (1 to 4), or 0 when the
/// bytes there are not one. `p` must be before `end`.
inline std::size_t Utf8SequenceLength(const char* p, const char* end) {
    const auto at = [p](int i) { return static_cast<unsigned char>(p[i]); };
    const auto continuation = [&](int i) { return (at(i) & 0xC0) == 0x80; };
    const unsigned char c = at(0);
    const std::ptrdiff_t left = end - p;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && continuation(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !continuation(1) || !continuation(2)) return 0;
        if (c == 0xE0 && at(1) < 0xA0) return 0;  // overlong
        if (c == 0xED && at(1) > 0x9F) return 0;  // surrogates
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (c == 0xF0 && at(1) < 0x90) return 0;  // overlong
        if (c == 0xF4 && at(1) > 0x8F) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

/// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

/// Number of characters of well-formed UTF-8 text (counts the bytes that begin one).
std::size_t Utf8Length(std::string_view text);

/// Byte offset of character `chars` of UTF-8 text; the size of the text when it is shorter.
std::size_t Utf8Offset(std::string_view text, std::size_t chars);

/// The `count` characters of UTF-8 text from character `offset` on, cut short at its end; the
/// bytes as they are.
std::string_view Utf8Substr(std::string_view text, std::size_t offset, std::size_t count = std::string_view::npos);

/// Code points of UTF-8 text; a byte that does not begin a well-formed sequence becomes U+FFFD.
std::u32string Utf8ToU32(std::string_view text);
/// UTF-8 of code points; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
std::string U32ToUtf8(std::u32string_view text);

/// Utf8Substr, with every byte that does not begin a well-formed sequence as U+FFFD (for the
/// reports, which lay out what they print by characters).
std::string Utf8Mid(std::string_view text, std::size_t offset, std::size_t count = std::string_view::npos);

}  // namespace rk
