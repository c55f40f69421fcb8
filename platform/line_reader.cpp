#include "line_reader.h"

#include "platform/failure_text.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rk {
namespace {
constexpr char kCtrlZ = 26;

// Regular files, and FIFOs as streams; standard input may also be a socket (some programs
// start their children with socket pairs). Everything else is no billing file.
bool Readable(const struct stat& st, bool standardInput) {
    return S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || (standardInput && S_ISSOCK(st.st_mode));
}

LineReader::OpenResult ResultOf(int error) {
    if (error == ENOENT) return LineReader::OpenResult::NotFound;
    return error == EACCES || error == EPERM ? LineReader::OpenResult::NoPermission : LineReader::OpenResult::Failed;
}

// A check only reads, so it takes shared locks, both a whole-file lock and a record lock over the
// whole file: a writer keeps it out whichever of the two kinds it uses. Where the file system
// gives no locks at all (a share without a lock service), the file is read without them.
// False when another program holds the file locked for writing.
bool LockForReading(int fd) {
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    struct flock whole {};  // from the start to any end
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 || (errno != EAGAIN && errno != EACCES);
}

}  // namespace

LineReader::~LineReader() { Close(); }

LineReader::OpenResult LineReader::Refuse(int fd, int error, OpenResult result) {
    if (fd >= 0) ::close(fd);
    m_error = error;
    return result;
}

LineReader::OpenResult LineReader::Open(const std::string& path) {
    Close();
    m_error = 0;
    const bool standardInput = path == "-";
    int fd = -1;
    if (standardInput) {
        fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return Refuse(-1, errno, OpenResult::Failed);
    } else {
        // Looked at before it is opened: opening a device may do something of its own.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return Refuse(-1, errno, ResultOf(errno));
        if (!Readable(st, false)) return Refuse(-1, kNotRegularFile, OpenResult::NotAFile);
        // Blocking: a FIFO opens when its writer comes, as for any reader of a pipe.
        do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) return Refuse(-1, errno, ResultOf(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Refuse(fd, errno, OpenResult::Failed);
    if (!Readable(st, standardInput)) return Refuse(fd, kNotRegularFile, OpenResult::NotAFile);
    m_regular = S_ISREG(st.st_mode);
    if (m_regular && !LockForReading(fd)) return Refuse(fd, kLockedElsewhere, OpenResult::Locked);

    m_fd = fd;
    m_sizeAtOpen = m_regular ? static_cast<std::uint64_t>(st.st_size) : 0;
    m_modifiedSec = st.st_mtim.tv_sec;
    m_modifiedNsec = st.st_mtim.tv_nsec;
    // Standard input may stand anywhere in its file.
    const off_t start = m_regular ? ::lseek(fd, 0, SEEK_CUR) : 0;
    m_fileSize = start > 0 && static_cast<std::uint64_t>(start) < m_sizeAtOpen
                     ? m_sizeAtOpen - static_cast<std::uint64_t>(start)
                     : m_sizeAtOpen;
    if (m_regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // read once from start to end
    m_block.resize(kBlockSize);
    m_pos = m_end = 0;
    m_eof = false;
    m_readFailed = false;
    m_changed = false;
    m_consumed = 0;
    m_lineNumber = m_lineOffset = 0;
    m_line.clear();
    return OpenResult::Ok;
}

void LineReader::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);  // releases the locks with it
        m_fd = -1;
    }
}

void LineReader::NoteChanges() {
    if (!m_regular) return;
    // Checked once, when the end is reached: the hot path stays as it is.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && (static_cast<std::uint64_t>(st.st_size) != m_sizeAtOpen ||
                                    st.st_mtim.tv_sec != m_modifiedSec || st.st_mtim.tv_nsec != m_modifiedNsec)) {
        m_changed = true;
        m_error = kChangedWhileRead;
    }
}

bool LineReader::Fill() {
    m_pos = m_end = 0;
    if (m_eof || m_fd < 0) return false;
    for (;;) {
        ssize_t n = ::read(m_fd, m_block.data(), m_block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            m_readFailed = true;
            m_eof = true;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            NoteChanges();
            return false;
        }
        m_end = static_cast<std::size_t>(n);
        break;
    }
    // Text mode: nothing after a Ctrl-Z is part of the file.
    if (const void* z = std::memchr(m_block.data(), kCtrlZ, m_end)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(z) - m_block.data());
        m_eof = true;
        NoteChanges();
    }
    return m_end > 0;
}

bool LineReader::Next(std::string_view& line) {
    if (m_pos >= m_end && !Fill()) return false;  // end of file before any byte of a new line
    ++m_lineNumber;
    m_lineOffset = m_consumed;

    // The common case: the whole line lies in the block.
    const char* begin = m_block.data() + m_pos;
    if (const void* lf = std::memchr(begin, '\n', m_end - m_pos)) {
        const auto len = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
        m_consumed += len + 1;
        m_pos += len + 1;
        std::size_t keep = len;
        if (keep > 0 && begin[keep - 1] == '\r') --keep;
        if (keep > kMaxKeptLine) keep = kMaxKeptLine;
        line = std::string_view(begin, keep);
        return true;
    }

    // The line runs on into the next block, or is the last one and has no line feed: it is
    // assembled in m_line, as far as it is kept.
    std::size_t total = 0;  // length of the whole line so far (kept or not)
    char last = 0;          // last byte of the line so far
    bool endedByLf = false;
    m_line.clear();
    do {
        begin = m_block.data() + m_pos;
        const std::size_t avail = m_end - m_pos;
        const void* lf = std::memchr(begin, '\n', avail);
        const std::size_t len = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin) : avail;
        m_consumed += len + (lf ? 1 : 0);
        m_pos += len + (lf ? 1 : 0);
        if (len > 0) {
            last = begin[len - 1];
            if (m_line.size() < kMaxKeptLine + 1) m_line.append(begin, std::min(len, kMaxKeptLine + 1 - m_line.size()));
            total += len;
        }
        if (lf) {
            endedByLf = true;
            break;
        }
    } while (Fill());
    // A carriage return directly before the line feed is not part of the line. Only a line that
    // was kept whole can end in it; a cut line is shorter anyway.
    if (endedByLf && total > 0 && last == '\r' && total <= kMaxKeptLine + 1 && m_line.size() == total)
        m_line.pop_back();
    if (m_line.size() > kMaxKeptLine) m_line.resize(kMaxKeptLine);
    line = m_line;
    return true;
}

}  // namespace rk
