/*
 * Converts between UTF-8 and code points. Decoding replaces each byte that does not begin a
 * well-formed, shortest, non-surrogate sequence up to U+10FFFF with U+FFFD and goes on at the next
 * byte. Encoding writes surrogates and values past U+10FFFF as U+FFFD. Utf8Mid decodes, slices by
 * code points and encodes again.
 */
#include "print/utf8.h"

namespace rk {

std::u32string Utf8ToU32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        std::size_t n = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        if ((b0 & 0xE0) == 0xC0) {
            n = 1, c = b0 & 0x1Fu, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            n = 2, c = b0 & 0x0Fu, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            n = 3, c = b0 & 0x07u, min = 0x10000;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        // The sequence must end inside text, so a lone C3 as the last byte is replaced.
        bool ok = i + n < text.size();
        for (std::size_t k = 1; ok && k <= n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (b & 0x3Fu);
        }
        // C0 80 decodes to 0, which is below its minimum 0x80, so the overlong form is replaced.
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            // Only the lead byte is skipped, so the 80 of C0 80 is then read as a start and gives
            // a second U+FFFD.
            ++i;
            continue;
        }
        out.push_back(c);
        i += n + 1;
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
    // An offset at or past the end gives an empty string; substr cuts count short, so the npos
    // default reaches the end.
    if (offset >= chars.size()) return {};
    return U32ToUtf8(std::u32string_view(chars).substr(offset, count));
}

}  // namespace rk
