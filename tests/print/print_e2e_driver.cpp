// Drives the real printing path for the end-to-end test with a CUPS server:
//
//   print_e2e_driver write-fixture FILE   writes a billing file (quarter 2011/3, HV 123456) whose
//                                         reports run over several pages
//   print_e2e_driver print FILE           checks FILE and prints the reports as the automatic
//                                         mode does, on the default printer
//
// The printing is the window's: PrintReports in automatic mode inside a QApplication.

#include "check/check_run.h"
#include "check/inputs.h"
#include "print/qt_print.h"
#include "tests/support/records.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using namespace rk::records;

// Thirty vouchers with four fee positions each; every record after the first carries a record
// number one too high, so each draws a message (F03), and one record has an unknown type.
std::string Fixture() {
    File f;
    f.Add(Doctor{});
    int position = 1000;
    for (int v = 1; v <= 30; ++v) {
        char schein[8];
        std::snprintf(schein, sizeof schein, "%05d", v);
        Insured insured;
        insured.schein = schein;
        f.Add(insured);
        auto service = [&position] {
            char p[16];
            std::snprintf(p, sizeof p, "%07d", position++);
            return Slot::Service("1508", p, "0002");
        };
        f.Add(Block{{Slot::Diagnosis(), service(), service()}});
        f.Add(Block{{service(), service(), Slot::Empty()}});
    }
    f.AddLine(Head(f.KeyText(), static_cast<int>(f.Lines().size()), "0\xe4"));  // unknown record type
    f.AddSummary();
    auto& lines = f.Lines();
    for (std::size_t i = 1; i < lines.size(); ++i) {
        char nr[8];
        std::snprintf(nr, sizeof nr, "%05d", static_cast<int>(i) * 2);
        Put(lines[i], 15, nr, 5);
    }
    return f.Text();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write-fixture") == 0) {
        std::ofstream out(argv[2], std::ios::binary);
        out << Fixture();
        return out.good() ? 0 : 1;
    }
    if (argc != 3 || std::strcmp(argv[1], "print") != 0) {
        std::fprintf(stderr, "Verwendung: print_e2e_driver write-fixture DATEI | print DATEI\n");
        return 64;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    rk::CheckRun run;
    rk::MessageStore messages;
    run.SetMessageLog(&messages);
    run.m_strDatei = argv[2];
    run.m_strHvNr = std::string(kHvNr);
    run.m_strQuartal = rk::QuartalRunForm(kQuartal);
    run.m_strVNr = "V1";
    run.m_strArztname = "MUSTERMANN";
    run.m_strOrt = "QUELLSTADT";
    run.m_strFach = "AM";
    run.RunCheck();
    std::printf("%zu Meldungen, %zu Positionen\n", messages.Count(), run.m_listPositions.GetCount());
    rk::PrintReports({run, messages, true, nullptr}, true);
    return 0;
}
