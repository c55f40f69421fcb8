#pragma once
// Reads a billing file line by line the way the C runtime's text mode did on the system the
// files come from: a carriage return directly before a line feed is dropped, a lone carriage
// return stays in the line, a line ends at the line feed, a Ctrl-Z (26) ends the file, a last
// line without a line feed is still a line, and NUL is an ordinary byte.
//
// A regular file is mapped into memory and its lines are given where they lie, found by one scan
// for the line feed and Ctrl-Z together; other files are read in large blocks. Only the first
// kMaxKeptLine bytes of a line are given, the rest of a longer line is skipped (while still
// looking for its end and for Ctrl-Z), so that memory stays flat whatever the file holds.
//
// A mapped file that is cut short while it is read would fault on the pages it lost: those pages
// read as zeros instead, and the reader reports the file as changed.
//
// What is read: a regular file; a FIFO or standard input ("-") as a stream, waiting for its
// writer as any reader of a pipe does. A device (a terminal, /dev/zero), a folder or a socket is
// refused: it is no billing file, and some of them never end.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

class LineReader {
public:
    static constexpr std::size_t kBlockSize = 256 * 1024;
    static constexpr std::size_t kMaxKeptLine = 64 * 1024;

    enum class OpenResult { Ok, NotFound, NoPermission, Locked, NotAFile, Failed };

    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// Opens `path` ("-": standard input) for reading. A regular file gets an advisory shared
    /// lock: checks of one file run side by side, and a file that another program holds locked
    /// for writing (a whole-file lock or a record lock) is refused. A FIFO is opened only when a
    /// writer comes.
    OpenResult Open(const std::string& path);
    void Close();

    /// Gives the next line without its line end. The view stays valid until the next call.
    /// Returns false at the end of the file or after a read error (see ReadFailed).
    bool Next(std::string_view& line);

    bool ReadFailed() const { return m_readFailed; }
    /// At the end of a regular file: it is no longer the file that was opened (it shrank, grew
    /// or was written meanwhile), so the lines given are not the file's.
    bool Changed() const { return m_changed; }
    /// Why Open, a read or the end failed: an errno value, or kNotRegularFile, kLockedElsewhere,
    /// kChangedWhileRead (platform/failure_text.h); 0 when nothing failed.
    int Error() const { return m_error; }
    /// Lines given so far: the number of the last line given, counted from 1.
    std::uint64_t LineNumber() const { return m_lineNumber; }
    /// Byte offset in the file of the first byte of the last line given.
    std::uint64_t LineOffset() const { return m_lineOffset; }
    /// Bytes consumed from the file so far, and the size of the file when it was opened.
    std::uint64_t BytesRead() const { return m_consumed; }
    std::uint64_t FileSize() const { return m_fileSize; }

private:
    OpenResult Refuse(int fd, int error, OpenResult result);
    void Map();
    void Unmap();
    bool NextMapped(std::string_view& line);
    const char* FindMappedLineEnd(const char* begin);
    bool Fill();
    [[gnu::cold]] void NoteChanges();

    int m_fd = -1;
    // The mapped file: its bytes up to the first Ctrl-Z. Not mapped: m_map is null.
    const char* m_map = nullptr;
    std::size_t m_mapSize = 0;        // bytes mapped
    std::size_t m_mapEnd = 0;         // end of the file's text in the mapping
    std::atomic<bool> m_lost{false};  // pages of the mapping were lost (set in the fault handler)
    int m_slot = -1;                  // where the mapping is registered for the fault handler
    std::size_t m_released = 0;       // the mapping's pages before this are given back
    static constexpr std::size_t kReleaseStep = 4 * 1024 * 1024;
    std::vector<char> m_block;
    std::size_t m_pos = 0;  // next unread byte in m_block
    std::size_t m_end = 0;  // end of valid data in m_block
    bool m_eof = false;     // no more data after m_end (end of file or Ctrl-Z)
    bool m_readFailed = false;
    bool m_changed = false;
    bool m_regular = false;  // a regular file: its size and time tell whether it changed
    int m_error = 0;
    std::string m_line;  // a line that spans blocks or is cut, assembled here
    std::uint64_t m_consumed = 0;
    std::uint64_t m_fileSize = 0;
    std::uint64_t m_sizeAtOpen = 0;  // of a regular file, as the system told it at opening
    std::int64_t m_modifiedSec = 0;  // the file's modification time when it was opened
    std::int64_t m_modifiedNsec = 0;
    std::uint64_t m_lineNumber = 0;
    std::uint64_t m_lineOffset = 0;
};

}  // namespace rk
