#pragma once
// The printed reports of `rkcheck --reports` live in a module of their own (rkcheck-reports.so):
// they need Qt, and rkcheck starts without it, loading the module only for --reports.

#include "print/reports.h"

#include <string>

namespace rk::cli {

/// The one function of the module, by this name: writes the reports of `data` as PDF files into
/// `dir` (WriteReportsAsPdf). False when a report failed; the reason is on stderr.
inline constexpr const char* kWriteReportsSymbol = "rkcheck_write_reports";
using WriteReportsFunction = bool (*)(const ReportData* data, const char* dir);

/// Loads the module (beside the program, else where the installation puts it) and writes the
/// reports with it. False when they could not be written; `failure` then says why when the
/// module could not be loaded (empty when the module itself told it).
bool WriteReports(const ReportData& data, const std::string& dir, std::string& failure);

}  // namespace rk::cli
