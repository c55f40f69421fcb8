// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckBlockRecord() { return true; }
bool CheckRun::CheckDiagnosisLine(std::string_view /*line*/) { return true; }
bool CheckRun::CheckJustificationLine(std::string_view /*line*/) { return true; }

}  // namespace rk
