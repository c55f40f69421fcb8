// rkgen: writes synthetic billing files for benchmarks, fuzzing seeds and the sample.
//
//   rkgen [--records N] [--bytes SIZE] [--faulty] [--flaws] [--envelope] [--lf] [--seed S] OUT
//
// Valid files have correct numbering, a summary record with the right totals, check digits that
// fit and dates inside the quarter 2011/3 (run inputs: --hv 123456 --quarter 201103). With
// --bytes (a number of bytes, or with K, M or G) the vouchers repeat until the file has that
// size; the record numbers then wrap after 99999 (one F03 per 100,000 records). --faulty makes
// most records draw a message; --flaws puts the few slips of a real practice into vouchers 4,
// 9, 13 and 17.

#include "tests/support/records.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace {

using namespace rk::records;

const char* const kZunamen[] = {"HUBER",       "GRUBER", "M\x9aLLER", "WAGNER", "PICHLER", "STEINER",  "MOSER",
                                "MAYER",       "HOFER",  "LEITNER",   "BERGER", "FUCHS",   "H\x99LZL", "GRA\xe1L",
                                "SCHR\231DER", "WIMMER", "AUER",      "EGGER",  "LEHNER",  "K\x99HLER"};
const char* const kVornamen[] = {"ANNA",  "MARIA",  "J\x9aRGEN",  "LUKAS",  "SOPHIE",    "FELIX",  "J\x99RG",
                                 "ELENA", "TOBIAS", "L\x8eTITIA", "THOMAS", "KATHARINA", "STEFAN", "BARBARA"};
const char* const kDiagnosen[] = {"GRIPPALER INFEKT", "HYPERTONIE",       "DIABETES MELLITUS TYP 2",
                                  "LUMBAGO",          "AKUTE BRONCHITIS", "GASTRITIS",
                                  "MIGR\x8eNE",       "ALLERG. RHINITIS"};
const char* const kVt[] = {"19", "19", "19", "19", "19", "11", "13", "2A", "50", "91", "92", "93", "94", "05"};
const char* const kPositionen[] = {"0001001", "0001002", "0001010", "0001234", "0002011", "0003100", "0000042"};

std::string SvNr(std::mt19937& rng) {
    // Serial, check digit, birth date DDMMYY; redrawn until the check digit exists.
    for (;;) {
        char date[8];
        std::snprintf(date, sizeof date, "%02d%02d%02d", 1 + static_cast<int>(rng() % 28),
                      1 + static_cast<int>(rng() % 12), static_cast<int>(rng() % 100));
        const int serial = 100 + static_cast<int>(rng() % 900);
        for (int check = 0; check <= 9; ++check) {
            char nr[16];
            std::snprintf(nr, sizeof nr, "%03d%d%s", serial, check, date);
            // The same sum the checker makes, first pass only (serials with remainder 10 redrawn).
            static const char w[] = "3790584216";
            int sum = 0;
            for (int i = 0; i < 10; ++i) sum += (nr[i] - '0') * (w[i] - '0');
            if (sum % 11 == 10) break;
            if (sum % 11 == check) return nr;
        }
    }
}

template <typename T, std::size_t N>
const char* Pick(std::mt19937& rng, const T (&a)[N]) {
    return a[rng() % N];
}

struct Generator {
    std::mt19937 rng;
    bool faulty = false;
    bool flaws = false;
    bool envelope = false;
    const char* lineEnd = "\r\n";
    std::FILE* out = nullptr;
    std::uint64_t written = 0;
    std::uint64_t records = 0;
    int counts[4] = {0, 0, 0, 0};  // 01, 02, 03, 06
    int schein = 0;
    std::string key = Key{}.Text();
    std::string buf;

    void Emit(const std::string& line) {
        buf += line;
        buf += lineEnd;
        written += line.size() + std::strlen(lineEnd);
        ++records;
        if (buf.size() > (1u << 20)) Flush();
    }
    void Flush() {
        std::fwrite(buf.data(), 1, buf.size(), out);
        buf.clear();
    }
    int Nr() const { return static_cast<int>(records % 100000); }
    std::string Day() {
        char d[4];
        std::snprintf(d, sizeof d, "%02d", 1 + static_cast<int>(rng() % 28));
        return d;
    }

    void Voucher() {
        schein = schein % 99999 + 1;
        Insured ins;
        ins.vt = Pick(rng, kVt);
        char s[8];
        std::snprintf(s, sizeof s, "%05d", schein);
        ins.schein = s;
        ins.zuname = Pick(rng, kZunamen);
        ins.vorname = Pick(rng, kVornamen);
        ins.svnr = SvNr(rng);
        ins.geschlecht = rng() % 2 ? "1" : "2";
        ins.kategorie = (ins.vt == "92" || ins.vt == "93") ? "31" : "01";
        ins.beginn = Day() + "0811";
        if (rng() % 5 == 0) {
            ins.scheinart = "2";
            ins.hvZuweiser = "0" + std::to_string(10000 + rng() % 89999);
        }
        const bool wrongCheckDigit = flaws && schein == 4;
        if (wrongCheckDigit) ins.svnr[3] = static_cast<char>('0' + (ins.svnr[3] - '0' + 1) % 10);  // W18
        if (flaws && schein == 17) ins.vorname.clear();                                            // W21
        if (faulty) {
            ins.svnr[3] = static_cast<char>('0' + (ins.svnr[3] - '0' + 1) % 10);  // W18
            ins.geschlecht = "3";                                                 // W16
            ins.beginn = "320811";                                                // F33
        }
        Emit(ins.Build(key, Nr()));
        ++counts[0];

        if (rng() % 4 == 0 && !wrongCheckDigit) {
            Dependant dep;
            dep.svnr = SvNr(rng);
            dep.zuname = ins.zuname;
            dep.vorname = Pick(rng, kVornamen);
            if (faulty) dep.vorname.clear();  // W31
            Emit(dep.Build(key, Nr()));
            ++counts[1];
        }
        const int blocks = 1 + static_cast<int>(rng() % 3);
        int day = 1;
        for (int b = 0; b < blocks; ++b) {
            Block blk;
            blk.slots.clear();
            for (int i = 0; i < 3; ++i) {
                day = std::min(28, day + static_cast<int>(rng() % 3));
                char date[8];
                std::snprintf(date, sizeof date, "%02d08", day);
                if (b == 0 && i == 0)
                    blk.slots.push_back(Slot::Diagnosis(date, "2", Pick(rng, kDiagnosen)));
                else if (rng() % 6 == 0 && !(b == 0 && i == 1))  // every voucher has a service line
                    blk.slots.push_back(Slot::Justification(date, "KONTROLLE"));
                else {
                    char anzahl[8];
                    std::snprintf(anzahl, sizeof anzahl, "%04d", 1 + static_cast<int>(rng() % 3));
                    blk.slots.push_back(Slot::Service(date, Pick(rng, kPositionen), faulty ? "0000" : anzahl));
                }
            }
            if (faulty) blk.slots[0] = Slot::Diagnosis("3208", "1", "");  // F33, F37, W38
            if (flaws && schein == 9 && b == 0)
                blk.slots[1] = Slot::Service(blk.slots[1].text.substr(5, 4), "0001002", "0000");             // W28
            if (flaws && schein == 13 && b == 0) blk.slots[0] = Slot::Diagnosis("2806", "2", "HYPERTONIE");  // F32
            Emit(blk.Build(key, Nr()));
            ++counts[2];
        }
        if (ins.vt == "93" || rng() % 8 == 0) {
            Address adr;
            if (ins.vt == "93") {
                adr.kennzeichen = "3";
                adr.plz = "0106";
                adr.dienstgeber = "FIRMA GMBH";
            }
            if (faulty) adr.plz = "A-10";  // F53
            Emit(adr.Build(key, Nr()));
            ++counts[3];
        }
    }
};

// A count as digits, or for sizes also with K, M or G (times 1024, 1024², 1024³). False for
// anything else, and for a value too large to hold.
bool ParseCount(std::string_view text, bool withSuffix, std::uint64_t& value) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (n > (UINT64_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    if (i == 0) return false;
    std::uint64_t unit = 1;
    if (i < text.size()) {
        if (!withSuffix || i + 1 != text.size()) return false;
        switch (text[i]) {
            case 'K':
            case 'k':
                unit = std::uint64_t{1} << 10;
                break;
            case 'M':
            case 'm':
                unit = std::uint64_t{1} << 20;
                break;
            case 'G':
            case 'g':
                unit = std::uint64_t{1} << 30;
                break;
            default:
                return false;
        }
    }
    if (n > UINT64_MAX / unit) return false;
    value = n * unit;
    return true;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: rkgen [--records N] [--bytes SIZE] [--faulty] [--flaws] [--envelope] [--lf] [--seed S] OUT\n");
    std::exit(64);
}

}  // namespace

int main(int argc, char** argv) {
    Generator g;
    std::uint64_t wantRecords = 200, wantBytes = 0;
    unsigned seed = 1;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : (Usage(), nullptr); };
        // A value that is not read whole would make a file of another size than asked for.
        auto count = [&](bool withSuffix, const char* what) {
            const char* text = next();
            std::uint64_t value = 0;
            if (!ParseCount(text, withSuffix, value)) {
                std::fprintf(stderr, "rkgen: %s %s: %s\n", a.c_str(), text, what);
                std::exit(64);
            }
            return value;
        };
        if (a == "--records")
            wantRecords = count(false, "keine Anzahl");
        else if (a == "--bytes")
            wantBytes = count(true, "keine Größe (Bytes, oder mit K, M, G)");
        else if (a == "--faulty")
            g.faulty = true;
        else if (a == "--flaws")
            g.flaws = true;
        else if (a == "--envelope")
            g.envelope = true;
        else if (a == "--lf")
            g.lineEnd = "\n";
        else if (a == "--seed")
            seed = static_cast<unsigned>(count(false, "keine Zahl"));
        else if (!a.empty() && a[0] != '-' && !path)
            path = argv[i];
        else
            Usage();
    }
    if (!path) Usage();
    g.rng.seed(seed);
    g.out = std::fopen(path, "wb");
    if (!g.out) {
        std::perror(path);
        return 1;
    }
    Doctor doc;
    doc.name =
        "DR. M\x9a"
        "LLER-L\x9a"
        "DENSCHEID";
    doc.ort =
        "GRA\xe1"
        "ENDORF";
    std::string first = doc.Build(g.key, 0);
    if (g.envelope) {
        // Service string advice, then the 43-character interchange header, then the record.
        std::string header = "UNB+IBMA:1+19912345600+QGKK+110930:1200+1'";
        header.resize(43, ' ');
        first = "UNA:+.? '" + header + first;
    }
    g.buf += first;
    g.buf += g.lineEnd;
    g.written += first.size() + std::strlen(g.lineEnd);
    ++g.records;

    const std::uint64_t stopAt = wantBytes ? wantBytes : 0;
    while (stopAt ? g.written + 200 < stopAt : g.records + 1 < wantRecords) g.Voucher();

    Summary sum;
    sum.soll01 = g.counts[0] % 100000;
    sum.soll02 = g.counts[1] % 100000;
    sum.soll03 = g.counts[2] % 100000;
    sum.soll06 = g.counts[3] % 100000;
    g.Emit(sum.Build(g.key, g.Nr()));
    if (g.envelope) g.Emit("UNZ+1+1'");
    g.Flush();
    return std::fclose(g.out) == 0 ? 0 : 1;
}
