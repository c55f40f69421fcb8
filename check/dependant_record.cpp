// Record type 02, a dependant of the insured person: number, names and sex.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"

namespace rk {

bool CheckRun::CheckDependantRecord(std::string_view strVT) {
    using namespace field;
    const std::string_view line = m_strZeile;
    const std::string_view svnr = Mid(line, kSvNrAngehoeriger);  // as cut: a blank in it is not a digit
    const std::string_view zuname = TrimRight(Mid(line, kFamiliennameAngehoeriger));
    const std::string_view vorname = TrimRight(Mid(line, kVornameAngehoeriger));
    const std::string_view geschlecht = TrimRight(Mid(line, kGeschlechtAngehoeriger));

    // The messages name the dependant, not the insured person; the names are converted from
    // CP850 only when a message is written.
    auto emit = [&](const MessageDef& def, auto... own) {
        Emit(def, {m_nZeile, Raw(m_strSchein), Cp850(zuname), Cp850(vorname), Raw(svnr), own...});
    };
    bool ok = true;

    if (!CheckSvNumber(svnr, 0)) {
        emit(msg::F35, Raw(svnr));
        ok = false;
    } else if (!Equals(strVT, "93") && !Equals(strVT, "94") && !CheckSvNumber(svnr, 1)) {
        emit(msg::W35, Raw(svnr));
    }
    if (zuname.empty()) emit(msg::W30);
    if (vorname.empty()) emit(msg::W31);

    const bool geschlechtNumerisch = IsNumeric(geschlecht);
    if (!Equals(geschlecht, "1") && !Equals(geschlecht, "2") && geschlechtNumerisch) emit(msg::W36, Raw(geschlecht));
    if (!geschlechtNumerisch) {
        emit(msg::F51, Raw(geschlecht));
        ok = false;
    }
    return ok;
}

}  // namespace rk
