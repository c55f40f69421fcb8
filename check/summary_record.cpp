// Record type 99, the summary record: the declared totals of records 01, 02, 03 and 06 for the
// control list, and the diskette number. Two layouts: "neu" with five-digit totals and "alt"
// with four-digit ones.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"

namespace rk {

bool CheckRun::CheckSummaryRecord() {
    using namespace field;
    const std::string_view line = m_strZeile;
    // "neu" only when something stands at 40 to 43 and its diskette number reads "01"; every
    // other record, a new one with a wrong diskette number too, is read as "alt".
    const bool neu = !TrimRight(Mid(line, kHinterAlt)).empty() && Equals(Mid(line, kDiskettenNummerNeu), "01");
    if (neu) {
        m_nSoll01 = Atoi(Mid(line, kSumme01Neu));
        m_nSoll02 = Atoi(Mid(line, kSumme02Neu));
        m_nSoll03 = Atoi(Mid(line, kSumme03Neu));
        m_nSoll06 = Atoi(Mid(line, kSumme06Neu));
        return true;  // its diskette number reads "01"
    }
    m_nSoll01 = Atoi(Mid(line, kSumme01Alt));
    m_nSoll02 = Atoi(Mid(line, kSumme02Alt));
    m_nSoll03 = Atoi(Mid(line, kSumme03Alt));
    m_nSoll06 = Atoi(Mid(line, kSumme06Alt));
    if (const std::string_view diskette = Mid(line, kDiskettenNummerAlt); !Equals(diskette, "01")) {
        Emit(msg::F42, {m_nZeile, Raw(m_strSchein), Raw(diskette)});
        return false;
    }
    return true;
}

}  // namespace rk
