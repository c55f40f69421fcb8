// Record type 00, the doctor record: it opens the file, carries the constants of the billing
// office, and must match the HV number and quarter entered for the run.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/inputs.h"
#include "check/text.h"

namespace rk {

bool CheckRun::CheckDoctorRecord() {
    using namespace field;
    if (m_nZeile != 1) {
        Emit(msg::F10, {m_nZeile});
        return false;
    }
    m_bArztsatzErster = true;

    const std::string_view line = m_strZeile;
    bool ok = true;
    if (m_strSatznummer != "00000") {
        Emit(msg::F04, {m_nZeile});
        ok = false;
    }
    if (const auto stelle = Mid(line, kAbrechnungsstelle); stelle != "19") {
        Emit(msg::F07, {m_nZeile, Raw(stelle)});
        ok = false;
    }
    if (const auto land = Mid(line, kBundesland); land != "9") {
        Emit(msg::F08, {m_nZeile, Raw(land)});
        ok = false;
    }
    // Compared as texts: an input of fewer than six digits never matches.
    if (const auto hvnr = Mid(line, kHvNr); hvnr != m_strHvNr) {
        Emit(msg::F05, {m_nZeile, Raw(hvnr), U8(m_strHvNr)});
        ok = false;
    }
    {
        const auto jahr = Mid(line, kAbrechnungsjahr), quartal = Mid(line, kAbrechnungsquartal);
        const auto eingabeJahr = EingabeJahr(m_strQuartal), eingabeQuartal = EingabeQuartal(m_strQuartal);
        if (jahr != eingabeJahr || quartal != eingabeQuartal) {
            Emit(msg::F06, {m_nZeile, Raw(jahr), Raw(quartal), U8(eingabeJahr), U8(eingabeQuartal)});
            ok = false;
        }
    }
    if (const auto diskette = Mid(line, kDiskettenNummer); diskette != "01") {
        Emit(msg::F09, {m_nZeile, Raw(diskette)});
        ok = false;
    }
    if (const auto dvr = Mid(line, kDvrNr); !IsNumeric(dvr)) Emit(msg::W25, {m_nZeile, Raw(dvr)});
    if (const auto reg = Mid(line, kRegisternummer); !IsNumeric(reg) || Atoi(reg) < 1)
        Emit(msg::W44, {m_nZeile, Raw(reg)});
    if (const auto ver = Mid(line, kVersionsnummer); !IsNumeric(ver) || Atoi(ver) < 1)
        Emit(msg::W45, {m_nZeile, Raw(ver)});
    return ok;
}

}  // namespace rk
