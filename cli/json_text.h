#pragma once
// Small, fast pieces of JSON text for the writers that stream findings: a library value per
// finding would cost more than the whole check.

#include "platform/utf8.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace rk::cli {

/// Appends `text` as a JSON string with its quotes. Control characters, quote and backslash are
/// escaped; bytes that are not valid UTF-8 become U+FFFD, so the document is always valid.
void AppendJsonString(std::string& out, std::string_view text);

/// Appends a decimal number.
template <typename Int>
void AppendNumber(std::string& out, Int value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

/// Appends `"key":` (the key is one of ours: plain ASCII, nothing to escape).
inline void AppendKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

}  // namespace rk::cli
