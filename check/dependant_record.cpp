// Record type 02, a dependant of the insured person: number, names and sex.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"

namespace rk {

// The usual record 02 at once: every field at its place (one length test), a valid SV number,
// both names beginning with a letter, sex 1 or 2. It only answers "no finding"; whatever it is
// not sure of goes to the rules.
bool CheckRun::TakeCleanDependantRecord() const {
    using namespace field;
    const std::string_view line = m_strZeile;
    if (!m_fastPaths || line.size() < kGeschlechtAngehoeriger.offset + kGeschlechtAngehoeriger.length) return false;
    const char* p = line.data();
    const char sex = p[kGeschlechtAngehoeriger.offset];
    // A name that begins with a blank may be blank: the rules tell.
    if ((sex != '1' && sex != '2') || p[kFamiliennameAngehoeriger.offset] == ' ' ||
        p[kVornameAngehoeriger.offset] == ' ')
        return false;
    // Ten digits with their check digit pass both tests of the rules, whatever the carrier.
    return CheckSvNumber(std::string_view(p + kSvNrAngehoeriger.offset, kSvNrAngehoeriger.length), 1);
}

bool CheckRun::CheckDependantRecord(std::string_view strVT) {
    if (TakeCleanDependantRecord()) return true;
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
