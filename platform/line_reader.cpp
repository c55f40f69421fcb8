#include "line_reader.h"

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
}

LineReader::~LineReader() { Close(); }

LineReader::OpenResult LineReader::Open(const std::string& path) {
    Close();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return OpenResult::NotFound;
        return errno == EACCES || errno == EPERM ? OpenResult::NoPermission : OpenResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return OpenResult::NotAFile;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool locked = errno == EWOULDBLOCK;
        ::close(fd);
        return locked ? OpenResult::Locked : OpenResult::Failed;
    }
    // O_NONBLOCK only kept the open of a FIFO from hanging; reads block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    m_fileSize = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (S_ISREG(st.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // read once from start to end
    m_block.resize(kBlockSize);
    m_pos = m_end = 0;
    m_eof = false;
    m_readFailed = false;
    m_consumed = 0;
    m_lineNumber = m_lineOffset = 0;
    m_line.clear();
    return OpenResult::Ok;
}

void LineReader::Close() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool LineReader::Fill() {
    m_pos = m_end = 0;
    if (m_eof || m_fd < 0) return false;
    for (;;) {
        ssize_t n = ::read(m_fd, m_block.data(), m_block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            m_readFailed = true;
            m_eof = true;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_end = static_cast<std::size_t>(n);
        break;
    }
    // Text mode: nothing after a Ctrl-Z is part of the file.
    if (const void* z = std::memchr(m_block.data(), kCtrlZ, m_end)) {
        m_end = static_cast<std::size_t>(static_cast<const char*>(z) - m_block.data());
        m_eof = true;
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
