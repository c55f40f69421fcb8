// Finds and loads rkcheck-reports.so only when the reports are asked for.

#include "cli/reports_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace rk::cli {
namespace {

// The folder of the running program (with its trailing slash), empty when it cannot be told.
std::string ProgramFolder() {
    std::array<char, 4096> path{};
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    std::string folder(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

bool WriteReports(const ReportData& data, const std::string& dir, std::string& failure) {
    constexpr const char* kModule = "rkcheck-reports.so";
    const std::string folder = ProgramFolder();
    // Beside the program in the build tree; in an installation where the installation puts it.
    const std::vector<std::string> places = {folder + kModule, folder + RK_REPORTS_MODULE_DIR "/" + kModule};
    std::string why;
    for (const std::string& place : places) {
        if (::access(place.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = ::dlerror();
            why = error ? error : place;
            break;
        }
        // Stays loaded: Qt's threads and handlers may outlive the call.
        const auto write = reinterpret_cast<WriteReportsFunction>(::dlsym(module, kWriteReportsSymbol));
        if (!write) {
            why = place;
            break;
        }
        failure.clear();
        return write(&data, dir.c_str());
    }
    failure = "Fehler beim Schreiben der Berichte: der Programmteil " + std::string(kModule) +
              " fehlt oder kann nicht geladen werden" + (why.empty() ? std::string() : " (" + why + ")");
    return false;
}

}  // namespace rk::cli
