#include "line_reader.h"

#include "platform/failure_text.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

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

// ---- Mapped files that lose pages
// Reading a page of a mapping that lies beyond the end of its file (cut short by another
// program meanwhile) raises SIGBUS. The handler puts zeros in place of the lost pages of a
// reader's mapping and notes the loss there; the read goes on and the reader reports the file
// as changed. A fault anywhere else goes where it went before.

struct MappedRange {
    std::atomic<bool> taken{false};
    std::atomic<const char*> begin{nullptr};  // set last, cleared first: the handler's sign
    std::atomic<std::size_t> size{0};
    std::atomic<std::atomic<bool>*> lost{nullptr};
};
constexpr int kMappedRanges = 64;  // readers at once; any more read their files in blocks
MappedRange g_ranges[kMappedRanges];
struct sigaction g_previousSigbus {};
std::uintptr_t g_pageSize = 4096;
bool g_handlerInstalled = false;

void OnSigbus(int signal, siginfo_t* info, void* context) {
    const char* at = static_cast<const char*>(info->si_addr);
    for (MappedRange& r : g_ranges) {
        const char* begin = r.begin.load(std::memory_order_acquire);
        const std::size_t size = r.size.load(std::memory_order_relaxed);
        if (!begin || at < begin || at >= begin + size) continue;
        // From the start of the faulting page to the end of the mapping (which begins on a page).
        const char* page = at - (reinterpret_cast<std::uintptr_t>(at) & (g_pageSize - 1));
        const auto rest = static_cast<std::size_t>(begin + size - page);
        if (::mmap(const_cast<char*>(page), rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            break;
        if (std::atomic<bool>* lost = r.lost.load(std::memory_order_relaxed)) lost->store(true);
        return;  // the read is made again, on zeros
    }
    if ((g_previousSigbus.sa_flags & SA_SIGINFO) && g_previousSigbus.sa_sigaction) {
        g_previousSigbus.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previousSigbus.sa_handler != SIG_DFL && g_previousSigbus.sa_handler != SIG_IGN &&
        g_previousSigbus.sa_handler != nullptr) {
        g_previousSigbus.sa_handler(signal);
        return;
    }
    // No handler before this one: the fault, made again, ends the program as it would have.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    ::sigaction(SIGBUS, &deflt, nullptr);
    if (info->si_code <= 0) ::raise(signal);  // sent, not a fault: nothing is made again
}

bool InstallSigbusHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnSigbus;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        g_handlerInstalled = ::sigaction(SIGBUS, &action, &g_previousSigbus) == 0;
    });
    return g_handlerInstalled;
}

// The first line feed or Ctrl-Z in [p, end), or end: both looked for in one pass.
inline const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    // Aligned blocks of 32 bytes: such a block never reaches into a page after the one that holds
    // its first byte, so the block holding the last byte of the text is readable whole.
    const __m128i lf = _mm_set1_epi8('\n'), ctrlZ = _mm_set1_epi8(kCtrlZ);
    const auto hits = [&](const char* block) {
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(block + 16));
        const auto low =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, ctrlZ))));
        const auto high =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, ctrlZ))));
        return low | high << 16;
    };
    const char* block = p - (reinterpret_cast<std::uintptr_t>(p) & 31);
    unsigned mask = hits(block) & (~0u << static_cast<unsigned>(p - block));
    while (mask == 0) {
        block += 32;
        if (block >= end) return end;
        mask = hits(block);
    }
    const char* hit = block + std::countr_zero(mask);
    return hit < end ? hit : end;
#else
    for (; p < end; ++p)
        if (*p == '\n' || *p == kCtrlZ) return p;
    return end;
#endif
}

}  // namespace

LineReader::~LineReader() { Close(); }

void LineReader::Map() {
    if (m_sizeAtOpen == 0 || m_sizeAtOpen > SIZE_MAX / 2 || !InstallSigbusHandler()) return;
    int slot = 0;
    while (slot < kMappedRanges && g_ranges[slot].taken.exchange(true)) ++slot;
    if (slot == kMappedRanges) return;
    const auto size = static_cast<std::size_t>(m_sizeAtOpen);
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (p == MAP_FAILED) {
        g_ranges[slot].taken.store(false);
        return;
    }
    ::madvise(p, size, MADV_SEQUENTIAL);  // read once from start to end
    m_map = static_cast<const char*>(p);
    m_mapSize = m_mapEnd = size;
    m_released = 0;
    m_lost.store(false);
    m_slot = slot;
    g_ranges[slot].lost.store(&m_lost, std::memory_order_relaxed);
    g_ranges[slot].size.store(size, std::memory_order_relaxed);
    g_ranges[slot].begin.store(m_map, std::memory_order_release);
}

void LineReader::Unmap() {
    if (!m_map) return;
    MappedRange& r = g_ranges[m_slot];
    r.begin.store(nullptr, std::memory_order_release);
    ::munmap(const_cast<char*>(m_map), m_mapSize);
    r.size.store(0, std::memory_order_relaxed);
    r.lost.store(nullptr, std::memory_order_relaxed);
    r.taken.store(false, std::memory_order_release);
    m_map = nullptr;
    m_mapSize = m_mapEnd = 0;
    m_slot = -1;
}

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
    // A regular file read from its start is mapped; anything else, or a file that cannot be, is
    // read in blocks.
    if (m_regular && start == 0) Map();
    if (!m_map) {
        if (m_regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);  // read once from start to end
        m_block.resize(kBlockSize);
    }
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
    Unmap();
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

const char* LineReader::FindMappedLineEnd(const char* begin) {
    const char* const end = m_map + m_mapEnd;
    if (static_cast<std::size_t>(end - begin) <= kReleaseStep) return FindLineEnd(begin, end);
    // A line may be as long as the file: it is scanned a part at a time, and the pages of it
    // that lie past what is kept of it are given back behind the scan, so that a single huge
    // line does not fill the memory of the program with the whole file.
    const auto pageDown = [](const char* p) { return p - (reinterpret_cast<std::uintptr_t>(p) & (g_pageSize - 1)); };
    const char* const keptEnd = pageDown(begin + kMaxKeptLine + (g_pageSize - 1));
    for (const char* part = begin;;) {
        const char* const partEnd = static_cast<std::size_t>(end - part) > kReleaseStep ? part + kReleaseStep : end;
        const char* const stop = FindLineEnd(part, partEnd);
        if (stop < partEnd || partEnd == end) return stop;
        const char* const from = std::max(keptEnd, pageDown(part));
        const char* const to = pageDown(partEnd);
        if (to > from) ::madvise(const_cast<char*>(from), static_cast<std::size_t>(to - from), MADV_DONTNEED);
        part = partEnd;
    }
}

bool LineReader::NextMapped(std::string_view& line) {
    if (m_pos - m_released >= kReleaseStep) {
        // The pages of the lines given so far are not read again: out of the memory of the
        // program with them (the system keeps them cached), so that it stays small.
        const std::size_t upTo = m_pos & ~(kReleaseStep - 1);
        ::madvise(const_cast<char*>(m_map) + m_released, upTo - m_released, MADV_DONTNEED);
        m_released = upTo;
    }
    const char* const begin = m_map + m_pos;
    const char* const stop = m_pos < m_mapEnd ? FindMappedLineEnd(begin) : begin;
    const bool lf = stop < m_map + m_mapEnd && *stop == '\n';
    if (!lf && stop < m_map + m_mapEnd) m_mapEnd = static_cast<std::size_t>(stop - m_map);  // a Ctrl-Z ends the file
    if (m_lost.load(std::memory_order_relaxed)) {
        // The file was cut short under the mapping: what follows are zeros, not the file.
        m_eof = true;
        m_mapEnd = m_pos;
        m_changed = true;
        m_error = kChangedWhileRead;
        return false;
    }
    if (stop == begin && !lf) {
        // The end, before any byte of a new line.
        if (!m_eof) {
            m_eof = true;
            NoteChanges();
        }
        return false;
    }
    ++m_lineNumber;
    m_lineOffset = m_consumed;
    const auto len = static_cast<std::size_t>(stop - begin);
    m_consumed += len + (lf ? 1 : 0);
    m_pos += len + (lf ? 1 : 0);
    std::size_t keep = len;
    if (lf && keep > 0 && begin[keep - 1] == '\r') --keep;
    line = std::string_view(begin, std::min(keep, kMaxKeptLine));
    return true;
}

bool LineReader::Next(std::string_view& line) {
    if (m_map) return NextMapped(line);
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
