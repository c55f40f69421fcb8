#include "cli/terminal.h"

#include <unistd.h>

namespace rk::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// C1 in UTF-8: 0xC2 followed by 0x80 to 0x9F.
bool IsC1At(std::string_view text, std::size_t i) {
    // A 0xC2 as the last byte is not C1 here, because the byte that would complete it is not in
    // this text.
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) < 0xa0 && static_cast<unsigned char>(text[i + 1]) >= 0x80;
}

void AppendEscaped(std::string& out, std::string_view prefix, unsigned char c) {
    out += prefix;
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

}  // namespace

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

void AppendVisible(std::string& out, std::string_view text) {
    std::size_t plain = 0;  // start of the bytes that go as they are
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A '\r' not followed by '\n', including a '\r' at the very end, is escaped.
        const bool lineEnd = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        const bool c1 = IsC1At(text, i);
        if (((c >= 0x20 && c != 0x7f) || lineEnd) && !c1) continue;
        out.append(text.substr(plain, i - plain));
        // For C1 the lead byte 0xC2 is skipped and the second byte is escaped: C2 9B gives "\x9b".
        if (c1) ++i;
        AppendEscaped(out, "\\x", static_cast<unsigned char>(text[i]));
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

void AppendJsonVisible(std::string& out, std::string_view json) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < json.size(); ++i) {
        const bool c1 = IsC1At(json, i);
        if (json[i] != 0x7f && !c1) continue;
        out.append(json.substr(plain, i - plain));
        if (c1) ++i;
        AppendEscaped(out, "\\u00", static_cast<unsigned char>(json[i]));
        plain = i + 1;
    }
    out.append(json.substr(plain));
}

std::size_t WholeCharacters(std::string_view text) {
    if (text.empty()) return 0;
    const auto last = static_cast<unsigned char>(text.back());
    // A trailing 0xC2 or '\r' is held back until its next byte is known: "ab\xc2" gives 2.
    return last == 0xc2 || last == '\r' ? text.size() - 1 : text.size();
}

}  // namespace rk::cli
