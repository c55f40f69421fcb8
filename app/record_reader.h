#pragma once
// Reads the lines of a billing file around one line, by its byte offset, for the record pane:
// that line and the other lines of its slip (from its record 01 to the record before the next
// slip), with long stretches collapsed. Holds no copy of the file and reads only near the line,
// so that it is as quick on a file of a gigabyte as on a small one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

/// One line as the pane shows it, or a stretch of lines left out.
struct ShownLine {
    std::uint64_t number = 0;  // physical line, 1-based
    std::uint64_t offset = 0;  // byte offset of its first byte
    std::string bytes;         // without its line end; at most kMaxShownBytes
    bool cut = false;          // the line goes on beyond `bytes`
    /// A stretch left out: `skipped` lines (0: how many is not known) instead of a line.
    bool gap = false;
    std::uint64_t skipped = 0;
};

struct SlipLines {
    std::vector<ShownLine> lines;  // in the order of the file
    std::size_t focus = 0;         // index of the line asked for
    std::string error;             // German; not empty when the line could not be read
};

/// Bytes of a line that are shown; the fields of every record lie well within them.
inline constexpr std::size_t kMaxShownBytes = 1024;
/// A slip longer than this many lines is shown collapsed.
inline constexpr std::uint64_t kMaxSlipLines = 50;

/// The line at `offset` (physical line `number`) of the file at `path`, with the lines of its
/// slip around it when it belongs to one and `withSlip`.
SlipLines ReadSlipAround(const std::string& path, std::uint64_t offset, std::uint64_t number, bool withSlip = true);

/// The record type of a line, behind its envelope ("" when it has none).
std::string_view RecordType(std::string_view line);

/// Reads into `out` up to out.size() bytes of the file `fd` from byte `at` and shortens `out` to
/// what was read: less at the end of the file or after a read error.
void ReadAt(int fd, std::uint64_t at, std::string& out);

}  // namespace rk
