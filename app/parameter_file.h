#pragma once
// The parameter file "rk2.par": the inputs of the last check, kept from one start to the next.
//
// One line without line end: "%s %s %s ## %-5.5s%-20.20s%-20.20s%-5.5s" with the path of the
// billing file, the HV number, the quarter JJJJQQ, then a fixed-width part with the V number,
// name, place and specialty. Widths count characters. Written in UTF-8; read as UTF-8 when the
// bytes are valid UTF-8, else as Windows-1252 (files written on Windows).

#include <string>
#include <string_view>

namespace rk {

inline constexpr const char* kParFile = "rk2.par";

struct ParameterValues {
    std::string datei;
    std::string hvNr;
    std::string quartal;
    std::string vnr;
    std::string arztname;
    std::string ort;
    std::string fach;
    bool operator==(const ParameterValues&) const = default;
};

/// The line as it is written.
std::string FormatParameterLine(const ParameterValues& values);

/// The values of a parameter file from its bytes. A path with blanks is read back whole; a
/// malformed text gives empty or shortened values.
ParameterValues ParseParameterText(std::string_view bytes);

/// Reads the file; false when it cannot be opened or is no regular file (the values are then
/// left alone).
bool ReadParameterFile(const std::string& path, ParameterValues& values);

/// Replaces the file with the line of `values`: written to a temporary file next to it (or next
/// to the file a link of that name points to), which is then renamed over it with the old
/// file's permissions, so that a crash or a full disk keeps the previous file. A read-only file
/// and anything that is no regular file are left alone. False when the file is not replaced;
/// `error` then says why (German).
bool WriteParameterFile(const std::string& path, const ParameterValues& values, std::string* error = nullptr);

}  // namespace rk
