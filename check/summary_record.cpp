// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckSummaryRecord() { return true; }

}  // namespace rk
