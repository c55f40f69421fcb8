/*
 * Reads rkcheck's command line into `Options` with the CLI11 library and reports every wrong call
 * on stderr in German. ParseCommandLine declares the options, lets the library parse, then checks
 * what the library does not: that a file or a manifest is given, that files come with --hv and
 * --quarter, and that the text values of --format, --only, --max-per-code, --jobs and --fail-on
 * are valid. It returns nothing when the check may go on, else the exit status to end with.
 * GermanParseError turns library errors into German, WrongCall prints them with status 64, and
 * Print turns a failed write of help or version into status 74.
 */
#include "cli/command_line.h"

#include "platform/failure_text.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <iostream>

namespace rk::cli {
namespace {

constexpr int kUsage = 64;
constexpr unsigned kMaxJobs = 1024;  // more threads than that only cost memory
constexpr int kWriteFailed = 74;

// The library's messages about a wrong call, in German. Its texts have a fixed form: the name
// of the option comes first.
std::string GermanParseError(const CLI::App& app, const CLI::ParseError& e) {
    const std::string what = e.what();
    // For a missing option the text before " is required" is taken as its name: "X is required"
    // becomes "Angabe fehlt: X".
    if (dynamic_cast<const CLI::RequiredError*>(&e)) {
        const std::size_t at = what.find(" is required");
        if (at != std::string::npos) return "Angabe fehlt: " + what.substr(0, at);
    } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // Surplus arguments are listed from the app's remaining ones, joined by spaces, with the
        // singular or plural heading chosen by their count.
        const std::vector<std::string> extra = app.remaining();
        std::string list;
        for (const std::string& arg : extra) list += (list.empty() ? "" : " ") + arg;
        return (extra.size() > 1 ? "Unerwartete Argumente: " : "Unerwartetes Argument: ") + list;
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // Only a text that begins with '-' and holds a colon is taken as "option: detail"; the
        // part before the first colon names the option.
        const std::size_t colon = what.find(':');
        if (!what.empty() && what[0] == '-' && colon != std::string::npos)
            return "Wert fehlt bei " + what.substr(0, colon);
    }
    // Any other error, or one whose text lacks the expected form, keeps the library's own text
    // behind a German prefix.
    return "Falscher Aufruf: " + what;
}

int WrongCall(std::string_view reason) {
    // Always returns the usage status, so callers can end with `return WrongCall(...)`.
    std::fprintf(stderr, "%.*s\nMehr dazu: rkcheck --help\n", static_cast<int>(reason.size()), reason.data());
    return kUsage;
}

// Prints the help or the version, which must arrive as any output does: into a full device
// they are a failed write.
int Print(const CLI::App& app, const CLI::Error& e) {
    // Cleared so that any errno seen below comes from writing the help or version.
    errno = 0;
    const int status = app.exit(e);
    // A failure already flagged while the library wrote keeps the errno of that moment as its
    // cause.
    const int failedInside = std::ferror(stdout) ? errno : 0;  // the library may flush itself
    errno = 0;
    std::cout.flush();
    // The text may sit in the buffer of std::cout or of stdout, so both are flushed and both error
    // states are checked.
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout;
    if (!failed) return status;
    // The cause, in order: the errno from inside the library, else the one from the flush, else
    // EIO when neither set one.
    const int error = failedInside != 0 ? failedInside : errno != 0 ? errno : EIO;
    const std::string text = std::string(kOutputFailed) + ": " + WriteErrorText(error);
    std::fprintf(stderr, "%s\n", text.c_str());
    return kWriteFailed;
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, char** argv, Options& options) {
    CLI::App app{"rkcheck – prüft Diskettenabrechnungen und gibt ihre Meldungen aus.", "rkcheck"};
    app.footer(
        "* ändert nur die Ausgabe: Zählung und Exit-Status nehmen jede Meldung.\n"
        "\nMehrere Dateien (mehrere DATEI, ein Ordner oder --manifest) werden zugleich geprüft und\n"
        "in ihrer Reihenfolge ausgegeben; eine Zusammenfassung folgt auf stderr. Ordner werden mit\n"
        "allen Unterordnern durchsucht, ihre Dateien nach Pfad geordnet.\n"
        "\nManifest: CSV mit ';' und Kopfzeile, Spalten Datei;HV;Quartal, dazu wahlweise\n"
        "Fach;VNr;Name;Ort; Pfade relativ zum Ordner der Liste.\n"
        "\nFormate:\n"
        "  text   die Meldungszeilen, eine je Zeile\n"
        "  json   ein JSON-Objekt: Ergebnis, Meldungen, Summen, jede Meldung als Wert\n"
        "  sarif  SARIF 2.1.0 für Code-Scanning-Dienste\n"
        "  gcc    DATEI:ZEILE:SPALTE: error|warning: MELDUNG [CODE] für Editoren und CI\n"
        "  csv    Tabelle mit ';' für Tabellenkalkulationen (UTF-8 mit BOM)\n"
        "\nExit-Status: 0 OK, 1 Warnungen, 2 Fehler, 3 Datei nicht lesbar (bei mehreren: eine davon,\n"
        "sonst das Schlimmste aller Dateien), 64 falscher Aufruf, 74 Ausgabe oder Berichte nicht\n"
        "schreibbar, 130/143 durch SIGINT/SIGTERM abgebrochen.\n");
    auto& formatter = *app.get_formatter();
    formatter.label("Usage", "Aufruf");
    formatter.label("OPTIONS", "OPTIONEN");
    formatter.label("Positionals", "Argumente");
    formatter.label("REQUIRED", "PFLICHT");
    formatter.label("TEXT", "TEXT");
    formatter.column_width(30);
    app.option_defaults()->group("Optionen");
    app.set_help_flag("-h,--help", "zeigt diese Hilfe und endet");

    // These are read as text and checked below, each with a message of its own.
    std::string format = "text", only, maxPerCode, jobs, failOn;
    app.add_option("--hv", options.hv, "Hauptverbandsnummer des Arztes (nur Ziffern; Pflicht für DATEI)")
        ->type_name("HVNR");
    app.add_option("--quarter", options.quarter, "Abrechnungsquartal JJJJQQ (QQ 01 bis 04; Pflicht für DATEI)")
        ->type_name("JJJJQQ");
    app.add_option("--fach", options.fach, "Fach (RAD ändert die Diagnoseregel)")->type_name("FACH");
    app.add_option("--vnr", options.vnr, "V-Nummer des Arztes")->type_name("VNR");
    app.add_option("--name", options.name, "Name des Arztes (Listenname)")->type_name("NAME");
    app.add_option("--ort", options.ort, "Ort")->type_name("ORT");
    app.add_option("--format", format, "Ausgabeformat (Vorgabe: text, siehe unten)")
        ->type_name("text|json|sarif|gcc|csv");
    app.add_option("--only", only, "nur die Fehler oder nur die Warnungen ausgeben*")->type_name("errors|warnings");
    app.add_option("--max-per-code", maxPerCode, "höchstens N Meldungen je Code ausgeben*")->type_name("N");
    const CLI::Option* reports = nullptr;  // only in builds with reports
#ifdef RKCHECK_WITH_REPORTS
    reports =
        app.add_option("--reports", options.reportsDir, "schreibt die Berichte als PDF-Dateien in dieses Verzeichnis")
            ->type_name("VERZ");
#endif
    app.add_option("--manifest", options.manifest, "Liste der Dateien mit HV-Nummer und Quartal je Datei (siehe unten)")
        ->type_name("LISTE.csv");
    app.add_option("--jobs", jobs, "so viele Dateien zugleich prüfen (Vorgabe: Zahl der Prozessorkerne)")
        ->type_name("N");
    app.add_option("--baseline", options.baseline,
                   "vergleicht mit einer früheren Ausgabe von --format json: neu, unverändert, behoben")
        ->type_name("ALT.json");
    app.add_option("--fail-on", failOn, "Exit-Status aus allen Meldungen (Vorgabe) oder nur den neuen")
        ->type_name("any|new");
    app.add_option("DATEI", options.paths, "Abrechnungsdateien oder Ordner")->type_name("");
    app.set_version_flag("--version", std::string("rkcheck ") + RK_VERSION, "zeigt die Version und endet");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return Print(app, e);
    } catch (const CLI::CallForVersion& e) {
        return Print(app, e);
    } catch (const CLI::ParseError& e) {
        return WrongCall(GermanParseError(app, e));
    }

    // A manifest alone needs neither --hv nor --quarter; only file arguments do. `count` asks
    // whether the option appeared at all, so an empty value still passes here.
    if (options.paths.empty() && options.manifest.empty()) return WrongCall("Angabe fehlt: DATEI");
    if (!options.paths.empty() && app.count("--hv") == 0) return WrongCall("Angabe fehlt: --hv");
    if (!options.paths.empty() && app.count("--quarter") == 0) return WrongCall("Angabe fehlt: --quarter");
    // Stays false in builds without reports, where `reports` is never set.
    options.reportsGiven = reports != nullptr && reports->count() > 0;
    const auto chosen = ParseFormat(format);
    if (!chosen)
        return WrongCall("Unbekanntes Ausgabeformat: " + format + " (möglich: " + std::string(kFormatNames) + ")");
    options.format = *chosen;
    // An empty --only selects every finding; any value other than errors or warnings is a wrong
    // call.
    if (only == "errors")
        options.selection.errorsOnly = true;
    else if (only == "warnings")
        options.selection.warningsOnly = true;
    else if (!only.empty())
        return WrongCall("--only erwartet errors oder warnings, nicht: " + only);
    if (!maxPerCode.empty()) {
        std::uint64_t n = 0;
        // The whole text must be a number: from_chars stops at "12a" before the 'a', so `end`
        // falls short, and it rejects a sign or a value too large for 64 bits. 0 is accepted here.
        const auto [end, ec] = std::from_chars(maxPerCode.data(), maxPerCode.data() + maxPerCode.size(), n);
        if (ec != std::errc() || end != maxPerCode.data() + maxPerCode.size())
            return WrongCall("--max-per-code erwartet eine Zahl ab 0, nicht: " + maxPerCode);
        options.selection.maxPerCode = n;
    }
    if (!jobs.empty()) {
        unsigned n = 0;
        const auto [end, ec] = std::from_chars(jobs.data(), jobs.data() + jobs.size(), n);
        // Beyond the parse, the count must lie in 1..kMaxJobs: "0" and "2000" are both rejected
        // with the same message.
        if (ec != std::errc() || end != jobs.data() + jobs.size() || n < 1 || n > kMaxJobs)
            return WrongCall("--jobs erwartet eine Zahl von 1 bis " + std::to_string(kMaxJobs) + ", nicht: " + jobs);
        options.jobs = n;
    }
    // Both "any" and an empty value leave failOnNew false, so all findings count.
    if (failOn == "new")
        options.failOnNew = true;
    else if (!failOn.empty() && failOn != "any")
        return WrongCall("--fail-on erwartet any oder new, nicht: " + failOn);
    // No status means the call is right and the check may begin.
    return std::nullopt;
}

}  // namespace rk::cli
