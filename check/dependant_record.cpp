// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckDependantRecord(std::string_view /*strVT*/) { return true; }

}  // namespace rk
