#include "cli/terminal.h"

#include <unistd.h>

namespace rk::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsC0OrDel(unsigned char c) { return c < 0x20 || c == 0x7f; }
// C1 in UTF-8: 0xC2 followed by 0x80 to 0x9F.
bool IsC1At(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) < 0xa0 && static_cast<unsigned char>(text[i + 1]) >= 0x80;
}

void AppendEscaped(std::string& out, std::string_view prefix, unsigned char c) {
    out += prefix;
    out += kHex[c >> 4];
    out += kHex[c & 0xf];
}

}  // namespace

bool IsTerminal(std::FILE* out) { return ::isatty(::fileno(out)) == 1; }

void AppendVisible(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsC0OrDel(c)) {
            AppendEscaped(out, "\\x", c);
        } else if (IsC1At(text, i)) {
            AppendEscaped(out, "\\x", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string JsonVisible(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        const auto c = static_cast<unsigned char>(json[i]);
        if (c == 0x7f) {
            AppendEscaped(out, "\\u00", c);
        } else if (IsC1At(json, i)) {
            AppendEscaped(out, "\\u00", static_cast<unsigned char>(json[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace rk::cli
