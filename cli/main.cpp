// rkcheck: the headless checker. Checks one billing file, or many at once, and writes the
// findings to stdout in the chosen format; the exit status tells the result.

#include "check/check_run.h"
#include "check/inputs.h"
#include "cli/batch.h"
#include "cli/command_line.h"
#include "cli/manifest.h"
#include "cli/out_stream.h"
#include "cli/terminal.h"
#include "cli/writer_log.h"
#include "platform/atomic_file.h"
#ifdef RKCHECK_WITH_REPORTS
#include "cli/reports_module.h"
#endif

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

enum ExitCode { kOk = 0, kWarnings = 1, kErrors = 2, kNotChecked = 3, kUsage = 64, kOutputFailed = 74 };

int Fail(std::string_view text, int code) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return code;
}

unsigned Cores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

// Several files give their reports into a folder each, named after the file: two files of one
// name would overwrite each other's.
std::string SameReportFolders(const std::vector<rk::cli::BatchFile>& files) {
    std::set<std::string> names;
    for (const rk::cli::BatchFile& f : files)
        if (!names.insert(rk::cli::BaseName(f.path)).second)
            return "--reports: mehrere Dateien heißen " + rk::cli::BaseName(f.path) +
                   ", ihre Berichte kämen in denselben Ordner";
    return {};
}

// On a terminal the control characters of the billing files would act instead of showing.
void SetUpOutput(rk::cli::OutStream& out, rk::cli::Format format) {
    if (!rk::cli::IsTerminal(STDOUT_FILENO)) return;
    out.ShowControlCharacters(format == rk::cli::Format::Json || format == rk::cli::Format::Sarif
                                  ? rk::cli::ControlCharacters::AsJson
                                  : rk::cli::ControlCharacters::AsText);
}

int CheckSeveral(const rk::cli::Options& options, const std::vector<rk::cli::BatchFile>& files,
                 const rk::cli::Baseline* baseline) {
    rk::cli::OutStream out(STDOUT_FILENO);
    SetUpOutput(out, options.format);
    const auto writer = rk::cli::MakeWriter(options.format, out, RK_VERSION, {true, baseline != nullptr});
    rk::cli::BatchOptions batch;
    batch.jobs = options.jobs > 0 ? options.jobs : Cores();
    batch.selection = options.selection;
    batch.baseline = baseline;
    batch.failOnNew = options.failOnNew;
    batch.progress = rk::cli::IsTerminal(STDERR_FILENO);
#ifdef RKCHECK_WITH_REPORTS
    if (!options.reportsDir.empty()) {
        batch.reports = [&options](const rk::CheckRun& run, const rk::MessageStore& store,
                                   const rk::cli::BatchFile& file) {
            std::string failure;
            if (rk::cli::WriteReports({run, store, true, nullptr},
                                      options.reportsDir + "/" + rk::cli::BaseName(file.path), failure))
                return true;
            if (!failure.empty()) Fail(failure, kOutputFailed);  // why the module is missing
            return false;
        };
    }
#endif
    return rk::cli::RunBatch(files, batch, *writer, out);
}

}  // namespace

int main(int argc, char** argv) {
    // Interrupted, the program leaves no half-written report behind.
    rk::InstallTempFileCleanup();
    rk::cli::Options options;
    if (const auto status = rk::cli::ParseCommandLine(argc, argv, options)) return *status;
    if (!options.paths.empty()) {
        if (auto m = rk::CheckHvNrInput(options.hv); !m.empty()) return Fail(m, kUsage);
        if (auto m = rk::CheckQuartalInput(options.quarter); !m.empty()) return Fail(m, kUsage);
    }
    for (const std::string& path : options.paths)
        if (path.empty()) return Fail("Bitte zuerst Dateiname angeben!", kUsage);
    if (options.reportsGiven && options.reportsDir.empty())
        return Fail("Bitte zuerst Verzeichnis für --reports angeben!", kUsage);

    // Every input is checked before the first check begins.
    std::string error;
    std::vector<rk::cli::ManifestEntry> manifest;
    if (!options.manifest.empty() && !rk::cli::ReadManifest(options.manifest, manifest, error))
        return Fail(error, kUsage);
    std::optional<rk::cli::Baseline> baseline;
    if (!options.baseline.empty() && !baseline.emplace().Load(options.baseline, error)) return Fail(error, kUsage);
    const rk::cli::CheckInputs given{options.hv, options.quarter, options.fach, options.vnr, options.name, options.ort};
    std::vector<rk::cli::BatchFile> files;
    bool several = !options.manifest.empty() || options.paths.size() > 1;
    for (const rk::cli::ManifestEntry& entry : manifest) several |= rk::cli::AddPath(entry.path, &entry.inputs, files);
    for (const std::string& path : options.paths) several |= rk::cli::AddPath(path, &given, files);
    if (several && !options.reportsDir.empty())
        if (const std::string same = SameReportFolders(files); !same.empty()) return Fail(same, kUsage);
    if (several) return CheckSeveral(options, files, baseline ? &*baseline : nullptr);
    const std::string& file = files.front().path;

    rk::CheckRun run;
    run.m_strDatei = file;
    run.m_strHvNr = options.hv;
    run.m_strQuartal = rk::QuartalRunForm(options.quarter);
    run.m_strFach = options.fach;
    run.m_strVNr = options.vnr;
    run.m_strArztname = options.name;
    run.m_strOrt = options.ort;

    rk::cli::OutStream out(STDOUT_FILENO);
    SetUpOutput(out, options.format);
    const auto writer = rk::cli::MakeWriter(options.format, out, RK_VERSION, {false, baseline.has_value()});
    rk::MessageStore store;  // every line again, for the reports
    rk::cli::WriterLog log(*writer, options.selection, options.reportsDir.empty() ? nullptr : &store);
    run.SetMessageLog(&log);
    // Many findings: their lines are made beside the check, when it may run on a second core.
    run.SetLineThread(Cores() > 1);
    std::optional<rk::cli::BaselineMatcher> matcher;
    if (baseline) matcher.emplace(*baseline, baseline->FileFor(file));

    log.BeginFile(file, matcher ? &*matcher : nullptr);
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
    if (std::string failure;
        !options.reportsDir.empty() && !rk::cli::WriteReports({run, store, true, nullptr}, options.reportsDir, failure))
        return Fail(failure.empty() ? "Fehler beim Schreiben der Berichte" : failure, kOutputFailed);
#endif

    return rk::cli::FileExitStatus(outcome.result, matcher ? &log.GetCompared() : nullptr, options.failOnNew);
}
