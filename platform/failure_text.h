#pragma once
// Why a file could not be read or written, in German, for message boxes and stderr. Every text
// that names such a reason comes from here, so that a reason reads the same wherever it is told.
// Reasons are errno values, and a few of our own for what the system has no number for.

#include <string>
#include <string_view>

namespace rk {

/// Reasons of our own, beside the errno values (all of which are positive).
inline constexpr int kNotRegularFile = -1;    // a device, a folder, a socket: no file to read or replace
inline constexpr int kLockedElsewhere = -2;   // another program holds the file locked
inline constexpr int kChangedWhileRead = -3;  // shrank, grew or was written while it was read

/// Why writing a file failed ("kein Speicherplatz mehr auf dem Datenträger" ...).
std::string WriteErrorText(int error);

/// Why opening or reading a file failed ("Datei nicht gefunden", "keine Berechtigung" ...).
std::string ReadErrorText(int error);

/// `what` (the message's own first words), `path`, ": " and the reason.
std::string ReadFailureText(std::string_view what, std::string_view path, int error);

}  // namespace rk
