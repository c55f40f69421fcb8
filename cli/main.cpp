// rkcheck: the headless checker. Runs one check of a billing file and writes its messages to
// stdout (text or JSON); the exit status tells the result.

#include "check/check_run.h"
#include "check/inputs.h"
#include "cli/output.h"
#include "platform/atomic_file.h"
#ifdef RKCHECK_WITH_REPORTS
#include "print/qt_print.h"
#endif

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

namespace {

enum ExitCode { kOk = 0, kWarnings = 1, kErrors = 2, kNotChecked = 3, kOutputFailed = 74, kUsage = 64 };

int Fail(std::string_view text, int code) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return code;
}

// Hands every finding to two logs: the output and the store the reports read.
class TeeLog : public rk::MessageLog {
public:
    TeeLog(rk::MessageLog& first, rk::MessageLog& second) : m_first(first), m_second(second) {}
    void Add(const rk::Finding& finding) override {
        m_first.Add(finding);
        m_second.Add(finding);
    }
    void Clear() override {
        m_first.Clear();
        m_second.Clear();
    }

private:
    rk::MessageLog& m_first;
    rk::MessageLog& m_second;
};

}  // namespace

int main(int argc, char** argv) {
    // Interrupted, the program leaves no half-written report behind.
    rk::InstallTempFileCleanup();
    CLI::App app{
        "rkcheck – prüft eine Diskettenabrechnung und gibt die Meldungen aus.\n"
        "Exit-Status: 0 OK, 1 Warnungen, 2 Fehler, 3 Datei nicht lesbar, 64 falscher Aufruf.",
        "rkcheck"};
    std::string hv, quarter, fach, vnr, name, ort, format = "text", file;
    app.add_option("--hv", hv, "Hauptverbandsnummer des Arztes (nur Ziffern)")->required();
    app.add_option("--quarter", quarter, "Abrechnungsquartal JJJJQQ (QQ 01 bis 04)")->required();
    app.add_option("--fach", fach, "Fach (RAD ändert die Diagnoseregel)");
    app.add_option("--vnr", vnr, "V-Nummer des Arztes");
    app.add_option("--name", name, "Name des Arztes (Listenname)");
    app.add_option("--ort", ort, "Ort");
    app.add_option("--format", format, "Ausgabeformat")->check(CLI::IsMember({"text", "json"}));
    std::string reportsDir;
#ifdef RKCHECK_WITH_REPORTS
    app.add_option("--reports", reportsDir,
                   "schreibt die Berichte als PDF-Dateien in dieses Verzeichnis: Disk.Abr.-Fehler.pdf (nur bei "
                   "Fehlern oder Warnungen), Disk.Abr.-Kontrollliste.pdf, Disk.Abr.-Pos.Aufstellung.pdf");
#endif
    app.add_option("FILE", file, "Abrechnungsdatei")->required();
    app.set_version_flag("--version", std::string("rkcheck ") + RK_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsage;
    }

    if (auto m = rk::CheckHvNrInput(hv); !m.empty()) return Fail(m, kUsage);
    if (auto m = rk::CheckQuartalInput(quarter); !m.empty()) return Fail(m, kUsage);

    rk::CheckRun run;
    run.m_strDatei = file;
    run.m_strHvNr = hv;
    run.m_strQuartal = rk::QuartalRunForm(quarter);
    run.m_strFach = fach;
    run.m_strVNr = vnr;
    run.m_strArztname = name;
    run.m_strOrt = ort;

    bool outputFailed = false;
    rk::MessageStore store;  // the lines again for JSON and the reports
    // A file that could not be read: the reason goes to stderr before any output.
    const auto tellFailure = [&run] {
        if (const rk::RunOutcome outcome = run.Outcome(); !outcome.Checked()) Fail(outcome.message, kNotChecked);
    };
    if (format == "json") {
        run.SetMessageLog(&store);
        run.RunCheck();
        tellFailure();
        const rk::RunOutcome outcome = run.Outcome();
        const std::string json = rk::cli::RunToJson(run, store, outcome.Checked() ? std::string() : outcome.message);
        outputFailed =
            std::fwrite(json.data(), 1, json.size(), stdout) != json.size() || std::fputc('\n', stdout) == EOF;
    } else {
        rk::cli::StreamLog log(stdout);
        TeeLog tee(log, store);
        run.SetMessageLog(reportsDir.empty() ? static_cast<rk::MessageLog*>(&log) : &tee);
        run.RunCheck();
        tellFailure();
        log.Flush();
        outputFailed = log.Failed();
    }
    if (std::fflush(stdout) != 0) outputFailed = true;
    if (outputFailed) return Fail("Fehler beim Schreiben der Ausgabe", kOutputFailed);

#ifdef RKCHECK_WITH_REPORTS
    // The reports as the automatic mode prints them, with the doctor block of a command-line start.
    if (!reportsDir.empty() && !rk::WriteReportsAsPdf({run, store, true, nullptr}, reportsDir))
        return Fail("Fehler beim Schreiben der Berichte", kOutputFailed);
#endif

    switch (run.Outcome().result) {
        case rk::RunResult::NotRead:
            return kNotChecked;
        case rk::RunResult::Errors:
            return kErrors;
        case rk::RunResult::Warnings:
            return kWarnings;
        case rk::RunResult::Ok:
            break;
    }
    return kOk;
}
