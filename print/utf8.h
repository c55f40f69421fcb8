#pragma once
// UTF-8 to code points and back, for the reports that cut message lines by character positions
// and wrap them by characters.

#include <string>
#include <string_view>

namespace rk {

/// Code points of UTF-8 text; a byte that does not begin a well-formed sequence becomes U+FFFD.
std::u32string Utf8ToU32(std::string_view text);
std::string U32ToUtf8(std::u32string_view text);

/// The `count` characters from character `offset` on, cut short at the end of `text`.
std::string Utf8Mid(std::string_view text, std::size_t offset, std::size_t count = std::string_view::npos);

}  // namespace rk
