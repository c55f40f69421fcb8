#include "cli/out_stream.h"

#include "cli/finding_writer.h"
#include "platform/failure_text.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rk::cli {
namespace {

// Writes all of [data, data + size) at `offset` (or at the current position when offset < 0).
bool WriteAll(int fd, const char* data, std::size_t size, off_t offset = -1) {
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0) offset += n;
    }
    return true;
}

// The reasons a temporary file fails for, in the words of the other messages.
std::string Reason(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "kein Platz mehr";
        case EACCES:
        case EPERM:
            return "keine Berechtigung";
        case ENOENT:
        case ENOTDIR:
            return "Verzeichnis fehlt";
        case EROFS:
            return "schreibgeschützt";
        default:
            return std::strerror(err);
    }
}

}  // namespace

OutStream::OutStream(int fd, std::size_t capacity) : m_fd(fd), m_capacity(capacity) {
    m_buffer.reserve(capacity + capacity / 4);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        m_start = flags >= 0 && (flags & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
    }
}

OutStream::~OutStream() { Flush(); }

bool OutStream::Flush() {
    Send(m_buffer.size());
    return !m_failed;
}

void OutStream::Send(std::size_t size) {
    if (!m_failed && size > 0) {
        std::string_view out(m_buffer.data(), size);
        if (m_show != ControlCharacters::Raw) {
            m_visible.clear();
            if (m_show == ControlCharacters::AsJson)
                AppendJsonVisible(m_visible, out);
            else
                AppendVisible(m_visible, out);
            out = m_visible;
        }
        if (m_hook) m_hook(m_hookContext);
        if (WriteAll(m_fd, out.data(), out.size()))
            m_written += size;
        else
            Fail(errno != 0 ? errno : EIO);
    }
    if (m_failed || size == m_buffer.size())
        m_buffer.clear();
    else
        m_buffer.erase(0, size);
}

void OutStream::Fail(int error) {
    if (m_failed) return;
    m_failed = true;
    m_error = error;
}

std::string OutStream::Failure() const {
    return m_failed ? std::string(kOutputFailed) + ": " + WriteErrorText(m_error) : std::string();
}

bool OutStream::Rewind(std::uint64_t position) {
    if (position >= m_written) {
        if (position - m_written < m_buffer.size()) m_buffer.resize(static_cast<std::size_t>(position - m_written));
        return true;
    }
    // Only when the file ends where our writes ended: whatever lies beyond is not ours.
    struct stat st {};
    const auto end = static_cast<std::uint64_t>(m_start) + m_written;
    if (m_start < 0 || m_failed || ::fstat(m_fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != end)
        return false;
    const auto cut = static_cast<off_t>(static_cast<std::uint64_t>(m_start) + position);
    if (::ftruncate(m_fd, cut) != 0 || ::lseek(m_fd, cut, SEEK_SET) != cut) return false;
    m_written = position;
    m_buffer.clear();
    return true;
}

bool OutStream::CopyFrom(int fd, std::uint64_t size) {
    if (!Flush()) return true;
    if (m_hook && size > 0) m_hook(m_hookContext);
    // The kernel copies from file to file or pipe without a detour through our memory; where it
    // cannot (older kernels, some descriptors) we read and write ourselves. So do we on a
    // terminal, where every byte must pass through Send.
    off_t at = 0;
    while (m_show == ControlCharacters::Raw && static_cast<std::uint64_t>(at) < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(size - static_cast<std::uint64_t>(at), 1u << 30));
        const ssize_t n = ::sendfile(m_fd, fd, &at, want);
        if (n > 0) {
            m_written += static_cast<std::uint64_t>(n);
            continue;
        }
        if (n == 0) return false;  // the file ended early
        if (errno == EINTR) continue;
        if ((errno == EINVAL || errno == ENOSYS) && at == 0) break;
        Fail(errno);
        return true;
    }
    for (std::uint64_t done = static_cast<std::uint64_t>(at); done < size && !m_failed;) {
        const std::size_t kept = m_buffer.size();  // a character that the last piece cut in two
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(m_capacity, size - done));
        m_buffer.resize(kept + want);
        const ssize_t n = ::pread(fd, m_buffer.data() + kept, want, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            m_buffer.resize(kept);
            continue;
        }
        if (n <= 0) {
            m_buffer.clear();
            return false;
        }
        m_buffer.resize(kept + static_cast<std::size_t>(n));
        done += static_cast<std::uint64_t>(n);
        // The end of a cut character waits for the next piece, or for what the writer adds.
        Send(m_show == ControlCharacters::Raw ? m_buffer.size() : WholeCharacters(m_buffer));
    }
    return true;
}

SpillFile::~SpillFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool SpillFile::Open() {
    if (m_fd >= 0) return true;
    const char* env = std::getenv("TMPDIR");
    m_dir = env && *env ? env : "/tmp";
    m_fd = ::open(m_dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // File systems without unnamed files: a named one, removed at once.
        std::string path = m_dir + "/rkcheck-XXXXXX";
        m_fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (m_fd >= 0) ::unlink(path.c_str());
    }
    if (m_fd < 0) {
        Fail("angelegt", errno);
        return false;
    }
    m_buffer.reserve(OutStream::kDefaultCapacity + OutStream::kDefaultCapacity / 4);
    return true;
}

void SpillFile::Flush() {
    if (Failed() || m_buffer.empty()) {
        m_buffer.clear();
        return;
    }
    if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size(), static_cast<off_t>(m_size)))
        Fail("geschrieben", errno);
    else
        m_size += m_buffer.size();
    m_buffer.clear();
}

void SpillFile::CopyTo(OutStream& out) {
    Flush();
    if (!Failed() && !out.CopyFrom(m_fd, m_size)) Fail("gelesen", errno ? errno : EIO);
}

void SpillFile::Reset() {
    m_buffer.clear();
    m_size = 0;
    if (m_fd >= 0 && ::ftruncate(m_fd, 0) != 0) Fail("geleert", errno);
}

void SpillFile::Fail(std::string_view what, int err) {
    if (Failed()) return;
    m_failure = "Fehler beim Zwischenspeichern der Ausgabe: temporäre Datei in " + m_dir + " konnte nicht " +
                std::string(what) + " werden (" + Reason(err) + ")";
}

}  // namespace rk::cli
