// The module rkcheck-reports.so: the reports on Qt's PDF writer, for rkcheck --reports.

#include "cli/reports_module.h"
#include "platform/atomic_file.h"
#include "print/qt_print.h"

#include <cstdio>
#include <exception>
#include <type_traits>

extern "C" __attribute__((visibility("default"))) bool rkcheck_write_reports(const rk::ReportData* data,
                                                                             const char* dir) {
    // The module keeps its own list of the temporary files it writes: its handlers, not the
    // program's, must remove them when a signal ends the program.
    rk::InstallTempFileCleanup();
    try {
        return rk::WriteReportsAsPdf(*data, dir);
    } catch (const std::exception& e) {
        // Nothing may pass the border of the module: the program on the other side has its own
        // copy of the library's types.
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

// The loader names it by this type.
static_assert(std::is_same_v<decltype(&rkcheck_write_reports), rk::cli::WriteReportsFunction>);
