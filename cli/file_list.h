#pragma once
// The files of a call: billing files named one by one, folders searched for every regular file
// below them, and the inputs each file is checked with.

#include <cstdint>
#include <string>
#include <vector>

namespace rk::cli {

/// What a check is given besides the file: the doctor's HV number, the quarter (JJJJQQ, as
/// typed) and the doctor block of the reports. UTF-8.
struct CheckInputs {
    std::string hv, quarter, fach, vnr, name, ort;
};

struct BatchFile {
    std::string path;                     // as shown and opened
    const CheckInputs* inputs = nullptr;  // owned by the caller
    std::uint64_t size = 0;               // bytes when listed (0 when not known)
};

/// Adds `path` to `files`. A folder gives every regular file below it (links to regular files
/// included, links to folders not followed), sorted by path byte for byte; a folder below it
/// that cannot be read is added as it is, so that its check says why. Anything else is added
/// as it is. True when `path` is a folder.
bool AddPath(const std::string& path, const CheckInputs* inputs, std::vector<BatchFile>& files);

/// The last part of a path ("b.txt" of "a/b.txt"; "a" of "a/").
std::string BaseName(const std::string& path);

}  // namespace rk::cli
