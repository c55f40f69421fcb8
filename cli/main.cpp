// rkcheck: the headless checker. Runs one check of a billing file and writes its findings to
// stdout in the chosen format; the exit status tells the result.

#include "check/check_run.h"
#include "check/inputs.h"
#include "cli/command_line.h"
#include "cli/out_stream.h"
#include "cli/terminal.h"
#include "cli/writer_log.h"
#include "platform/atomic_file.h"
#ifdef RKCHECK_WITH_REPORTS
#include "print/qt_print.h"
#endif

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

enum ExitCode { kOk = 0, kWarnings = 1, kErrors = 2, kNotChecked = 3, kUsage = 64, kOutputFailed = 74 };

int Fail(std::string_view text, int code) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // Interrupted, the program leaves no half-written report behind.
    rk::InstallTempFileCleanup();
    rk::cli::Options options;
    if (const auto status = rk::cli::ParseCommandLine(argc, argv, options)) return *status;
    if (auto m = rk::CheckHvNrInput(options.hv); !m.empty()) return Fail(m, kUsage);
    if (auto m = rk::CheckQuartalInput(options.quarter); !m.empty()) return Fail(m, kUsage);
    if (options.file.empty()) return Fail("Bitte zuerst Dateiname angeben!", kUsage);
    if (options.reportsGiven && options.reportsDir.empty())
        return Fail("Bitte zuerst Verzeichnis für --reports angeben!", kUsage);

    rk::CheckRun run;
    run.m_strDatei = options.file;
    run.m_strHvNr = options.hv;
    run.m_strQuartal = rk::QuartalRunForm(options.quarter);
    run.m_strFach = options.fach;
    run.m_strVNr = options.vnr;
    run.m_strArztname = options.name;
    run.m_strOrt = options.ort;

    rk::cli::OutStream out(STDOUT_FILENO);
    // On a terminal the control characters of the billing file would act instead of showing.
    if (rk::cli::IsTerminal(STDOUT_FILENO))
        out.ShowControlCharacters(options.format == rk::cli::Format::Json || options.format == rk::cli::Format::Sarif
                                      ? rk::cli::ControlCharacters::AsJson
                                      : rk::cli::ControlCharacters::AsText);
    const auto writer = rk::cli::MakeWriter(options.format, out, RK_VERSION);
    rk::MessageStore store;  // every line again, for the reports
    rk::cli::WriterLog log(*writer, options.selection, options.reportsDir.empty() ? nullptr : &store);
    run.SetMessageLog(&log);

    log.BeginFile(options.file);
    if (writer->Failed()) return Fail(writer->Failure(), kOutputFailed);
    try {
        run.RunCheck();
    } catch (const rk::cli::OutputFailed&) {
        return Fail(writer->Failure(), kOutputFailed);
    }
    const rk::RunOutcome outcome = run.Outcome();
    if (!outcome.Checked()) Fail(outcome.message, kNotChecked);  // the reason, in every format
    log.EndFile(run, outcome);
    writer->Finish();
    if (writer->Failed()) return Fail(writer->Failure(), kOutputFailed);

#ifdef RKCHECK_WITH_REPORTS
    // The reports as the automatic mode prints them, with the doctor block of a command-line start.
    if (!options.reportsDir.empty() && !rk::WriteReportsAsPdf({run, store, true, nullptr}, options.reportsDir))
        return Fail("Fehler beim Schreiben der Berichte", kOutputFailed);
#endif

    switch (outcome.result) {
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
