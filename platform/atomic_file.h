#pragma once
// Files that are replaced as a whole or not at all: reports, the parameter file, the result
// file. The bytes go to a fresh temporary file in the target's folder, which takes the target's
// name only after every write, the flush to the disk and the close have succeeded; until then
// the target keeps what it held. A temporary file goes when its writer is dropped, and when the
// process is ended by SIGINT, SIGTERM or SIGHUP (InstallTempFileCleanup).

#include "platform/failure_text.h"  // WriteErrorText for the callers

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

/// What happens when the target's name is a symbolic link.
enum class SymlinkPolicy {
    Replace,  // the link is replaced by the new file; whatever it pointed to stays as it was
    Follow,   // the file the link points to is replaced; the link stays
};

class AtomicFile {
public:
    /// errno-like value of Error() when, following links, the target is no regular file.
    static constexpr int kNotRegular = kNotRegularFile;

    explicit AtomicFile(std::string path, SymlinkPolicy policy = SymlinkPolicy::Replace);
    /// Discards what was not committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Creates the temporary file, exclusively and under a name nobody can foresee, with the
    /// permissions of the file it will replace. False when that fails (see Error).
    bool Open();
    /// Appends bytes. False once anything failed; the first failure is kept.
    bool Write(std::string_view bytes);
    /// Flushes, syncs and closes the temporary file and renames it over the target. False when any
    /// step failed; the target then keeps its old content and the temporary file is gone.
    bool Commit();
    /// Drops the temporary file; the target stays as it was.
    void Discard();

    /// errno of the first failure (0: none; kNotRegular, see there).
    int Error() const { return m_error; }
    /// The file that is replaced: the path given, or with SymlinkPolicy::Follow the file its
    /// link points to (known after Open).
    const std::string& Target() const { return m_target; }
    const std::string& TempPath() const { return m_temp; }

private:
    bool Fail(int error);
    bool Flush();
    bool ResolveTarget();

    std::string m_path;
    SymlinkPolicy m_policy;
    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int m_error = 0;
    int m_slot = -1;  // in the list of temporary files the signal handler removes
    std::vector<char> m_buffer;
};

/// Replaces the file at `path` with `bytes` through an AtomicFile. False when that fails;
/// `error` then holds its errno (or AtomicFile::kNotRegular).
bool ReplaceFile(const std::string& path, std::string_view bytes, SymlinkPolicy policy, int* error = nullptr);

/// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of every open AtomicFile and end
/// the process with status 128 + signal number (130, 143, 129). A signal that the process was
/// started with ignored stays ignored.
void InstallTempFileCleanup();

/// What those handlers do: removes the temporary files of every open AtomicFile and ends the
/// process with status 128 + `signal`. Safe in a signal handler, for callers that handle these
/// signals themselves.
[[noreturn]] void ExitRemovingTempFiles(int signal);

}  // namespace rk
