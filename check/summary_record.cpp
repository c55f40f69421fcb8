// Record type 99, the summary record: the declared totals of records 01, 02, 03 and 06 for the
// control list, and the diskette number. Two layouts: "neu" with five-digit totals and "alt"
// with four-digit ones.

#include "check/check_run.h"
#include "check/text.h"

namespace rk {

bool CheckRun::CheckSummaryRecord() {
    const std::string_view line = m_strZeile;
    // "neu" only when something stands at 40 to 43 and its diskette number reads "01"; every
    // other record, a new one with a wrong diskette number too, is read as "alt".
    const bool neu = !TrimRight(Mid(line, 40, 4)).empty() && Equals(Mid(line, 42, 2), "01");
    const std::size_t width = neu ? 5 : 4;
    constexpr std::size_t kTotals = 22;
    m_nSoll01 = Atoi(Mid(line, kTotals, width));
    m_nSoll02 = Atoi(Mid(line, kTotals + width, width));
    m_nSoll03 = Atoi(Mid(line, kTotals + 2 * width, width));
    m_nSoll06 = Atoi(Mid(line, kTotals + 3 * width, width));

    if (const std::string_view diskette = Mid(line, kTotals + 4 * width, 2); !Equals(diskette, "01")) {
        Emit(msg::F42, {m_nZeile, Raw(m_strSchein), Raw(diskette)});
        return false;
    }
    return true;
}

}  // namespace rk
