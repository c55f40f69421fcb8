#include "platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace rk {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kMaxLinks = 40;  // as the kernel allows when it resolves a path
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The temporary files the signal handler removes. Fixed slots of plain characters, so that the
// handler touches nothing but atomics and unlink().
enum SlotState : int { kFree = 0, kFilling = 1, kHeld = 2 };
struct TempSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
constexpr int kSlots = 64;
std::array<TempSlot, kSlots> g_slots;
static_assert(std::atomic<int>::is_always_lock_free);

int RegisterTemp(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kSlots; ++i) {
        TempSlot& s = g_slots[static_cast<std::size_t>(i)];
        int expected = kFree;
        if (!s.state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(s.path, path.c_str(), path.size() + 1);
        s.state.store(kHeld);
        return i;
    }
    return -1;
}

void UnregisterTemp(int slot) {
    if (slot >= 0) g_slots[static_cast<std::size_t>(slot)].state.store(kFree);
}

extern "C" [[noreturn]] void RemoveTempFilesAndExit(int signal) {
    for (TempSlot& s : g_slots)
        if (s.state.load() == kHeld) ::unlink(s.path);
    ::_exit(128 + signal);
}

// Keeps the cleanup signals away while a temporary file and its slot change together, so that
// the handler never misses a file nor removes a name that is not ours.
class SignalBlock {
public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kCleanupSignals) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~SignalBlock() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

private:
    sigset_t m_old;
};

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// Eight characters nobody can foresee; the clock and a counter only when the kernel has no
// randomness to give yet (exclusive creation still keeps the name ours).
std::string RandomName() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[8];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<unsigned> counter{0};
        auto x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        x ^= static_cast<std::uint64_t>(::getpid()) << 32 ^ counter.fetch_add(1) * 0x9E3779B97F4A7C15ull;
        for (unsigned char& b : bytes) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            b = static_cast<unsigned char>(x);
        }
    }
    std::string name;
    for (unsigned char b : bytes) name += kChars[b % (sizeof kChars - 1)];
    return name;
}

}  // namespace

AtomicFile::AtomicFile(std::string path, SymlinkPolicy policy) : m_path(std::move(path)), m_policy(policy) {}

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
    if (m_error == 0) m_error = error;
    return false;
}

bool AtomicFile::ResolveTarget() {
    m_target = m_path;
    struct stat st {};
    if (m_policy == SymlinkPolicy::Follow) {
        for (int hops = 0; ::lstat(m_target.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
            if (hops == kMaxLinks) return Fail(ELOOP);
            char link[PATH_MAX];
            const ssize_t n = ::readlink(m_target.c_str(), link, sizeof link);
            if (n < 0) return Fail(errno);
            if (static_cast<std::size_t>(n) == sizeof link) return Fail(ENAMETOOLONG);
            const std::string next(link, static_cast<std::size_t>(n));
            m_target = next[0] == '/' ? next : DirName(m_target) + "/" + next;
        }
    }
    if (::lstat(m_target.c_str(), &st) != 0) return errno == ENOENT ? true : Fail(errno);
    if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
    // Through a link only a file is replaced, never a device or a pipe that the link names.
    if (m_policy == SymlinkPolicy::Follow && !S_ISREG(st.st_mode)) return Fail(kNotRegular);
    return true;
}

bool AtomicFile::Open() {
    Discard();
    m_error = 0;
    if (!ResolveTarget()) return false;

    struct stat old {};
    const bool hasOld = ::lstat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::string base = BaseName(m_target);
    if (base.size() > 200) base.resize(200);  // the name must stay below the limit of a name
    const std::string prefix = DirName(m_target) + "/." + base + ".";

    SignalBlock block;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = prefix + RandomName() + ".tmp";
        // 0666 under the umask, as any new file; O_EXCL|O_NOFOLLOW: never somebody else's file.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Fail(errno);
        }
        m_fd = fd;
        m_temp = std::move(temp);
        m_slot = RegisterTemp(Absolute(m_temp));
        break;
    }
    if (m_fd < 0) return Fail(EEXIST);

    if (hasOld) {
        // The new file is the old one with a new content: same owner (where we may) and mode.
        struct stat now {};
        if (::fstat(m_fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
            ::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
            // Only root may give a file away: the new file is then ours, as any new file would be.
        }
        if (::fchmod(m_fd, old.st_mode & 07777) != 0) {
            Fail(errno);
            Discard();
            return false;
        }
    }
    m_buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFile::Flush() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_buffer.clear();
            return Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) return Fail(EBADF);
    if (m_error != 0) return false;
    if (m_buffer.size() + bytes.size() > kBufferSize && !Flush()) return false;
    if (bytes.size() >= kBufferSize) {
        // Large pieces go straight to the file.
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return Fail(errno);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
    return true;
}

bool AtomicFile::Commit() {
    if (m_fd < 0) return Fail(EBADF);
    bool ok = m_error == 0 && Flush();
    // The data must be on the disk before the name points to it, or a crash could leave an
    // empty file under the old name.
    if (ok && ::fsync(m_fd) != 0 && errno != EINVAL) ok = Fail(errno);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0 && errno != EINTR && ok) ok = Fail(errno);
    if (!ok) {
        Discard();
        return false;
    }
    {
        SignalBlock block;
        if (::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            Fail(errno);
            ::unlink(m_temp.c_str());
        }
        UnregisterTemp(std::exchange(m_slot, -1));
        m_temp.clear();
    }
    if (m_error != 0) return false;
    // The new name itself reaches the disk with its folder.
    const int dir = ::open(DirName(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void AtomicFile::Discard() {
    if (m_fd >= 0) ::close(std::exchange(m_fd, -1));
    m_buffer.clear();
    if (m_temp.empty()) return;
    SignalBlock block;
    ::unlink(m_temp.c_str());
    UnregisterTemp(std::exchange(m_slot, -1));
    m_temp.clear();
}

bool ReplaceFile(const std::string& path, std::string_view bytes, SymlinkPolicy policy, int* error) {
    AtomicFile file(path, policy);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

void ExitRemovingTempFiles(int signal) { RemoveTempFilesAndExit(signal); }

void InstallTempFileCleanup() {
    for (int s : kCleanupSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = RemoveTempFilesAndExit;
        sigemptyset(&sa.sa_mask);
        for (int other : kCleanupSignals) sigaddset(&sa.sa_mask, other);
        ::sigaction(s, &sa, nullptr);
    }
}

}  // namespace rk
