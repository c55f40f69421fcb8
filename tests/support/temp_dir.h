#pragma once
// Temporary folders and files of the tests, under the system's temporary folder (TMPDIR).

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace rk::test {

/// Makes a fresh folder named `prefix` and six random characters in the temporary folder.
inline std::string MakeTempDir(std::string_view prefix = "rk-test-") {
    std::string path = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(path.data())) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + path);
    }
    return path;
}

/// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(std::string_view content, std::string_view name = "abrechnung.txt")
        : m_dir(MakeTempDir()), m_path(m_dir + "/" + std::string(name)) {
        std::ofstream(m_path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_path;
};

}  // namespace rk::test
