/*
 * Escapes any bytes into a quoted JSON string for the streaming writers. A 256-entry table marks
 * the bytes that are copied as they are, and a word test looks at 8 bytes at once so that long
 * plain runs are appended in one piece. Only bytes it flags reach the byte-by-byte escaping. Valid
 * multibyte UTF-8 is copied whole; invalid bytes are replaced one at a time.
 */
#include "cli/json_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace rk::cli {
namespace {

// Bytes that stand for themselves inside a JSON string.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    // Printable ASCII from 0x20 to 0x7F except quote and backslash; control bytes and all bytes
    // from 0x80 stay false.
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = kOnes << 7;

// Whether any of the 8 bytes of `word` needs a look: a control character, a quote, a
// backslash, or a byte of a multibyte sequence.
constexpr bool NeedsLook(std::uint64_t word) {
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // Each test sets the high bit of a byte below 0x20, a quote or a backslash. A borrow may also
    // mark a neighbouring byte, which only ends the fast loop early, since the byte loop decides
    // again.
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word;
    const std::uint64_t isQuote = (quote - kOnes) & ~quote;
    const std::uint64_t isBackslash = (backslash - kOnes) & ~backslash;
    return ((word | below20 | isQuote | isBackslash) & kHigh) != 0;
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        for (std::uint64_t word; end - p >= 8; p += 8) {
            std::memcpy(&word, p, 8);
            if (NeedsLook(word)) break;
        }
        while (p < end && kPlain[static_cast<unsigned char>(*p)]) ++p;
        out.append(run, p);
        if (p == end) break;
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            const std::size_t n = Utf8SequenceLength(p, end);
            // A byte that starts no valid sequence becomes U+FFFD, and only that one byte is
            // skipped, so the next byte gets its own try.
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++p;
            } else {
                out.append(p, n);
                p += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
        ++p;
    }
    out += '"';
}

}  // namespace rk::cli
