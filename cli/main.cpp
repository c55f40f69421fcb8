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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

enum ExitCode { kOk = 0, kWarnings = 1, kErrors = 2, kNotChecked = 3, kOutputFailed = 74, kUsage = 64 };

int Fail(std::string_view text, int code) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return code;
}

// The output is lost from the first write that fails (a full disk, a reader that went away):
// reading on would only cost time.
[[noreturn]] void EndOnOutputFailure(int error) {
    Fail(rk::cli::OutputFailureText(error), kOutputFailed);
    std::exit(kOutputFailed);
}

// Prints the help or the version, which must arrive as any output.
int Print(const CLI::App& app, const CLI::Error& e) {
    errno = 0;
    const int status = app.exit(e);
    const int failedInside = std::ferror(stdout) ? errno : 0;  // CLI11 flushes itself
    const int error = rk::cli::FlushStandardOutput();
    if (error == 0) return status;
    return Fail(rk::cli::OutputFailureText(failedInside != 0 ? failedInside : error), kOutputFailed);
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
    const CLI::Option* reportsOption = nullptr;  // only in builds with reports
#ifdef RKCHECK_WITH_REPORTS
    reportsOption =
        app.add_option("--reports", reportsDir,
                       "schreibt die Berichte als PDF-Dateien in dieses Verzeichnis: Disk.Abr.-Fehler.pdf (nur bei "
                       "Fehlern oder Warnungen), Disk.Abr.-Kontrollliste.pdf, Disk.Abr.-Pos.Aufstellung.pdf");
#endif
    app.add_option("FILE", file, "Abrechnungsdatei")->required();
    app.set_version_flag("--version", std::string("rkcheck ") + RK_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return Print(app, e);
    } catch (const CLI::CallForVersion& e) {
        return Print(app, e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return kUsage;
    }

    if (auto m = rk::CheckHvNrInput(hv); !m.empty()) return Fail(m, kUsage);
    if (auto m = rk::CheckQuartalInput(quarter); !m.empty()) return Fail(m, kUsage);
    if (file.empty()) return Fail("Bitte zuerst Dateiname angeben!", kUsage);
    if (reportsOption && reportsOption->count() > 0 && reportsDir.empty())
        return Fail("Bitte zuerst Verzeichnis für --reports angeben!", kUsage);

    rk::CheckRun run;
    run.m_strDatei = file;
    run.m_strHvNr = hv;
    run.m_strQuartal = rk::QuartalRunForm(quarter);
    run.m_strFach = fach;
    run.m_strVNr = vnr;
    run.m_strArztname = name;
    run.m_strOrt = ort;

    int outputError = 0;     // errno of the first write to stdout that failed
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
        std::string json = rk::cli::RunToJson(run, store, outcome.Checked() ? std::string() : outcome.message);
        if (rk::cli::IsTerminal(stdout)) json = rk::cli::JsonVisible(json);
        json += '\n';
        errno = 0;
        if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size()) outputError = errno != 0 ? errno : EIO;
    } else {
        rk::cli::StreamLog log(stdout, EndOnOutputFailure);
        TeeLog tee(log, store);
        run.SetMessageLog(reportsDir.empty() ? static_cast<rk::MessageLog*>(&log) : &tee);
        run.RunCheck();
        tellFailure();
        log.Flush();
        outputError = log.Error();
    }
    if (outputError == 0) outputError = rk::cli::FlushStandardOutput();
    if (outputError != 0) return Fail(rk::cli::OutputFailureText(outputError), kOutputFailed);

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
