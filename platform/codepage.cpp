#include "codepage.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace rk {
namespace {

struct Utf8Seq {
    unsigned char len;
    char bytes[4];
};

#include "codepage_tables.inc"

// True when no byte is above 127. Names are short: whole words, the last one overlapping the
// one before, rather than a loop over the bytes of uneven length.
bool IsAscii(std::string_view in) {
    const char* p = in.data();
    const std::size_t n = in.size();
    if (n >= 8) {
        std::uint64_t any = 0, word;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, p + i, sizeof word);
            any |= word;
        }
        std::memcpy(&word, p + n - 8, sizeof word);
        return ((any | word) & 0x8080808080808080ull) == 0;
    }
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, p, sizeof first);
        std::memcpy(&last, p + n - 4, sizeof last);
        return ((first | last) & 0x80808080u) == 0;
    }
    unsigned any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
}

// End of the run of ASCII bytes that starts at `i`: eight bytes at a time while they last.
std::size_t AsciiEnd(std::string_view in, std::size_t i) {
    const std::size_t n = in.size();
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, in.data() + i, sizeof word);
        if (const std::uint64_t high = word & 0x8080808080808080ull; high != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(std::countr_zero(high)) / 8;
            break;
        }
    }
    while (i < n && static_cast<unsigned char>(in[i]) < 0x80) ++i;
    return i;
}

void AppendWith(const Utf8Seq (&table)[256], std::string& out, std::string_view in) {
    // Runs of ASCII are copied as they stand; only the bytes above 127 go through the table.
    if (IsAscii(in)) {
        out.append(in);  // the usual field of a message, tested without a loop over its bytes
        return;
    }
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        std::size_t j = AsciiEnd(in, i);
        out.append(in.data() + i, j - i);
        for (; j < n && static_cast<unsigned char>(in[j]) >= 0x80; ++j) {
            const Utf8Seq& s = table[static_cast<unsigned char>(in[j])];
            out.append(s.bytes, s.len);
        }
        i = j;
    }
}

}  // namespace

void AppendCp850AsUtf8(std::string& out, std::string_view cp850) { AppendWith(kCp850, out, cp850); }
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252) { AppendWith(kCp1252, out, cp1252); }

void AssignCp850AsUtf8(std::string& out, std::string_view cp850) {
    // Most names are plain ASCII, which is UTF-8 as it stands.
    if (IsAscii(cp850)) {
        out.assign(cp850);
        return;
    }
    out.clear();
    AppendWith(kCp850, out, cp850);
}

std::string Cp850ToUtf8(std::string_view cp850) {
    std::string out;
    AppendWith(kCp850, out, cp850);
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    AppendWith(kCp1252, out, cp1252);
    return out;
}

}  // namespace rk
