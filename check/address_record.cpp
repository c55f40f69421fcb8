// Not filled in yet: the record passes.

#include "check/check_run.h"

namespace rk {

bool CheckRun::CheckAddressRecord(std::string_view /*strVT*/, std::string& strAdressKz) {
    strAdressKz.clear();
    return true;
}

}  // namespace rk
