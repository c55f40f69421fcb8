#pragma once
// The catalogue of every message of the check run: its code, its format and what it means.
// Each message exists once, here; the checks fill the formats, the help window lists them.
//
// Every format begins with the record counter ("%05d"), then either the voucher number ("%s")
// or five blanks, and puts its code at column 12 of the finished line.

#include <span>
#include <string_view>

namespace rk {

struct MessageDef {
    std::string_view code;     // "F03", "W54", ...
    std::string_view format;   // printf-style, UTF-8
    std::string_view meaning;  // German explanation for the help window
    bool IsWarning() const { return !code.empty() && code[0] == 'W'; }
};

namespace msg {

// Record framing and order of records
inline constexpr MessageDef F01{"F01", "%05d %s F01 Satzart 00 (Arzt-Daten) fehlt oder nicht als erstes!",
                                "Die Datei beginnt nicht mit dem Arztsatz (Satzart 00)."};
inline constexpr MessageDef W02{"W02", "%05d %s W02 Satzart falsch: %s --> nur 00, 01, 02, 03, 06, 99 erlaubt!",
                                "Unbekannte Satzart; der Satz wird nicht weiter geprüft."};
inline constexpr MessageDef F03{
    "F03", "%05d       F03 Satznummer: %s zur vorhergehenden Nr.: %d falsch!",
    "Die Satznummer folgt nicht fortlaufend auf die vorhergehende (erwartet wird die angezeigte Nummer)."};
inline constexpr MessageDef F29{"F29", "%05d %s F29 Fehler: erste 15 Stellen: %s zu: %s",
                                "Die ersten 15 Stellen des Satzes weichen von denen des Arztsatzes ab."};
inline constexpr MessageDef F40{"F40", "%05d %s F40 Satzart 99 (Summen-Daten) fehlt!",
                                "Der Summensatz (Satzart 99) fehlt."};
inline constexpr MessageDef F41{"F41", "%05d %s F41 Satzart 99 (Summen-Daten) mehrfach!",
                                "Die Datei enthält mehr als einen Summensatz."};
inline constexpr MessageDef F43{"F43", "%05d %s F43 Satzart 99 (Summen-Daten) nicht als letzter Satz!",
                                "Nach dem Summensatz folgen weitere Sätze."};
inline constexpr MessageDef W54{"W54", "%05d %s W54 %s %s, VT 93, EWR-Daten: Adresssatz fehlt (mit entspr.Inhalt)!",
                                "Schein mit Versicherungsträger 93 (EWR) ohne Adresssatz mit Adresskennzeichen 3."};

// Doctor record (Satzart 00)
inline constexpr MessageDef F04{"F04", "%05d       F04 Satznummer in Satzart 0 (Arzt-Daten) ist nicht 00000",
                                "Der Arztsatz trägt nicht die Satznummer 00000."};
inline constexpr MessageDef F05{"F05", "%05d       F05 HV-Nr. in Satzart 0: %s abweichend von Eingabe: %s",
                                "Die Hauptverbandsnummer im Arztsatz stimmt nicht mit der Eingabe überein."};
inline constexpr MessageDef F06{
    "F06", "%05d       F06 Jahr/Quartal der Abr. in Satzart 0: %s / %s abweichend von Eingabe: %s / %s",
    "Jahr oder Quartal der Abrechnung im Arztsatz stimmen nicht mit der Eingabe überein."};
inline constexpr MessageDef F07{"F07", "%05d       F07 Abrechnungsstelle ist nicht 19 (QGKK): %s",
                                "Die Abrechnungsstelle im Arztsatz ist nicht 19."};
inline constexpr MessageDef F08{"F08", "%05d       F08 Bundesland ist nicht 9 (Qmk.), sondern: %s",
                                "Das Bundesland im Arztsatz ist nicht 9."};
inline constexpr MessageDef F09{"F09", "%05d       F09 Disketten-Nummer in Satzart 00 ist nicht 01, sondern: %s",
                                "Die Disketten-Nummer im Arztsatz ist nicht 01."};
inline constexpr MessageDef F10{"F10", "%05d       F10 Satzart 00 (Arzt-Daten) nicht als erstes oder mehrfach!",
                                "Ein Arztsatz steht nicht am Anfang der Datei oder kommt mehrfach vor."};
inline constexpr MessageDef W25{"W25", "%05d       W25 DVR-Nr. ist nicht numerisch, sondern: %s",
                                "Die DVR-Nummer im Arztsatz ist nicht numerisch."};
inline constexpr MessageDef W44{"W44",
                                "%05d       W44 Registernummer ( Programmpaketnummer ): %s falsch, nicht numerisch/<1 ",
                                "Die Registernummer (Programmpaketnummer) ist nicht numerisch oder kleiner als 1."};
inline constexpr MessageDef W45{"W45", "%05d       W45 Versionsnummer: %s falsch, nicht numerisch/<1 ",
                                "Die Versionsnummer ist nicht numerisch oder kleiner als 1."};

// Insured-person record (Satzart 01)
inline constexpr MessageDef W11{"W11", "%05d %s W11 Satzart 01 (Versich.-Daten) bei Schein: %s ohne Satzart 03!",
                                "Der vorhergehende Schein hat keinen Leistungssatz (Satzart 03)."};
inline constexpr MessageDef W12{"W12", "%05d %s W12 Satzart 01 (Versicherten-Daten) bei Schein: %s ohne Diagnosen !",
                                "Der vorhergehende Schein hat keine Diagnosen."};
inline constexpr MessageDef W13{"W13", "%05d %s W13 %s %s, SVN: %s Versicherungsträger falsch: %s",
                                "Unbekannter Versicherungsträger."};
inline constexpr MessageDef F13{"F13", "%05d %s F13 %s %s, SVN: %s Versicherungstraeger falsch: %s",
                                "Der Versicherungsträger fehlt."};
inline constexpr MessageDef W14{"W14", "%05d %s W14 Satzart 01 (Versicherten-Daten) bei Schein: %s ohne Leistungen!",
                                "Der vorhergehende Schein hat keine Leistungen."};
inline constexpr MessageDef W15{"W15", "%05d %s W15 %s %s, SVN: %s Scheinart falsch: %s", "Unbekannte Scheinart."};
inline constexpr MessageDef W16{"W16", "%05d %s W16 %s %s, SVN: %s Geschlecht Versicherter: %s falsch, nicht 1 oder 2!",
                                "Das Geschlecht des Versicherten ist weder 1 noch 2."};
inline constexpr MessageDef W17Vt{"W17",
                                  "%05d %s W17 %s %s, SVN: %s Vers.Kategorie bei VT %s: %s falsch, muss "
                                  "31,33,34,41,47,49,56,57,63-71,73,75-80,82-86,88,90-95,98-99 sein!",
                                  "Versicherungskategorie für Versicherungsträger 92 oder 93 nicht zulässig."};
inline constexpr MessageDef W17{
    "W17", "%05d %s W17 %s %s, SVN: %s Vers.Kategorie: %s falsch, muss 1,5,7,20-24,25,26,29,30-59,60-99 sein!",
    "Versicherungskategorie nicht zulässig."};
inline constexpr MessageDef W18{
    "W18", "%05d %s W18 %s %s, SVN: %s SV-Nr. Versicherter: %s falsch lt. Prüfziffer!",
    "Die Prüfziffer der SV-Nummer des Versicherten stimmt nicht (nur wenn kein Angehörigensatz folgt)."};
inline constexpr MessageDef F18{"F18", "%05d %s F18 %s %s, SVN: %s SV-Nr. Versicherter: %s falsch, nicht numerisch!",
                                "Die SV-Nummer des Versicherten ist nicht numerisch."};
inline constexpr MessageDef F19Numerisch{"F19", "%05d %s F19 %s %s, SVN: %s Schein-Nummer: %s falsch, nicht numerisch!",
                                         "Die Schein-Nummer ist nicht numerisch."};
inline constexpr MessageDef F19Folge{"F19",
                                     "%05d %s F19 %s %s, SVN: %s Schein-Nummer: %s kleiner/gleich vorhergehender: %s!",
                                     "Die Schein-Nummer ist nicht größer als die des vorhergehenden Scheins."};
inline constexpr MessageDef W20{"W20", "%05d %s W20 %s %s, SVN: %s Familienname Versicherter leer!",
                                "Der Familienname des Versicherten fehlt."};
inline constexpr MessageDef W21{"W21", "%05d %s W21 %s %s, SVN: %s Vorname Versicherter leer!",
                                "Der Vorname des Versicherten fehlt."};
inline constexpr MessageDef W22{
    "W22", "%05d %s W22 %s %s, SVN: %s Wenn Scheinart 1 ist (Krankenschein) muss die HV-Nr. zuw. Arzt: 000000 sein!",
    "Bei einem Krankenschein (Scheinart 1) darf kein zuweisender Arzt angegeben sein."};
inline constexpr MessageDef W23{"W23", "%05d %s W23 %s %s, SVN: %s HV-Nr. zuw. Arzt: %s bei Scheinart: %s ungültig!",
                                "Bei einer Überweisung (Scheinart 2) fehlt die HV-Nummer des zuweisenden Arztes."};
inline constexpr MessageDef W24{"W24", "%05d %s W24 %s %s, SVN: %s HV-Nr. zuw. Arzt: %s nicht numerisch!",
                                "Die HV-Nummer des zuweisenden Arztes ist nicht numerisch."};
inline constexpr MessageDef F26{"F26", "%05d %s F26 %s %s, SVN: %s Behandlungsbeginn Jahr: %s ungültig!",
                                "Das Jahr des Behandlungsbeginns passt nicht zum Abrechnungsquartal."};
inline constexpr MessageDef F32Beginn{
    "F32", "%05d %s F32 %s %s, SVN: %s Behandlungsbeginn Monat: %s ungültig im Abrechnungsquartal!",
    "Der Monat des Behandlungsbeginns liegt nicht im Abrechnungsquartal."};
inline constexpr MessageDef F33Beginn{"F33", "%05d %s F33 %s %s, SVN: %s Behandlungsbeginn Tag: %s ungültig!",
                                      "Der Tag des Behandlungsbeginns ist ungültig."};
inline constexpr MessageDef F48{"F48", "%05d %s F48 %s %s, SVN: %s Geschlecht Versicherter: %s nicht numerisch !",
                                "Das Geschlecht des Versicherten ist nicht numerisch."};
inline constexpr MessageDef F49{"F49", "%05d %s F49 %s %s, SVN: %s Vers.Kategorie: %s nicht numerisch !",
                                "Die Versicherungskategorie ist nicht numerisch."};

// Dependant record (Satzart 02)
inline constexpr MessageDef W30{"W30", "%05d %s W30 %s %s, SVN: %s Familienname Angehoeriger leer!",
                                "Der Familienname des Angehörigen fehlt."};
inline constexpr MessageDef W31{"W31", "%05d %s W31 %s %s, SVN: %s Vorname Angehoeriger leer!",
                                "Der Vorname des Angehörigen fehlt."};
inline constexpr MessageDef F35{"F35", "%05d %s F35 %s %s, SVN: %s SV-Nr. Angehoeriger: %s falsch, nicht numerisch!",
                                "Die SV-Nummer des Angehörigen ist nicht numerisch."};
inline constexpr MessageDef W35{"W35", "%05d %s W35 %s %s, SVN: %s SV-Nr. Angehoeriger: %s falsch lt. Prüfziffer!",
                                "Die Prüfziffer der SV-Nummer des Angehörigen stimmt nicht."};
inline constexpr MessageDef W36{"W36", "%05d %s W36 %s %s, SVN: %s Geschlecht Angehoeriger: %s falsch, nicht 1 oder 2!",
                                "Das Geschlecht des Angehörigen ist weder 1 noch 2."};
inline constexpr MessageDef F51{"F51", "%05d %s F51 %s %s, SVN: %s Geschlecht Angehoeriger: %s nicht numerisch !",
                                "Das Geschlecht des Angehörigen ist nicht numerisch."};

// Block records (Satzart 03): diagnoses, justifications, services
inline constexpr MessageDef F28Block{"F28", "%05d %s F28 %s %s, SVN: %s Falsches Blockkennzeichen '%s'!",
                                     "Unbekanntes Blockkennzeichen (erlaubt sind D, B, L und Leerzeichen)."};
inline constexpr MessageDef F34Diagnose{"F34",
                                        "%05d %s F34 %s %s, SVN: %s Diagnose-Datum: %s in falscher Sortierfolge!",
                                        "Das Diagnosedatum liegt vor dem Datum der vorhergehenden Zeile des Scheins."};
inline constexpr MessageDef F32Diagnose{
    "F32", "%05d %s F32 %s %s, SVN: %s Diagnose-Datum Monat: %s ungültig im Behandlungsquartal %s!",
    "Der Monat des Diagnosedatums liegt nicht im Behandlungsquartal."};
inline constexpr MessageDef F33Diagnose{"F33", "%05d %s F33 %s %s, SVN: %s Diagnose-Datum Tag: %s ungültig!",
                                        "Der Tag des Diagnosedatums ist ungültig."};
inline constexpr MessageDef F37{"F37", "%05d %s F37 %s %s, SVN: %s Diagnosekennzeichen: %s ungültig, nur 2 erlaubt!",
                                "Das Diagnosekennzeichen ist nicht 2."};
inline constexpr MessageDef W38{"W38", "%05d %s W38 %s %s, SVN: %s Diagnosetext leer!", "Der Diagnosetext fehlt."};
inline constexpr MessageDef F34Begruendung{
    "F34", "%05d %s F34 %s %s, SVN: %s Begruendungs-Datum: %s in falscher Sortierfolge!",
    "Das Begründungsdatum liegt vor dem Datum der vorhergehenden Zeile des Scheins."};
inline constexpr MessageDef F32Begruendung{
    "F32", "%05d %s F32 %s %s, SVN: %s Begründungsdatum Monat: %s ungültig im Behandlungsquartal!",
    "Der Monat des Begründungsdatums liegt nicht im Behandlungsquartal."};
inline constexpr MessageDef F33Begruendung{"F33", "%05d %s F33 %s %s, SVN: %s Begruendungsdatum Tag: %s ungültig!",
                                           "Der Tag des Begründungsdatums ist ungültig."};
inline constexpr MessageDef W39{"W39", "%05d %s W39 %s %s, SVN: %s Begruendungstext leer!",
                                "Der Begründungstext fehlt."};
inline constexpr MessageDef F34Leistung{"F34",
                                        "%05d %s F34 %s %s, SVN: %s Leistungs-Datum: %s in falscher Sortierfolge!",
                                        "Das Leistungsdatum liegt vor dem Datum der vorhergehenden Zeile des Scheins."};
inline constexpr MessageDef F32Leistung{
    "F32", "%05d %s F32 %s %s, SVN: %s Leistungsdatum Monat: %s ungültig im Behandlungsquartal!",
    "Der Monat des Leistungsdatums liegt nicht im Behandlungsquartal."};
inline constexpr MessageDef F33Leistung{"F33", "%05d %s F33 %s %s, SVN: %s Leistungsdatum Tag: %s ungültig!",
                                        "Der Tag des Leistungsdatums ist ungültig."};
inline constexpr MessageDef F27{"F27", "%05d %s F27 %s %s, SVN: %s Positionsnummer: %s ungültig!",
                                "Die Positionsnummer beginnt nicht mit 000 oder ist nicht numerisch."};
inline constexpr MessageDef F28Anzahl{"F28", "%05d %s F28 %s %s, SVN: %s Anzahl der Position: %s ungültig!",
                                      "Die Anzahl der Position beginnt nicht mit 00 oder ist nicht numerisch."};
inline constexpr MessageDef W28{"W28", "%05d %s W28 %s %s, SVN: %s Anzahl der Position: %s ungültig!",
                                "Die Anzahl der Position ist 0."};

// Address record (Satzart 06)
inline constexpr MessageDef F52{"F52", "%05d %s F52 %s %s, Adresskennzeichen: %s falsch, nur 1,2,3 erlaubt!",
                                "Das Adresskennzeichen ist nicht 1, 2 oder 3."};
inline constexpr MessageDef F53{"F53", "%05d %s F53 %s %s, Postleitzahl: %s falsch, nicht numerisch!",
                                "Die Postleitzahl ist nicht numerisch."};
inline constexpr MessageDef W55{
    "W55", "%05d %s W55 %s %s, VT 93, EWR-Daten: Postleitzahl: %s falsch, nicht JJMM!",
    "EWR-Daten (Versicherungsträger 93): das Datum im Feld Postleitzahl hat nicht die Form JJMM."};
inline constexpr MessageDef W56{"W56", "%05d %s W56 %s %s, VT 93, EWR-Daten: Straße leer!",
                                "EWR-Daten (Versicherungsträger 93): die Straße fehlt."};
inline constexpr MessageDef W58{"W58", "%05d %s W58 %s %s, VT 93, EWR-Daten: Dienstgeber leer!",
                                "EWR-Daten (Versicherungsträger 93): der Dienstgeber fehlt."};

// Summary record (Satzart 99)
inline constexpr MessageDef F42{
    "F42", "%05d %s F42 Disketten-Nummer im Summensatz ist nicht 01, sondern: %s! - oder falsche HV-Version Summensatz",
    "Die Disketten-Nummer im Summensatz ist nicht 01, oder der Summensatz hat die falsche Version."};

}  // namespace msg

/// Every message, sorted by code (a code with several texts appears once per text).
std::span<const MessageDef> AllMessages();

}  // namespace rk
