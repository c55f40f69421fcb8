// Record type 06, an address of the current case. Carrier 93 (EEA) cases need one with address
// mark 3 that carries a date JJMM in place of the postcode, the street and the employer; the
// driver counts those through the returned mark.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"

namespace rk {

// The usual record 06 at once: address mark 1 or 2 and a postcode of four digits; street,
// addition and employer are then not looked at by any rule. It only answers "no finding";
// whatever it is not sure of goes to the rules.
bool CheckRun::TakeCleanAddressRecord(std::string& strAdressKz) const {
    using namespace field;
    const std::string_view line = m_strZeile;
    if (!m_fastPaths || line.size() < kPostleitzahl.offset + kPostleitzahl.length) return false;
    const char mark = line[kAdresskennzeichen.offset];
    if ((mark != '1' && mark != '2') || !IsNumeric(line.substr(kPostleitzahl.offset, kPostleitzahl.length)))
        return false;
    strAdressKz.clear();
    return true;
}

bool CheckRun::CheckAddressRecord(std::string_view strVT, std::string& strAdressKz) {
    if (TakeCleanAddressRecord(strAdressKz)) return true;
    using namespace field;
    const std::string_view line = m_strZeile;
    const std::string_view kennzeichen = TrimRight(Mid(line, kAdresskennzeichen));
    const std::string_view plz = TrimRight(Mid(line, kPostleitzahl));
    const std::string_view strasse = TrimRight(Mid(line, kStrasse));
    const std::string_view zusatz = TrimRight(Mid(line, kZusatz));
    const std::string_view dienstgeber = TrimRight(Mid(line, kDienstgeber));

    // A record without content is allowed and says nothing.
    if (kennzeichen.empty() && plz.empty() && strasse.empty() && zusatz.empty() && dienstgeber.empty()) {
        strAdressKz.clear();
        return true;
    }
    if (Equals(kennzeichen, "3"))
        strAdressKz = "3";
    else
        strAdressKz.clear();

    auto emit = [&](const MessageDef& def, auto... own) {
        Emit(def, {m_nZeile, Raw(m_strSchein), ZunameArg(), VornameArg(), own...});
    };
    bool ok = true;

    if (!Equals(kennzeichen, "1") && !Equals(kennzeichen, "2") && !Equals(kennzeichen, "3")) {
        emit(msg::F52, Raw(kennzeichen));
        ok = false;
    }
    if (!IsNumeric(plz)) {
        emit(msg::F53, Raw(plz));
        ok = false;
    }
    if (Equals(strVT, "93") && Equals(kennzeichen, "3")) {
        const int jahr = Atoi(Mid(plz, part::kJahrJJMM));
        const int monat = Atoi(Mid(plz, part::kMonatJJMM));
        if (jahr < 1 || jahr > 99 || monat < 1 || monat > 12) emit(msg::W55, Raw(plz));
        if (strasse.empty()) emit(msg::W56);
        if (dienstgeber.empty()) emit(msg::W58);
    }
    return ok;
}

}  // namespace rk
