#pragma once
// Character sets of the billing file. Names and places in the file are written in the DOS code
// page CP850; every other byte that reaches a message is read as Windows-1252. Everything the
// program shows or prints is UTF-8 (utf8.h).

#include <string>
#include <string_view>

namespace rk {

/// Appends the UTF-8 form of CP850 text to `out`.
void AppendCp850AsUtf8(std::string& out, std::string_view cp850);
/// Appends the UTF-8 form of Windows-1252 text to `out`.
void AppendCp1252AsUtf8(std::string& out, std::string_view cp1252);

/// Replaces `out` with the UTF-8 form of CP850 text (reuses the capacity of `out`).
void AssignCp850AsUtf8(std::string& out, std::string_view cp850);

std::string Cp850ToUtf8(std::string_view cp850);
std::string Cp1252ToUtf8(std::string_view cp1252);

}  // namespace rk
