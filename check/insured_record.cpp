// Record type 01, the insured person: it opens a voucher (Schein), closes the previous one, counts
// the case by insurance carrier and checks every field of the record.

#include "check/check_run.h"
#include "check/code_list.h"
#include "check/fields.h"
#include "check/inputs.h"
#include "check/text.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rk {
namespace {

// Carrier codes counted as other funds before any other grouping applies.
constexpr std::string_view kFremdkassen[] = {"1A", "2A", "4A", "4B", "4C", "4D", "4E", "4F", "5A", "5B",
                                             "6A", "7A", "7B", "7C", "8A", "8B", "8C", "8D", "9A", "05"};

// One bit per two-byte code, built by the compiler: this is asked for every record 01.
constexpr std::array<std::uint64_t, 65536 / 64> kFremdkassenTabelle = [] {
    std::array<std::uint64_t, 65536 / 64> t{};
    for (std::string_view f : kFremdkassen) t[Key2(f[0], f[1]) / 64] |= std::uint64_t{1} << (Key2(f[0], f[1]) % 64);
    return t;
}();

bool IsFremdkasse(std::string_view vt) {
    if (vt.size() != 2) return false;
    const unsigned key = Key2(vt[0], vt[1]);
    return (kFremdkassenTabelle[key / 64] >> (key % 64)) & 1u;
}

// Counts the voucher in at most one of the nine case counters.
void CountCase(CheckRun& run, std::string_view vt) {
    if (IsFremdkasse(vt)) {
        ++run.m_nFaelleFremdkassen;
        return;
    }
    const char first = vt.empty() ? '\0' : vt[0];
    if (Equals(vt, "19"))
        ++run.m_nFaelleMitglieder;
    else if (first == '1')
        ++run.m_nFaelleGkkAndere;
    else if (Equals(vt, "04") || first == '2' || Equals(vt, "91"))
        ++run.m_nFaelleFremdkassen;
    else if (Equals(vt, "50"))
        ++run.m_nFaelleBauern;
    else if (Equals(vt, "92"))
        ++run.m_nFaelleGrenzgaenger;
    else if (Equals(vt, "93"))
        ++run.m_nFaelleEwr;
    else if (Equals(vt, "94"))
        ++run.m_nFaelleFuersorge;
    else if (Equals(vt, "95"))
        ++run.m_nFaelleKriegsbeschaedigte;
    else if (Equals(vt, "96"))
        ++run.m_nFaelleEisenbahn;
}

// The key JJMM of a year and a month of two digits each (shorter when the record is), in `buf`.
std::string_view JahrMonat(char (&buf)[4], std::string_view jahr, std::string_view monat) {
    std::size_t length = 0;
    for (char c : Left(jahr, 2)) buf[length++] = c;
    for (char c : Left(monat, 2)) buf[length++] = c;
    return {buf, length};
}

}  // namespace

/// The fields of the record 01 being checked, and what the checks derive from them and from the
/// billing quarter entered for the run.
struct CheckRun::InsuredFields {
    std::string_view vt;  // the driver's carrier code, just taken
    std::string_view schein;
    std::string_view scheinart;
    std::string_view geschlecht;
    std::string_view kategorie;
    std::string_view hvZuweiser;
    std::string_view svnr;
    std::string_view tag, monat, jahr;  // treatment start
    std::string_view eingabeJahr;       // JJ of the billing quarter
    std::string_view eingabeQuartal;    // "2Q", the run form of the quarter
    char q = '0';                       // its quarter digit, '0' when there is none
    bool imQuartal = false;             // the treatment month lies in the billing quarter
};

inline CheckRun::InsuredFields CheckRun::TakeInsuredFields(std::string& strVT) {
    using namespace field;
    const std::string_view line = m_strZeile;
    InsuredFields f;
    AssignText(strVT, Mid(line, kVersicherungstraeger));
    f.vt = strVT;
    f.schein = Mid(line, kScheinNummer);
    f.scheinart = Mid(line, kScheinart);
    f.geschlecht = TrimRight(Mid(line, kGeschlechtVersicherter));
    f.kategorie = Mid(line, kVersicherungskategorie);
    f.hvZuweiser = Mid(line, kHvNrZuweiser);
    // The identity of the insured person goes into the run state at once.
    AssignCp850AsUtf8(m_strZuname, TrimRight(Mid(line, kFamiliennameVersicherter)));
    AssignCp850AsUtf8(m_strVorname, TrimRight(Mid(line, kVornameVersicherter)));
    // Tested from the line: reading the copy back at once stalls.
    f.svnr = TrimRight(Mid(line, kSvNrVersicherter));
    AssignText(m_strSvNr, f.svnr);

    f.tag = Mid(line, kBehandlungsbeginnTag);
    f.monat = Mid(line, kBehandlungsbeginnMonat);
    f.jahr = Mid(line, kBehandlungsbeginnJahr);
    f.eingabeJahr = EingabeJahr(m_strQuartal);
    f.eingabeQuartal = EingabeQuartal(m_strQuartal);
    f.q = f.eingabeQuartal.size() == 2 ? f.eingabeQuartal[1] : '0';
    // Decided on the digit itself rather than on "0Q": reading back two bytes just written costs
    // a store-forwarding stall on every record.
    f.imQuartal = f.eingabeQuartal.size() == 2 && f.monat.size() == 2 && MonthInQuarter(f.q, f.monat[0], f.monat[1]);
    return f;
}

template <typename... Own>
void CheckRun::EmitInsured(std::string_view schein, const MessageDef& def, Own... own) {
    // The messages about this record name its own voucher, not yet m_strSchein.
    Emit(def, {m_nZeile, Raw(schein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), own...});
}

bool CheckRun::CheckInsuredRecord(std::string& strVT) {
    const InsuredFields f = TakeInsuredFields(strVT);
    CloseVoucher(f);
    bool ok = CheckCarrier(f);
    CountCase(*this, f.vt);  // whatever the carrier check found
    if (!CheckVoucherNumber(f)) ok = false;
    // The dated block lines of the voucher start their sort order afresh.
    AssignText(m_strLetztesDatum, "0000");
    CheckVoucherTypeAndNames(f);
    if (!CheckInsuredSvNumber(f, ok)) ok = false;
    if (!CheckSex(f)) ok = false;
    if (!CheckCategory(f)) ok = false;
    if (!CheckTreatmentYear(f)) ok = false;
    if (!CheckTreatmentMonth(f)) ok = false;
    if (!CheckTreatmentDay(f)) ok = false;
    TakeScheinQuartal(f);
    CheckReferringDoctor(f);
    // From here on the following records belong to this voucher.
    AssignText(m_strSchein, f.schein);
    return ok;
}

// The previous voucher, with the flags its records left. They start so that the first record 01
// draws nothing.
inline void CheckRun::CloseVoucher(const InsuredFields& f) {
    if (m_bOhneSatzart03) Emit(msg::W11, {m_nZeile, Raw(f.schein), Raw(m_strSchein)});
    m_bOhneSatzart03 = true;
    if (!m_bHatLeistungen) Emit(msg::W14, {m_nZeile, Raw(f.schein), Raw(m_strSchein)});
    if (!m_bHatDiagnosen) Emit(msg::W12, {m_nZeile, Raw(f.schein), Raw(m_strSchein)});
    m_bHatLeistungen = m_bHatDiagnosen = false;
}

inline bool CheckRun::CheckCarrier(const InsuredFields& f) {
    if (f.vt.empty()) {
        EmitInsured(f.schein, msg::F13, Raw(f.vt));
        return false;
    }
    if (!codes::kVersicherungstraeger.Contains(f.vt)) EmitInsured(f.schein, msg::W13, Raw(f.vt));
    return true;
}

// Digits, and ascending as text; a number can fail both.
inline bool CheckRun::CheckVoucherNumber(const InsuredFields& f) {
    bool ok = true;
    if (!IsNumeric(f.schein)) {
        EmitInsured(f.schein, msg::F19Numerisch, Raw(f.schein));
        ok = false;
    }
    if (CompareText(f.schein, m_strSchein) <= 0) {
        EmitInsured(f.schein, msg::F19Folge, Raw(f.schein), Raw(m_strSchein));
        ok = false;
    }
    return ok;
}

inline void CheckRun::CheckVoucherTypeAndNames(const InsuredFields& f) {
    if (!codes::kScheinarten.Contains(f.scheinart)) EmitInsured(f.schein, msg::W15, Raw(f.scheinart));
    if (m_strZuname.empty()) EmitInsured(f.schein, msg::W20);
    if (m_strVorname.empty()) EmitInsured(f.schein, msg::W21);
}

// The digits, and the check digit when the record has no error so far. The check-digit warning
// is only prepared here: the driver writes it when the voucher ends without a dependant record.
inline bool CheckRun::CheckInsuredSvNumber(const InsuredFields& f, bool okSoFar) {
    if (!CheckSvNumber(f.svnr, 0)) {
        EmitInsured(f.schein, msg::F18, Raw(m_strSvNr));
        return false;
    }
    if (okSoFar && !Equals(f.vt, "93") && !Equals(f.vt, "94") &&
        !(Equals(f.vt, "19") && codes::kKategorien60bis99.Contains(f.kategorie)) && !CheckSvNumber(f.svnr, 1)) {
        [&]() __attribute__((noinline, cold)) {
            Prepare(m_pending, m_strPendingMsg, msg::W18,
                    {m_nZeile, Raw(f.schein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), Raw(m_strSvNr)});
        }
        ();
    }
    return true;
}

inline bool CheckRun::CheckSex(const InsuredFields& f) {
    const bool numerisch = IsNumeric(f.geschlecht);
    if (!Equals(f.geschlecht, "1") && !Equals(f.geschlecht, "2") && numerisch)
        EmitInsured(f.schein, msg::W16, Raw(f.geschlecht));
    if (!numerisch) {
        EmitInsured(f.schein, msg::F48, Raw(f.geschlecht));
        return false;
    }
    return true;
}

// Carriers 92 and 93 have a list of their own.
inline bool CheckRun::CheckCategory(const InsuredFields& f) {
    const bool numerisch = IsNumeric(f.kategorie);
    if (Equals(f.vt, "92") || Equals(f.vt, "93")) {
        if (!codes::kKategorienVt92Vt93.Contains(f.kategorie) && numerisch)
            EmitInsured(f.schein, msg::W17Vt, Raw(f.vt), Raw(f.kategorie));
    } else {
        if (!codes::kKategorien.Contains(f.kategorie) && numerisch) EmitInsured(f.schein, msg::W17, Raw(f.kategorie));
    }
    if (!numerisch) {
        EmitInsured(f.schein, msg::F49, Raw(f.kategorie));
        return false;
    }
    return true;
}

// Carrier 19 only in the billing year, the others not later.
inline bool CheckRun::CheckTreatmentYear(const InsuredFields& f) {
    if (Equals(f.vt, "19") ? !SameText(f.jahr, f.eingabeJahr) : CompareText(f.jahr, f.eingabeJahr) > 0) {
        EmitInsured(f.schein, msg::F26, Raw(f.jahr));
        return false;
    }
    return true;
}

// In the billing quarter, or (not for carrier 19) before its end: the treatment key JJMM against
// the last month of the billing quarter, both as texts.
inline bool CheckRun::CheckTreatmentMonth(const InsuredFields& f) {
    if (f.imQuartal) return true;
    char behandlungBuf[4];
    const std::string_view behandlung = JahrMonat(behandlungBuf, f.jahr, f.monat);
    const int endMonat = (f.q >= '0' && f.q <= '9' ? f.q - '0' : 0) * 3;  // 0 to 27: two digits
    const char endMonatText[2] = {static_cast<char>('0' + endMonat / 10), static_cast<char>('0' + endMonat % 10)};
    char endeBuf[4];
    const std::string_view quartalsEnde = JahrMonat(endeBuf, f.eingabeJahr, std::string_view(endMonatText, 2));

    if (Equals(f.vt, "19") || CompareText(behandlung, quartalsEnde) >= 0) {
        EmitInsured(f.schein, msg::F32Beginn, Raw(behandlung));
        return false;
    }
    return true;
}

// A day that fails both tests draws two lines.
inline bool CheckRun::CheckTreatmentDay(const InsuredFields& f) {
    bool ok = true;
    if (CompareText(f.tag, "01") < 0 || CompareText(f.tag, "31") > 0) {
        EmitInsured(f.schein, msg::F33Beginn, Raw(f.tag));
        ok = false;
    }
    if (!IsNumeric(f.tag)) {
        EmitInsured(f.schein, msg::F33Beginn, Raw(f.tag));
        ok = false;
    }
    return ok;
}

// The quarter of the voucher, which the dates of its block lines must lie in: the billing quarter
// number "0Q" (as long as the quarter's run form has two characters there), or "00" for a voucher
// whose treatment began before it (carrier 19 always has the billing quarter).
inline void CheckRun::TakeScheinQuartal(const InsuredFields& f) {
    if (Equals(f.vt, "19") || f.imQuartal) {
        const char quartal[2] = {'0', f.q};
        AssignText(m_strScheinQuartal, std::string_view(quartal, std::min<std::size_t>(f.eingabeQuartal.size(), 2)));
    } else {
        AssignText(m_strScheinQuartal, "00");
    }
}

inline void CheckRun::CheckReferringDoctor(const InsuredFields& f) {
    const bool zuweisung = codes::kScheinartenZuweisung.Contains(f.scheinart);
    if (!Equals(f.hvZuweiser, "000000") && !zuweisung && Equals(f.scheinart, "1")) EmitInsured(f.schein, msg::W22);
    if (Equals(f.hvZuweiser, "000000") && zuweisung && Equals(f.scheinart, "2"))
        EmitInsured(f.schein, msg::W23, Raw(f.hvZuweiser), Raw(f.scheinart));
    if (!IsNumeric(f.hvZuweiser)) EmitInsured(f.schein, msg::W24, Raw(f.hvZuweiser));
}

}  // namespace rk
