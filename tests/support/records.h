#pragma once
// Builds billing-file records from field values, so that tests and generated files never
// count columns by hand. Every field struct starts out as a valid record for the default run
// inputs (HV number 123456, quarter 201103, i.e. run form 201123).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rk::records {

/// Quarter and HV number that the default records belong to.
inline constexpr std::string_view kHvNr = "123456";
inline constexpr std::string_view kQuartal = "201103";

/// Places `value` at `offset`, widening the line with blanks; `width` pads the value with
/// blanks (0: as long as the value). A value longer than `width` is cut.
inline void Put(std::string& line, std::size_t offset, std::string_view value, std::size_t width = 0) {
    if (width == 0) width = value.size();
    if (line.size() < offset + width) line.resize(offset + width, ' ');
    for (std::size_t i = 0; i < width; ++i) line[offset + i] = i < value.size() ? value[i] : ' ';
}

/// The record key (first 15 characters) of the doctor record built from these fields.
struct Key {
    std::string abrechnungsstelle = "19";
    std::string bundesland = "9";
    std::string hvnr = std::string(kHvNr);
    std::string frei = "00";
    std::string jahr = "11";
    std::string quartal = "23";

    std::string Text() const {
        std::string k;
        Put(k, 0, abrechnungsstelle, 2);
        Put(k, 2, bundesland, 1);
        Put(k, 3, hvnr, 6);
        Put(k, 9, frei, 2);
        Put(k, 11, jahr, 2);
        Put(k, 13, quartal, 2);
        return k;
    }
};

/// Common head of every record: key, record number, record type.
inline std::string Head(std::string_view key, int satznummer, std::string_view satzart) {
    std::string line;
    Put(line, 0, key, 15);
    char nr[16];
    std::snprintf(nr, sizeof nr, "%05d", satznummer);
    Put(line, 15, nr, 5);
    Put(line, 20, satzart, 2);
    return line;
}

struct Doctor {  // Satzart 00
    Key key;
    std::string diskette = "01";
    std::string name = "MUSTERMANN MAX";  // CP850 bytes
    std::string ort = "QUELLSTADT";
    std::string registernummer = "000123";
    std::string versionsnummer = "000004";
    std::string dvr = "0012345";

    std::string Build(std::string_view /*key*/, int nr) const {
        std::string l = Head(key.Text(), nr, "00");
        Put(l, 22, diskette, 2);
        Put(l, 24, "", 6);
        Put(l, 30, name, 30);
        Put(l, 60, ort, 15);
        Put(l, 75, "", 2);
        Put(l, 77, registernummer, 6);
        Put(l, 83, versionsnummer, 6);
        Put(l, 89, dvr, 7);
        return l;
    }
};

struct Insured {  // Satzart 01
    std::string vt = "19";
    std::string schein = "00001";
    std::string scheinart = "1";
    std::string zuname = "HUBER";  // CP850 bytes
    std::string vorname = "ANNA";
    std::string svnr = "1237010180";
    std::string geschlecht = "2";
    std::string kategorie = "01";
    std::string beginn = "150811";  // TTMMJJ
    std::string hvZuweiser = "000000";

    std::string Build(std::string_view key, int nr) const {
        std::string l = Head(key, nr, "01");
        Put(l, 22, vt, 2);
        Put(l, 24, "", 1);
        Put(l, 25, schein, 5);
        Put(l, 30, scheinart, 1);
        Put(l, 31, "", 1);
        Put(l, 32, zuname, 25);
        Put(l, 57, "", 5);
        Put(l, 62, vorname, 15);
        Put(l, 77, svnr, 10);
        Put(l, 87, geschlecht, 1);
        Put(l, 88, kategorie, 2);
        Put(l, 90, "", 6);
        Put(l, 96, beginn, 6);
        Put(l, 102, hvZuweiser, 6);
        return l;
    }
};

struct Dependant {  // Satzart 02
    std::string svnr = "1008010180";
    std::string zuname = "HUBER";
    std::string vorname = "LENA";
    std::string geschlecht = "2";

    std::string Build(std::string_view key, int nr) const {
        std::string l = Head(key, nr, "02");
        Put(l, 22, svnr, 10);
        Put(l, 32, zuname, 30);
        Put(l, 62, vorname, 15);
        Put(l, 77, geschlecht, 1);
        return l;
    }
};

/// One block line slot of 35 characters.
struct Slot {
    std::string text;  // exactly 35 characters once built

    static Slot Empty() { return {std::string(35, ' ')}; }
    static Slot Diagnosis(std::string_view datum = "1508", std::string_view kennzeichen = "2",
                          std::string_view diagnose = "GRIPPALER INFEKT") {
        std::string s;
        Put(s, 0, "D", 1);
        Put(s, 1, "", 4);
        Put(s, 5, datum, 4);
        Put(s, 9, kennzeichen, 1);
        Put(s, 10, diagnose, 25);
        return {s};
    }
    static Slot Justification(std::string_view datum = "1508", std::string_view begruendung = "KONTROLLE") {
        std::string s;
        Put(s, 0, "B", 1);
        Put(s, 1, "", 4);
        Put(s, 5, datum, 4);
        Put(s, 9, "", 1);
        Put(s, 10, begruendung, 24);
        Put(s, 34, "", 1);
        return {s};
    }
    static Slot Service(std::string_view datum = "1508", std::string_view position = "0001234",
                        std::string_view anzahl = "0001") {
        std::string s;
        Put(s, 0, "L", 1);
        Put(s, 1, "", 4);
        Put(s, 5, datum, 4);
        Put(s, 9, position, 7);
        Put(s, 16, "", 8);
        Put(s, 24, anzahl, 4);
        Put(s, 28, "", 7);
        return {s};
    }
    static Slot Raw(std::string_view text) {
        std::string s;
        Put(s, 0, text, 35);
        return {s};
    }
};

struct Block {  // Satzart 03
    std::vector<Slot> slots = {Slot::Diagnosis(), Slot::Service(), Slot::Empty()};

    std::string Build(std::string_view key, int nr) const {
        std::string l = Head(key, nr, "03");
        for (std::size_t i = 0; i < slots.size(); ++i) Put(l, 22 + 35 * i, slots[i].text, 35);
        return l;
    }
};

struct Address {  // Satzart 06
    std::string kennzeichen = "1";
    std::string plz = "1010";
    std::string strasse = "HAUPTSTRASSE 1";
    std::string zusatz = "";
    std::string dienstgeber = "";

    std::string Build(std::string_view key, int nr) const {
        std::string l = Head(key, nr, "06");
        Put(l, 22, kennzeichen, 1);
        Put(l, 23, plz, 4);
        Put(l, 27, strasse, 30);
        Put(l, 57, zusatz, 25);
        Put(l, 82, dienstgeber, 30);
        return l;
    }
};

struct Summary {  // Satzart 99
    int soll01 = 0, soll02 = 0, soll03 = 0, soll06 = 0;
    std::string diskette = "01";
    bool alt = false;  // four-digit totals

    std::string Build(std::string_view key, int nr) const {
        std::string l = Head(key, nr, "99");
        const std::size_t w = alt ? 4 : 5;
        const int totals[] = {soll01, soll02, soll03, soll06};
        for (std::size_t i = 0; i < 4; ++i) {
            char t[16];
            std::snprintf(t, sizeof t, alt ? "%04d" : "%05d", totals[i]);
            Put(l, 22 + w * i, t, w);
        }
        Put(l, 22 + 4 * w, diskette, 2);
        return l;
    }
};

/// A billing file: records numbered from 00000 on, with the doctor record's key.
class File {
public:
    File() : m_key(Key{}.Text()) {}
    explicit File(const Key& key) : m_key(key.Text()) {}

    template <typename R>
    File& Add(const R& record) {
        m_lines.push_back(record.Build(m_key, static_cast<int>(m_lines.size())));
        return *this;
    }
    /// Adds a line exactly as given.
    File& AddLine(std::string line) {
        m_lines.push_back(std::move(line));
        return *this;
    }
    /// Adds a summary record whose totals match the records added so far.
    File& AddSummary() {
        Summary s;
        for (const auto& l : m_lines) {
            const std::string_view t = std::string_view(l).substr(20, 2);
            if (t == "01") ++s.soll01;
            if (t == "02") ++s.soll02;
            if (t == "03") ++s.soll03;
            if (t == "06") ++s.soll06;
        }
        return Add(s);
    }
    const std::vector<std::string>& Lines() const { return m_lines; }
    std::vector<std::string>& Lines() { return m_lines; }
    const std::string& KeyText() const { return m_key; }

    std::string Text(std::string_view lineEnd = "\r\n") const {
        std::string t;
        for (const auto& l : m_lines) {
            t += l;
            t += lineEnd;
        }
        return t;
    }

private:
    std::string m_key;
    std::vector<std::string> m_lines;
};

/// A small billing file without findings: the doctor, one voucher with a diagnosis and a service
/// line, the summary.
inline File CleanFile() {
    File f;
    f.Add(Doctor{}).Add(Insured{}).Add(Block{}).AddSummary();
    return f;
}

}  // namespace rk::records
