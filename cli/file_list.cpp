/*
 * Turns the paths of a call into a list of BatchFile entries. A path that is not a folder is added
 * once, with its size from stat. A folder is walked with an explicit stack of pending folders, and
 * then only the entries that walk added are sorted by path. Every entry carries the inputs pointer
 * the caller passed. BaseName strips trailing slashes before taking the last part.
 */
#include "cli/file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace rk::cli {
namespace {

// Avoids a doubled slash: "a/" with "b" and "a" with "b" both give "a/b".
std::string Join(const std::string& folder, const char* name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Lets unique_ptr close the directory on every way out of a loop pass, including the continue.
struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

// Every regular file below `folder`, each with its size; folders that cannot be read as they are.
void Walk(const std::string& folder, const CheckInputs* inputs, std::vector<BatchFile>& files) {
    // A stack instead of recursion, so deep trees do not deepen the call stack. The visiting order
    // does not matter because AddPath sorts the result afterwards.
    std::vector<std::string> pending{folder};
    while (!pending.empty()) {
        const std::string dir = std::move(pending.back());
        pending.pop_back();
        const std::unique_ptr<DIR, DirCloser> d(::opendir(dir.c_str()));
        // A folder that cannot be opened becomes a file entry of size 0, so that its check later
        // reports the reason.
        if (!d) {
            files.push_back({dir, inputs, 0});
            continue;
        }
        while (const dirent* e = ::readdir(d.get())) {
            const std::string_view name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string path = Join(dir, e->d_name);
            struct stat st {};
            // Not following links here means a link to a folder is never pushed, so the walk
            // cannot loop. Sockets, devices and fifos fall through every branch and are dropped.
            if (::fstatat(::dirfd(d.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
            if (S_ISDIR(st.st_mode)) {
                pending.push_back(std::move(path));
            } else if (S_ISREG(st.st_mode)) {
                files.push_back({std::move(path), inputs, static_cast<std::uint64_t>(st.st_size)});
            } else if (S_ISLNK(st.st_mode) && ::fstatat(::dirfd(d.get()), e->d_name, &st, 0) == 0 &&
                       S_ISREG(st.st_mode)) {
                // The second fstatat follows the link. The entry is kept only when the target is a
                // regular file, and it carries the target's size.
                files.push_back({std::move(path), inputs, static_cast<std::uint64_t>(st.st_size)});
            }
        }
    }
}

}  // namespace

bool AddPath(const std::string& path, const CheckInputs* inputs, std::vector<BatchFile>& files) {
    struct stat st {};
    // stat follows links, so a link to a folder given on the command line is walked. When stat
    // fails, st stays zeroed, so the size is 0 and the result is false.
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        files.push_back({path, inputs, S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0});
        return false;
    }
    // Entries listed before this call keep their order; std::string's operator< compares byte for
    // byte.
    const std::size_t first = files.size();
    Walk(path, inputs, files);
    std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end(),
              [](const BatchFile& a, const BatchFile& b) { return a.path < b.path; });
    return true;
}

// Trailing slashes go first, so "a/b/" gives "b". A path without a slash comes back whole.
std::string BaseName(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.ends_with('/')) p.pop_back();
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace rk::cli
