// Record type 01, the insured person: it opens a voucher (Schein), closes the previous one, counts
// the case by insurance carrier and checks every field of the record.

#include "check/check_run.h"
#include "check/fields.h"
#include "check/text.h"
#include "platform/codepage.h"

#include <array>
#include <cstdint>

namespace rk {
namespace {

// Carrier codes counted as other funds before any other grouping applies.
constexpr std::string_view kFremdkassen[] = {"1A", "2A", "4A", "4B", "4C", "4D", "4E", "4F", "5A", "5B",
                                             "6A", "7A", "7B", "7C", "8A", "8B", "8C", "8D", "9A", "05"};

constexpr unsigned Key2(char a, char b) { return static_cast<unsigned char>(a) * 256u + static_cast<unsigned char>(b); }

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

// Two-digit month lists of the quarters, "010203" ...: is `month` one of its three entries?
bool MonthInList(std::string_view list, std::string_view month) {
    if (month.size() != 2) return false;
    // Every entry is compared, without leaving early: the month's place in the list is not
    // predictable, and a mispredicted branch costs more than the compares.
    const unsigned key = Key2(month[0], month[1]);
    bool found = false;
    for (std::size_t i = 0; i + 2 <= list.size(); i += 2) found |= Key2(list[i], list[i + 1]) == key;
    return found;
}

}  // namespace

bool CheckRun::CheckInsuredRecord(std::string& strVT) {
    using namespace field;
    const std::string_view line = m_strZeile;

    // 1. The fields; the identity of the insured person goes into the run state at once.
    AssignText(strVT, Mid(line, kVersicherungstraeger));
    const std::string_view vt = strVT;
    const std::string_view schein = Mid(line, kScheinNummer);
    const std::string_view scheinart = Mid(line, kScheinart);
    const std::string_view geschlecht = TrimRight(Mid(line, kGeschlechtVersicherter));
    const std::string_view kategorie = Mid(line, kVersicherungskategorie);
    const std::string_view hvZuweiser = Mid(line, kHvNrZuweiser);
    AssignCp850AsUtf8(m_strZuname, TrimRight(Mid(line, kFamiliennameVersicherter)));
    AssignCp850AsUtf8(m_strVorname, TrimRight(Mid(line, kVornameVersicherter)));
    // Tested here: reading the copy back at once stalls.
    const std::string_view svnr = TrimRight(Mid(line, kSvNrVersicherter));
    AssignText(m_strSvNr, svnr);

    // The messages about this record name its own voucher, not yet m_strSchein.
    auto emit = [&](const MessageDef& def, auto... own) __attribute__((noinline, cold)) {
        Emit(def, {m_nZeile, Raw(schein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), own...});
    };
    bool ok = true;

    // 2. Close the previous voucher. The flags start so that the first record 01 draws nothing.
    if (m_bOhneSatzart03) Emit(msg::W11, {m_nZeile, Raw(schein), Raw(m_strSchein)});
    m_bOhneSatzart03 = true;
    if (!m_bHatLeistungen) Emit(msg::W14, {m_nZeile, Raw(schein), Raw(m_strSchein)});
    if (!m_bHatDiagnosen) Emit(msg::W12, {m_nZeile, Raw(schein), Raw(m_strSchein)});
    m_bHatLeistungen = m_bHatDiagnosen = false;

    // 3. Carrier code
    if (vt.empty()) {
        emit(msg::F13, Raw(vt));
        ok = false;
    } else if (!Codes(0).Contains(vt)) {
        emit(msg::W13, Raw(vt));
    }

    // 4. Case counters, whatever the carrier check found
    CountCase(*this, vt);

    // 5., 6. Voucher number: digits, and ascending as text
    if (!IsNumeric(schein)) {
        emit(msg::F19Numerisch, Raw(schein));
        ok = false;
    }
    if (CompareText(schein, m_strSchein) <= 0) {
        emit(msg::F19Folge, Raw(schein), Raw(m_strSchein));
        ok = false;
    }

    // 7. The dated block lines of the voucher start their sort order afresh.
    AssignText(m_strLetztesDatum, "0000");

    // 8. - 10. Voucher type, names
    if (!Codes(1).Contains(scheinart)) emit(msg::W15, Raw(scheinart));
    if (m_strZuname.empty()) emit(msg::W20);
    if (m_strVorname.empty()) emit(msg::W21);

    // 11. SV number, digits
    if (!CheckSvNumber(svnr, 0)) {
        emit(msg::F18, Raw(m_strSvNr));
        ok = false;
    }

    // 12. SV number, check digit. The warning is only prepared here: the driver writes it when the
    // voucher ends without a dependant record.
    if (ok && !Equals(vt, "93") && !Equals(vt, "94") &&
        !(Equals(vt, "19") && Kategorien60bis99().Contains(kategorie)) && !CheckSvNumber(svnr, 1)) {
        [&]() __attribute__((noinline, cold)) {
            Prepare(m_pending, m_strPendingMsg, msg::W18,
                    {m_nZeile, Raw(schein), U8(m_strZuname), U8(m_strVorname), Raw(m_strSvNr), Raw(m_strSvNr)});
        }
        ();
    }

    // 13. Sex
    const bool geschlechtNumerisch = IsNumeric(geschlecht);
    if (!Equals(geschlecht, "1") && !Equals(geschlecht, "2") && geschlechtNumerisch) emit(msg::W16, Raw(geschlecht));
    if (!geschlechtNumerisch) {
        emit(msg::F48, Raw(geschlecht));
        ok = false;
    }

    // 14. Insurance category; carriers 92 and 93 have their own list.
    const bool kategorieNumerisch = IsNumeric(kategorie);
    if (Equals(vt, "92") || Equals(vt, "93")) {
        if (!Codes(4).Contains(kategorie) && kategorieNumerisch) emit(msg::W17Vt, Raw(vt), Raw(kategorie));
    } else {
        if (!Codes(3).Contains(kategorie) && kategorieNumerisch) emit(msg::W17, Raw(kategorie));
    }
    if (!kategorieNumerisch) {
        emit(msg::F49, Raw(kategorie));
        ok = false;
    }

    // 15. Treatment start, year: carrier 19 only in the billing year, the others not later.
    const std::string_view eingabeJahr = Mid(m_strQuartal, 2, 2);
    const std::string_view jahr = Mid(line, kBehandlungsbeginnJahr);
    if (Equals(vt, "19") ? !SameText(jahr, eingabeJahr) : CompareText(jahr, eingabeJahr) > 0) {
        emit(msg::F26, Raw(jahr));
        ok = false;
    }

    // 16. Treatment start, month. The run form of the quarter is JJJJ2Q; its quarter number is 0Q.
    const std::string_view monat = Mid(line, kBehandlungsbeginnMonat);
    const std::string_view eingabeQuartal = Mid(m_strQuartal, 4, 2);
    const char q = eingabeQuartal.size() == 2 ? eingabeQuartal[1] : '0';
    const char quartalBuf[2] = {'0', q};
    const std::string_view quartal(quartalBuf, eingabeQuartal.size());  // "0Q"
    // The months of quarter Q are list 4 + Q. Decided on the digit itself rather than on "0Q":
    // reading back the two bytes just written costs a store-forwarding stall on every record.
    const bool imQuartal = eingabeQuartal.size() == 2 && q >= '1' && q <= '4' &&
                           MonthInList(m_strCodes[static_cast<std::size_t>(5 + (q - '1'))], monat);
    if (!imQuartal) {
        // Treatment key JJMM against the last month of the billing quarter, both as texts.
        char behandlungBuf[4];
        std::size_t behandlungLen = 0;
        for (char c : jahr) behandlungBuf[behandlungLen++] = c;
        for (char c : monat) behandlungBuf[behandlungLen++] = c;
        const std::string_view behandlung(behandlungBuf, behandlungLen);

        char endeBuf[16];
        std::size_t endeLen = 0;
        for (char c : eingabeJahr) endeBuf[endeLen++] = c;
        const int endMonat = (q >= '0' && q <= '9' ? q - '0' : 0) * 3;  // 0 to 27: two digits
        endeBuf[endeLen++] = static_cast<char>('0' + endMonat / 10);
        endeBuf[endeLen++] = static_cast<char>('0' + endMonat % 10);
        const std::string_view quartalsEnde(endeBuf, endeLen);

        if (Equals(vt, "19") || CompareText(behandlung, quartalsEnde) >= 0) {
            emit(msg::F32Beginn, Raw(behandlung));
            ok = false;
        }
    }

    // 17. Treatment start, day: a day that fails both tests draws two lines.
    const std::string_view tag = Mid(line, kBehandlungsbeginnTag);
    if (CompareText(tag, "01") < 0 || CompareText(tag, "31") > 0) {
        emit(msg::F33Beginn, Raw(tag));
        ok = false;
    }
    if (!IsNumeric(tag)) {
        emit(msg::F33Beginn, Raw(tag));
        ok = false;
    }

    // 18. Quarter of the voucher, for the dates of its block lines
    if (Equals(vt, "19") || imQuartal)
        AssignText(m_strScheinQuartal, quartal);
    else
        AssignText(m_strScheinQuartal, "00");

    // 19. Referring doctor
    if (!Equals(hvZuweiser, "000000") && !Codes(2).Contains(scheinart) && Equals(scheinart, "1")) emit(msg::W22);
    if (Equals(hvZuweiser, "000000") && Codes(2).Contains(scheinart) && Equals(scheinart, "2"))
        emit(msg::W23, Raw(hvZuweiser), Raw(scheinart));
    if (!IsNumeric(hvZuweiser)) emit(msg::W24, Raw(hvZuweiser));

    // 20. From here on the following records belong to this voucher.
    AssignText(m_strSchein, schein);
    return ok;
}

}  // namespace rk
