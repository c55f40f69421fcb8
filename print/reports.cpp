#include "print/reports.h"

namespace rk {

// Printing is not built yet: the prompts offer nothing.
void PrintReports(const ReportData& /*data*/, bool /*automatic*/) {}

}  // namespace rk
