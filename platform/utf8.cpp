/*
 * Counts, cuts and converts UTF-8 text. IsValidUtf8 and Utf8ToU32 step through it with
 * Utf8SequenceLength. Utf8Length, Utf8Offset and Utf8Substr only tell lead bytes from continuation
 * bytes and take the bytes as they are. Utf8Mid goes through code points, so a malformed byte
 * becomes U+FFFD.
 */
#include "platform/utf8.h"

namespace rk {
namespace {

// Continuation bytes have the form 10xxxxxx, and any other byte is counted as starting a
// character.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The code point of the well-formed sequence of `n` bytes at `p`.
char32_t Decode(const char* p, std::size_t n) {
    // Payload mask of the lead byte, indexed by sequence length, with index 0 unused. For 0xC3
    // 0xA9: 0xC3&0x1F=3, then (3<<6)|0x29=0xE9.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t c = static_cast<unsigned char>(p[0]) & kLeadBits[n];
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(p[k]) & 0x3Fu);
    return c;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const std::size_t n = Utf8SequenceLength(p, end);
        if (n == 0) return false;
        p += n;
    }
    return true;
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        if (!IsContinuation(c)) ++n;
    return n;
}

std::size_t Utf8Offset(std::string_view text, std::size_t chars) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i])) continue;
        // Returns the index of the wanted lead byte. For "aé" with chars 1 it returns 1, because
        // the é starts at byte 1.
        if (chars == 0) return i;
        --chars;
    }
    return text.size();
}

std::string_view Utf8Substr(std::string_view text, std::size_t offset, std::size_t count) {
    const std::size_t begin = Utf8Offset(text, offset);
    // The second count starts at begin, so it is added to begin. Past the end both calls give the
    // size, and the view is empty.
    const std::size_t end = begin + Utf8Offset(text.substr(begin), count);
    return text.substr(begin, end - begin);
}

std::u32string Utf8ToU32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const std::size_t n = Utf8SequenceLength(p, end);
        // A malformed byte gives one U+FFFD and the scan moves on by one byte. A bad lead byte
        // with stray continuation bytes therefore gives one replacement per byte.
        out.push_back(n == 0 ? U'\uFFFD' : Decode(p, n));
        p += n == 0 ? 1 : n;
    }
    return out;
}

std::string U32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8Mid(std::string_view text, std::size_t offset, std::size_t count) {
    const std::u32string chars = Utf8ToU32(text);
    if (offset >= chars.size()) return {};
    return U32ToUtf8(std::u32string_view(chars).substr(offset, count));
}

}  // namespace rk
