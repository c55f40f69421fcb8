// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckServiceLine(std::string_view /*line*/) { return true; }

}  // namespace rk
