// rkdiff: checks billing files twice, with the fast paths of the checks and with every record
// through the rules, and compares the two runs finding by finding and in every result.
//
//   rkdiff [--mutations N] [--seed S] FILE...
//
// Each FILE is compared as it is, then N times with random edits in random records (digits
// changed, blanks, letters, bytes above 127, bytes dropped or doubled, records cut short), so
// that the records the fast paths are nearly sure of are compared too. The run inputs are those
// of rkgen's files (--hv 123456 --quarter 201103), once for a general practitioner and once for
// a radiologist. Exit status 0 when every run agreed, 1 at the first difference (told on stderr,
// the file that showed it kept as rkdiff-failure.txt in the current folder), 64 for a wrong call.

#include "check/check_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Everything a finding holds, as one line of text.
class RecordingLog : public rk::MessageLog {
public:
    void Add(const rk::Finding& f) override {
        std::ostringstream s;
        s << f.code() << '|' << f.line << '|' << f.offset << '|' << f.record << '|' << f.voucher << '|'
          << (f.field ? f.field->name : "-") << '|' << f.column << '|' << f.length << '|' << f.value << '|' << f.text;
        lines.push_back(s.str());
    }
    void Clear() override { lines.clear(); }
    std::vector<std::string> lines;
};

// The findings and every result of one run.
std::vector<std::string> Run(const std::string& path, const std::string& fach, bool fast) {
    rk::CheckRun run;
    RecordingLog log;
    run.SetMessageLog(&log);
    run.SetFastPaths(fast);
    run.m_strDatei = path;
    run.m_strHvNr = "123456";
    run.m_strQuartal = "201123";  // quarter 201103 in its run form
    run.m_strFach = fach;
    run.RunCheck();
    std::vector<std::string> out = std::move(log.lines);
    std::ostringstream s;
    s << "results|" << run.m_bFehler << run.m_bWarnungen << run.m_bOeffnenFehler << '|' << run.m_nAnzahl01 << ' '
      << run.m_nAnzahl02 << ' ' << run.m_nAnzahl03 << ' ' << run.m_nAnzahl06 << '|' << run.m_nSoll01 << ' '
      << run.m_nSoll02 << ' ' << run.m_nSoll03 << ' ' << run.m_nSoll06 << '|' << run.m_nFaelleMitglieder << ' '
      << run.m_nFaelleGkkAndere << ' ' << run.m_nFaelleFremdkassen << ' ' << run.m_nFaelleGrenzgaenger << ' '
      << run.m_nFaelleFuersorge << ' ' << run.m_nFaelleKriegsbeschaedigte << ' ' << run.m_nFaelleEwr << ' '
      << run.m_nFaelleEisenbahn << ' ' << run.m_nFaelleBauern << '|' << run.m_strDiskArztname << '|' << run.m_strDiskOrt
      << '|' << run.m_strSchein << '|' << run.m_strZuname << '|' << run.m_strVorname << '|' << run.m_strSvNr << '|'
      << run.m_strLetztesDatum << '|' << run.m_strScheinQuartal << '|' << run.m_nZeile;
    out.push_back(s.str());
    run.m_listPositions.ForEach([&](const rk::PositionEntry& e) {
        out.push_back("position|" + std::to_string(e.m_nPosition) + '|' + std::to_string(e.m_nAnzahl));
    });
    return out;
}

// True when both paths agree on the file at `path`; else tells the first difference.
bool Agree(const std::string& path, const std::string& what) {
    for (const char* fach : {"AM", "RAD"}) {
        const std::vector<std::string> fast = Run(path, fach, true);
        const std::vector<std::string> full = Run(path, fach, false);
        if (fast == full) continue;
        std::size_t i = 0;
        while (i < fast.size() && i < full.size() && fast[i] == full[i]) ++i;
        std::fprintf(stderr, "rkdiff: %s (%s): the paths differ at entry %zu\n  fast: %s\n  full: %s\n", what.c_str(),
                     fach, i, i < fast.size() ? fast[i].c_str() : "(none)",
                     i < full.size() ? full[i].c_str() : "(none)");
        return false;
    }
    return true;
}

// A few random edits in random records of `text`.
std::string Mutate(std::string text, std::mt19937_64& rng) {
    static const char kBytes[] = "0123456789 0919AZaz\x84\x8e\xe1\xff-+.\t\r";
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        // A place in a record: fields lie in the first 128 bytes of a line.
        std::size_t at = rng() % text.size();
        const std::size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        at = lineStart + rng() % 128;
        if (at >= text.size()) continue;
        switch (rng() % 8) {
            case 0:  // drop a byte: the fields behind it shift
                text.erase(at, 1);
                break;
            case 1:  // double a byte
                text.insert(at, 1, text[at]);
                break;
            case 2: {  // cut the record short
                const std::size_t end = text.find('\n', at);
                text.erase(at, end == std::string::npos ? std::string::npos : end - at);
                break;
            }
            case 3:  // the next digit
                if (text[at] >= '0' && text[at] <= '9')
                    text[at] = static_cast<char>(text[at] == '9' ? '0' : text[at] + 1);
                break;
            default:
                text[at] = kBytes[rng() % (sizeof kBytes - 1)];
                break;
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long mutations = 0;
    unsigned long long seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if ((a == "--mutations" || a == "--seed") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0') break;
            (a == "--seed" ? seed : mutations) = v;
        } else if (!a.starts_with("--")) {
            files.emplace_back(a);
        } else {
            files.clear();
            break;
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: rkdiff [--mutations N] [--seed S] FILE...\n");
        return 64;
    }

    std::mt19937_64 rng(seed);
    char scratchName[] = "/tmp/rkdiff-XXXXXX";
    const int scratch = ::mkstemp(scratchName);
    if (scratch < 0) {
        std::perror("rkdiff: mkstemp");
        return 64;
    }
    ::close(scratch);
    int status = 0;
    long compared = 0;
    for (const std::string& file : files) {
        if (!Agree(file, file)) {
            status = 1;
            break;
        }
        ++compared;
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (unsigned long long m = 0; m < mutations && status == 0; ++m) {
            const std::string mutated = Mutate(text, rng);
            std::ofstream(scratchName, std::ios::binary | std::ios::trunc) << mutated;
            if (!Agree(scratchName, file + ", mutation " + std::to_string(m + 1))) {
                std::ofstream("rkdiff-failure.txt", std::ios::binary) << mutated;
                status = 1;
            }
            ++compared;
        }
        if (status != 0) break;
    }
    ::unlink(scratchName);
    if (status == 0) std::printf("rkdiff: %ld files, fast and full paths agree\n", compared);
    return status;
}
