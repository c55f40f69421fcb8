#include "check_run.h"

namespace rk {

constexpr std::array<std::string_view, kCodeLists> kCodeListTexts = {
    "11,12,13,14,15,16,17,18,19,04,20,21,22,23,24,25,26,27,28,29,50,91,92,93,94,95,96,2A,4A,4B,4C,4D,4E,4F,5A,5B,6A,"
    "7A,7B,7C,8A,8B,8C,8D,9A,05",
    "1,2,3,4,5,6",
    "2,4",
    "01,05,07,20,21,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,"
    "56,57,58,59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,"
    "93,94,95,96,97,98,99",
    "31,33,34,41,47,49,56,57,63,64,65,66,67,68,69,70,71,73,75,76,77,78,79,80,82,83,84,85,86,88,90,91,92,93,94,95,98,99",
    "010203",
    "040506",
    "070809",
    "101112",
};

CheckRun::CheckRun() { ResetRunState(); }

// The look-up tables of the lists, built by the compiler: the checks ask them for every record.
constinit const std::array<CodeList, kCodeLists> kCodeListTables = {
    CodeList(kCodeListTexts[0]), CodeList(kCodeListTexts[1]), CodeList(kCodeListTexts[2]),
    CodeList(kCodeListTexts[3]), CodeList(kCodeListTexts[4]), CodeList(kCodeListTexts[5]),
    CodeList(kCodeListTexts[6]), CodeList(kCodeListTexts[7]), CodeList(kCodeListTexts[8]),
};

constinit const CodeList kKategorien60bis99(
    "60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,87,88,89,90,91,92,93,94,95,"
    "96,97,98,99");

void CheckRun::ResetRunState() {
    m_nZeile = 1;
    m_nAnzahl01 = m_nAnzahl02 = m_nAnzahl03 = m_nAnzahl06 = 0;
    m_nSoll01 = m_nSoll02 = m_nSoll03 = m_nSoll06 = 0;
    m_nFaelleMitglieder = m_nFaelleGkkAndere = m_nFaelleFremdkassen = m_nFaelleGrenzgaenger = 0;
    m_nFaelleFuersorge = m_nFaelleKriegsbeschaedigte = m_nFaelleEwr = m_nFaelleEisenbahn = m_nFaelleBauern = 0;
    m_bOeffnenFehler = m_bFehler = m_bWarnungen = false;
    m_bArztsatzErster = m_bOhneSatzart03 = false;
    m_bHatLeistungen = m_bHatDiagnosen = true;
    m_nDiagnosen = m_nLeistungen = 0;
    m_strSatznummer.clear();
    m_strSchein = "00000";
    m_strPendingMsg.clear();
    // A run must not show the doctor or the patients of the file checked before it, and the same
    // file must always give the same result: these start empty in every run.
    m_strDiskArztname.clear();
    m_strDiskOrt.clear();
    m_strZuname.clear();
    m_strVorname.clear();
    m_strSvNr.clear();
    m_strLetztesDatum.clear();
    m_strScheinQuartal.clear();
    m_strZeile.clear();
    // Each run starts with an empty tally, so that a run never adds to the last one's positions
    // and the position statement can be printed again after the run.
    m_listPositions.RemoveAll();
    for (int i = 0; i < kCodeLists; ++i)
        m_strCodes[static_cast<std::size_t>(i)] = kCodeListTexts[static_cast<std::size_t>(i)];
}

void CheckRun::AddMessage(std::string_view line) {
    if (m_pList) m_pList->Append(line);
}

void CheckRun::FormatInto(std::string& out, const MessageDef& def, std::initializer_list<FmtArg> args) {
    out.clear();
    AppendFormat(out, def.format, args);
}

void CheckRun::Emit(const MessageDef& def, std::initializer_list<FmtArg> args) {
    FormatInto(m_msgBuf, def, args);
    AddMessage(m_msgBuf);
    if (def.IsWarning()) m_bWarnungen = true;
}

}  // namespace rk
