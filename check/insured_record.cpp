// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckInsuredRecord(std::string& /*strVT*/) { return true; }

}  // namespace rk
