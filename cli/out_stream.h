#pragma once
// Where rkcheck's output goes: a buffered writer over a file descriptor that remembers its first
// failure, and a temporary file for what a format must hold back until the end of a file.

#include "cli/terminal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rk::cli {

/// Writes through a large buffer to a file descriptor. After the first failed write every
/// further byte is dropped, so that memory stays bounded and the caller can stop at once.
class OutStream {
public:
    explicit OutStream(int fd, std::size_t capacity = kDefaultCapacity);
    ~OutStream();
    OutStream(const OutStream&) = delete;
    OutStream& operator=(const OutStream&) = delete;

    /// How the control characters among the bytes go out (cli/terminal.h); Raw unless the
    /// descriptor is a terminal.
    void ShowControlCharacters(ControlCharacters how) { m_show = how; }

    /// Writers append to the buffer directly and call Commit() after each piece.
    std::string& Buffer() { return m_buffer; }
    void Commit() {
        if (m_buffer.size() >= m_capacity) Flush();
    }
    void Write(std::string_view text) {
        m_buffer.append(text);
        Commit();
    }
    /// Hands everything buffered to the descriptor. False once any write has failed.
    bool Flush();
    /// Appends the first `size` bytes of the file `fd`; false when they could not be read.
    bool CopyFrom(int fd, std::uint64_t size);
    bool Failed() const { return m_failed; }
    /// The errno of the first failed write (0 while nothing failed).
    int Error() const { return m_error; }
    /// "Fehler beim Schreiben der Ausgabe: " and the reason, for stderr (empty while nothing failed).
    std::string Failure() const;

    /// Bytes written so far, handed on or buffered.
    std::uint64_t Position() const { return m_written + m_buffer.size(); }
    /// Takes back what was written after `position`: from the buffer, or from a regular file
    /// that nobody else wrote to meanwhile. False when that part has gone where it cannot be
    /// taken back (a pipe, a terminal).
    bool Rewind(std::uint64_t position);
    /// Called before each write to the descriptor (a progress line on the same terminal makes
    /// way for the output).
    void BeforeWrite(void (*hook)(void*), void* context) {
        m_hook = hook;
        m_hookContext = context;
    }

    static constexpr std::size_t kDefaultCapacity = 1 << 20;

private:
    // Writes the first `size` bytes of the buffer and removes them from it.
    void Send(std::size_t size);
    void Fail(int error);

    int m_fd;
    std::size_t m_capacity;
    std::string m_buffer;
    ControlCharacters m_show = ControlCharacters::Raw;
    std::string m_visible;  // the buffer as a terminal is shown it
    bool m_failed = false;
    int m_error = 0;
    std::uint64_t m_written = 0;  // bytes handed to the descriptor
    std::int64_t m_start = -1;    // its offset when we began, for a regular file
    void (*m_hook)(void*) = nullptr;
    void* m_hookContext = nullptr;
};

/// A file without a name in $TMPDIR (or /tmp) that takes what a format writes twice or late,
/// so that it needs no memory for it. Removed by the system when closed, also after a crash.
class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    /// Creates the file; on failure Failure() says why.
    bool Open();
    std::string& Buffer() { return m_buffer; }
    void Commit() {
        if (m_buffer.size() >= OutStream::kDefaultCapacity) Flush();
    }
    /// Appends everything written so far to `out`.
    void CopyTo(OutStream& out);
    /// Empties the file for the next use.
    void Reset();
    std::uint64_t Size() const { return m_size + m_buffer.size(); }

    bool Failed() const { return !m_failure.empty(); }
    /// The German message for stderr when the file could not be made, written or read back.
    const std::string& Failure() const { return m_failure; }

private:
    void Flush();
    void Fail(std::string_view what, int err);

    int m_fd = -1;
    std::uint64_t m_size = 0;  // bytes in the file
    std::string m_dir;
    std::string m_buffer;
    std::string m_failure;
};

}  // namespace rk::cli
