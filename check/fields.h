#pragma once
// The fields of the record layouts by name. The checks cut every field they examine through
// these entries, and a finding names the same entry, so that the bytes a rule looked at and the
// column a finding shows come from one set of numbers.

#include <cstddef>
#include <string_view>

namespace rk {

/// One field of a record layout: the record type it belongs to, its German name, its 0-based
/// offset in the record (for the lines of a block record: in the slot) and its length.
struct FieldDef {
    std::string_view satzart;  // "00", "01", ..., "99"; "" for the framing fields of every record
    std::string_view name;     // "Diagnose-Datum", "SV-Nr. Versicherter", ...
    unsigned offset = 0;
    unsigned length = 0;
};

/// The field `f` of `record`, cut short at its end (a short record gives a short or empty field).
constexpr std::string_view Mid(std::string_view record, const FieldDef& f) {
    if (f.offset >= record.size()) return {};
    return record.substr(f.offset, f.length);
}

/// A part of a field's value that a rule reads on its own (the month of a date): its 0-based
/// offset in the field and its length.
struct FieldPart {
    unsigned offset = 0;
    unsigned length = 0;
};

/// The part `p` of field `f` as a field of the record: where a rule reads the part straight from
/// the record.
constexpr FieldDef PartOf(const FieldDef& f, FieldPart p) { return {f.satzart, f.name, f.offset + p.offset, p.length}; }

/// The part `p` of the field value `value`, cut short at its end.
constexpr std::string_view Mid(std::string_view value, FieldPart p) {
    if (p.offset >= value.size()) return {};
    return value.substr(p.offset, p.length);
}

namespace field {

// ---- Every record: the framing the driver reads
inline constexpr FieldDef kSatzschluessel{"", "erste 15 Stellen", 0, 15};  // must match the doctor record's
inline constexpr FieldDef kSatznummer{"", "Satznummer", 15, 5};
inline constexpr FieldDef kSatzart{"", "Satzart", 20, 2};

// ---- Satzart 00: the doctor record. Its first 15 bytes are the key of every record.
inline constexpr FieldDef kAbrechnungsstelle{"00", "Abrechnungsstelle", 0, 2};
inline constexpr FieldDef kBundesland{"00", "Bundesland", 2, 1};
inline constexpr FieldDef kHvNr{"00", "HV-Nr.", 3, 6};
inline constexpr FieldDef kAbrechnungsjahrQuartal{"00", "Jahr/Quartal der Abrechnung", 11, 4};  // JJ, then 2Q
inline constexpr FieldDef kAbrechnungsjahr{"00", "Jahr der Abrechnung", 11, 2};
inline constexpr FieldDef kAbrechnungsquartal{"00", "Quartal der Abrechnung", 13, 2};
inline constexpr FieldDef kDiskettenNummer{"00", "Disketten-Nummer", 22, 2};
inline constexpr FieldDef kArztname{"00", "Arztname", 30, 30};
inline constexpr FieldDef kArztOrt{"00", "Ort", 60, 15};
inline constexpr FieldDef kRegisternummer{"00", "Registernummer", 77, 6};
inline constexpr FieldDef kVersionsnummer{"00", "Versionsnummer", 83, 6};
inline constexpr FieldDef kDvrNr{"00", "DVR-Nr.", 89, 7};

// ---- Satzart 01: the insured person, who opens a voucher
inline constexpr FieldDef kVersicherungstraeger{"01", "Versicherungsträger", 22, 2};
inline constexpr FieldDef kScheinNummer{"01", "Schein-Nummer", 25, 5};
inline constexpr FieldDef kScheinart{"01", "Scheinart", 30, 1};
inline constexpr FieldDef kFamiliennameVersicherter{"01", "Familienname Versicherter", 32, 25};
inline constexpr FieldDef kVornameVersicherter{"01", "Vorname Versicherter", 62, 15};
inline constexpr FieldDef kSvNrVersicherter{"01", "SV-Nr. Versicherter", 77, 10};
inline constexpr FieldDef kGeschlechtVersicherter{"01", "Geschlecht Versicherter", 87, 1};
inline constexpr FieldDef kVersicherungskategorie{"01", "Versicherungskategorie", 88, 2};
inline constexpr FieldDef kBehandlungsbeginnTag{"01", "Behandlungsbeginn Tag", 96, 2};  // the date is TTMMJJ
inline constexpr FieldDef kBehandlungsbeginnMonat{"01", "Behandlungsbeginn Monat", 98, 2};
inline constexpr FieldDef kBehandlungsbeginnJahr{"01", "Behandlungsbeginn Jahr", 100, 2};
inline constexpr FieldDef kHvNrZuweiser{"01", "HV-Nr. zuw. Arzt", 102, 6};

// ---- Satzart 02: a dependant of the insured person
inline constexpr FieldDef kSvNrAngehoeriger{"02", "SV-Nr. Angehöriger", 22, 10};
inline constexpr FieldDef kFamiliennameAngehoeriger{"02", "Familienname Angehöriger", 32, 30};
inline constexpr FieldDef kVornameAngehoeriger{"02", "Vorname Angehöriger", 62, 15};
inline constexpr FieldDef kGeschlechtAngehoeriger{"02", "Geschlecht Angehöriger", 77, 1};

// ---- Satzart 03: three slots of 35 bytes, each a block line. Offsets are in the slot.
inline constexpr std::size_t kErsterBlock = 22;
inline constexpr std::size_t kBlockLaenge = 35;
inline constexpr std::size_t kBloecke = 3;
/// Where slot `i` (0, 1, 2) of a block record begins.
constexpr std::size_t BlockBeginn(std::size_t i) { return kErsterBlock + kBlockLaenge * i; }

inline constexpr FieldDef kBlockkennzeichen{"03", "Blockkennzeichen", 0, 1};
inline constexpr FieldDef kDiagnoseDatum{"03", "Diagnose-Datum", 5, 4};  // TTMM
inline constexpr FieldDef kDiagnosekennzeichen{"03", "Diagnosekennzeichen", 9, 1};
inline constexpr FieldDef kDiagnosetext{"03", "Diagnosetext", 10, 25};
inline constexpr FieldDef kBegruendungsDatum{"03", "Begründungs-Datum", 5, 4};
inline constexpr FieldDef kBegruendungstext{"03", "Begründungstext", 10, 24};  // the slot's last byte is not read
inline constexpr FieldDef kLeistungsDatum{"03", "Leistungs-Datum", 5, 4};
inline constexpr FieldDef kPositionsnummer{"03", "Positionsnummer", 9, 7};  // "000" and the fee position
inline constexpr FieldDef kAnzahl{"03", "Anzahl der Position", 24, 4};      // "00" and the count

// ---- Satzart 06: an address of the current voucher
inline constexpr FieldDef kAdresskennzeichen{"06", "Adresskennzeichen", 22, 1};
inline constexpr FieldDef kPostleitzahl{"06", "Postleitzahl", 23, 4};
inline constexpr FieldDef kStrasse{"06", "Straße", 27, 30};
inline constexpr FieldDef kZusatz{"06", "Zusatz", 57, 25};
inline constexpr FieldDef kDienstgeber{"06", "Dienstgeber", 82, 30};

// ---- Satzart 99: the summary record, in two layouts: "alt" with four-digit totals, "neu" with
// five-digit ones, which moves every field after the first total.
inline constexpr FieldDef kSumme01Alt{"99", "Summe Satzart 01", 22, 4};
inline constexpr FieldDef kSumme02Alt{"99", "Summe Satzart 02", 26, 4};
inline constexpr FieldDef kSumme03Alt{"99", "Summe Satzart 03", 30, 4};
inline constexpr FieldDef kSumme06Alt{"99", "Summe Satzart 06", 34, 4};
inline constexpr FieldDef kDiskettenNummerAlt{"99", "Disketten-Nummer", 38, 2};
inline constexpr FieldDef kSumme01Neu{"99", "Summe Satzart 01", 22, 5};
inline constexpr FieldDef kSumme02Neu{"99", "Summe Satzart 02", 27, 5};
inline constexpr FieldDef kSumme03Neu{"99", "Summe Satzart 03", 32, 5};
inline constexpr FieldDef kSumme06Neu{"99", "Summe Satzart 06", 37, 5};
inline constexpr FieldDef kDiskettenNummerNeu{"99", "Disketten-Nummer", 42, 2};
/// Blank in "alt"; in "neu" the end of the last total and the diskette number. A record is read
/// as "neu" only when its diskette number there reads "01", so a wrong one is always found where
/// "alt" has it.
inline constexpr FieldDef kHinterAlt{"99", "Stellen 41 bis 44", 40, 4};

// ---- Parts of field values
namespace part {
// A date TTMM of a block line
inline constexpr FieldPart kTag{0, 2};
inline constexpr FieldPart kMonat{2, 2};
// The date JJMM that an EEA address (mark 3) carries in place of the postcode
inline constexpr FieldPart kJahrJJMM{0, 2};
inline constexpr FieldPart kMonatJJMM{2, 2};
// The position number of a service line: "000" and the four-digit fee position
inline constexpr FieldPart kPositionVorsatz{0, 3};
inline constexpr FieldPart kGebuehrenposition{3, 4};
// The count of a service line: "00" and the two-digit count
inline constexpr FieldPart kAnzahlVorsatz{0, 2};
inline constexpr FieldPart kAnzahlWert{2, 2};
}  // namespace part

}  // namespace field
}  // namespace rk
