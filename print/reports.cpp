// The three reports and the questions that offer them. Texts are placed on the printer's grid
// of lines and character columns; every text is UTF-8.

#include "print/reports.h"

#include "check/format.h"
#include "platform/message_box.h"
#include "platform/utf8.h"
#include "print/winprint.h"

#include <algorithm>
#include <string>
#include <utility>

namespace rk {
namespace {

constexpr int kFirstBodyLine = 8;

std::string Number4(int n) { return Format("%4d", {n}); }

// "Quartal: JJJJ-0Q HV: ... V-Nr Name": the quarter digit is printed after a 0 whatever the
// fifth character of the stored quarter holds.
std::string QuarterLine(const CheckRun& run) {
    return Format("Quartal: %s-%s HV: %s %s %s",
                  {U8(Utf8Mid(run.m_strQuartal, 0, 4)), U8("0" + Utf8Mid(run.m_strQuartal, 5, 1)), U8(run.m_strHvNr),
                   U8(run.m_strVNr), U8(run.m_strArztname)});
}

// The page head both lists share, up to the line of column titles.
void PrintListHead(CWinprint& printer, int page, const CheckRun& run, std::string_view title,
                   std::string_view underline) {
    printer.PrintLeft("Ärztekammer", 0, 0);
    printer.PrintRight("Diskettenabrechnung", 0, 0);
    printer.PrintLeft("für Quellmark", 1, 0);
    printer.SelectBoldFont();
    printer.PrintCentered(title, 1, 0);
    printer.SelectNormalFont();
    printer.PrintRight(Format("Seite %d", {page}), 1, 0);
    printer.PrintCentered(underline, 2, 0);
    printer.PrintLeft(QuarterLine(run), 4, 0);
}

// Splits the message proper into the pieces the protocol prints under each other.
std::vector<std::string> WrapPieces(std::u32string_view proper, int width) {
    std::u32string area;
    const int k = CWinprint::WrapText(proper, area, width, U'\0');
    std::vector<std::string> pieces;
    if (k == 0) {
        // Nothing to wrap (or no room to wrap it in): the text still takes its one line, so
        // that the next message does not print over this one.
        pieces.push_back(U32ToUtf8(proper));
        return pieces;
    }
    std::size_t start = 0;
    for (int j = 0; j < k; ++j) {
        std::size_t end = area.find(U'\0', start);
        if (end == std::u32string::npos) end = area.size();
        pieces.push_back(U32ToUtf8(std::u32string_view(area).substr(start, end - start)));
        start = end + 1;
    }
    return pieces;
}

// Ends the open page (page 0: none is open yet), starts the next one and prints its head;
// `line` becomes the first body line the head returns. False when a page call failed.
template <typename Header>
bool NextPage(CWinprint& printer, int& page, int& line, Header header) {
    if (page > 0 && !printer.EndPrintPage(page)) return false;
    ++page;
    if (!printer.StartPrintPage(page)) return false;
    line = header(page);
    return true;
}

// The closing line of a list, one empty line below the last body line; when the body ran past
// the page it stands on the first body line of a page of its own. False when a page call failed.
template <typename Header, typename Closing>
bool PrintClosingLine(CWinprint& printer, int& page, int line, Header header, Closing closing) {
    if (line > printer.m_nLines) {
        if (!NextPage(printer, page, line, header)) return false;
        --line;
    }
    closing(line + 1);
    return printer.EndPrintPage(page);
}

// How a list ended before its closing line.
enum class Stop { None, PageFailed, Cancelled };

// Ends a list after its closing line: the document on success, else the job is aborted, with
// the report's message when a page failed (a user who cancelled knows). A document that cannot
// be ended (a PDF file that could not be written whole) is no printed report.
ReportOutcome FinishList(CWinprint& printer, Stop stop, std::string_view abortMessage) {
    if (stop == Stop::None) return printer.EndPrintDoc() ? ReportOutcome::Printed : ReportOutcome::Failed;
    printer.AbortPrintDoc();
    if (stop == Stop::Cancelled) return ReportOutcome::Cancelled;
    ShowMessageBox(abortMessage);
    return ReportOutcome::Failed;
}

// Asks the progress display after every so many steps, so that a long list stays cheap.
constexpr std::size_t kProgressEvery = 64;

bool GoOn(ReportProgress* progress, std::size_t done, std::size_t total) {
    return !progress || done % kProgressEvery != 0 || progress->Step(done, total);
}

// A message line as the protocol prints it: the record counter, the voucher number (five
// characters) and the message proper, each after one blank. The counter has five digits, more
// from record 100000 on, so the line is split at the blank after it.
struct LineParts {
    std::u32string_view counter;
    std::u32string_view voucher;
    std::u32string_view proper;
};

LineParts SplitMessageLine(std::u32string_view line) {
    std::size_t n = line.find(U' ');
    if (n == std::u32string_view::npos || n < 5) n = 5;
    const auto part = [line](std::size_t from, std::size_t length) {
        return from < line.size() ? line.substr(from, length) : std::u32string_view();
    };
    return {line.substr(0, std::min(n, line.size())), part(n + 1, 5), part(n + 7, std::u32string_view::npos)};
}

}  // namespace

int PrintErrorHeader(CWinprint& printer, int page, const CheckRun& run) {
    PrintListHead(printer, page, run, "Fehlerhinweise", "==============");
    printer.PrintLeft("Satz", 6, 0);
    printer.PrintLeft("Schein", 6, 6);
    printer.PrintLeft("Hinweis", 6, 13);
    return kFirstBodyLine;
}

ReportOutcome PrintErrorProtocol(const ReportData& data, const DeviceOpener& open, bool printDialog,
                                 ReportProgress* progress) {
    CWinprint printer(open(), kOrientLandscape, "", 10, 3, 5, 3, 3);
    const std::size_t count = data.messages.Count();
    if (count == 0) return ReportOutcome::NothingToPrint;
    if (!printer.IsPrinterReady()) return ReportOutcome::NoPrinter;
    if (printDialog && !printer.DoModal(data.parent)) return ReportOutcome::Cancelled;
    if (!printer.StartPrintDoc(kDocFehler)) return ReportOutcome::Failed;

    const auto header = [&](int p) { return PrintErrorHeader(printer, p, data.run); };
    int line = printer.m_nLines + 1;  // the first message opens page 1
    int page = 0;
    Stop stop = Stop::None;
    for (std::size_t i = 0; i < count; ++i) {
        if (!GoOn(progress, i, count)) {
            stop = Stop::Cancelled;
            break;
        }
        const std::u32string text = Utf8ToU32(data.messages.Line(i));
        const LineParts parts = SplitMessageLine(text);
        // Five-digit counters print at the columns of the page head; a longer one pushes the
        // voucher number right, and the text when the voucher would reach it.
        const int voucherColumn = std::max(6, static_cast<int>(parts.counter.size()) + 1);
        const int textColumn = std::max(13, voucherColumn + 6);
        const std::vector<std::string> pieces = WrapPieces(parts.proper, printer.m_nColumns - textColumn);
        const int k = static_cast<int>(pieces.size());

        // A message is never split across pages.
        if (line + k > printer.m_nLines && !NextPage(printer, page, line, header)) {
            stop = Stop::PageFailed;
            break;
        }
        printer.PrintLeft(U32ToUtf8(parts.counter), line, 0);
        printer.PrintLeft(U32ToUtf8(parts.voucher), line, voucherColumn);
        for (int j = 0; j < k; ++j) {
            printer.PrintLeft(pieces[static_cast<std::size_t>(j)], line, j == 0 ? textColumn : textColumn + 4);
            ++line;
        }
    }

    // The closing line stays on the page of the last message unless that message ran past it.
    if (stop == Stop::None && !PrintClosingLine(printer, page, line, header, [&](int closing) {
            printer.PrintLeft("*****", closing, 0);
            printer.PrintLeft("Ende", closing, 6);
        }))
        stop = Stop::PageFailed;
    return FinishList(printer, stop, "Druck Fehlerhinweise wird abgebrochen!");
}

ReportOutcome PrintControlList(const ReportData& data, const DeviceOpener& open) {
    CWinprint printer(open(), kOrientPortrait, "", 10, 4, 5, 3, 3);
    if (!printer.IsPrinterReady()) return ReportOutcome::NoPrinter;
    if (!printer.StartPrintDoc(kDocKontrollliste)) return ReportOutcome::Failed;

    const CheckRun& run = data.run;
    if (printer.StartPrintPage(1)) {
        printer.PrintLeft("Ärztekammer", 0, 0);
        printer.PrintRight("Diskettenabrechnung", 0, 0);
        printer.PrintLeft("für Quellmark", 1, 0);
        printer.SelectBoldFont();
        printer.PrintCentered("Kontrolliste Diskette", 1, 0);
        printer.SelectNormalFont();
        printer.PrintCentered("=====================", 2, 0);
        printer.PrintLeft(Format("Hauptverbandsnummer: %s", {U8(run.m_strHvNr)}), 5, 0);
        printer.PrintLeft(Format("Abrechnungs-Quartal: %s-%s",
                                 {U8(Utf8Mid(run.m_strQuartal, 2, 2)), U8("0" + Utf8Mid(run.m_strQuartal, 5, 1))}),
                          7, 0);

        int doctorBlockEnd = 0;  // last line of the doctor block
        if (!data.bKommandozeile) {
            // Entered name against name and place of the doctor record.
            printer.PrintLeft("lt. Diskette:", 12, 51);
            printer.PrintLeft(run.m_strArztname, 14, 0);
            printer.PrintLeft(Format("Dr. %s", {U8(run.m_strDiskArztname)}), 14, 51);
            printer.PrintLeft(run.m_strDiskOrt, 15, 51);
            doctorBlockEnd = 15;
        } else {
            printer.PrintLeft(run.m_strVNr, 12, 0);
            printer.PrintLeft(Format("Dr. %s", {U8(run.m_strArztname)}), 14, 0);
            printer.PrintLeft(run.m_strOrt, 15, 0);
            printer.PrintLeft(run.m_strFach, 17, 0);
            doctorBlockEnd = 17;
        }

        printer.PrintLeft("Fallzahlen QGKK - Mitglieder", doctorBlockEnd + 6, 0);
        printer.PrintLeft(Number4(run.m_nFaelleMitglieder), doctorBlockEnd + 6, 43);
        printer.PrintLeft("sonstige", doctorBlockEnd + 8, 0);
        const struct {
            std::string_view label;
            int count;
        } others[] = {
            {"- SVB SV der Bauern", run.m_nFaelleBauern},
            {"- GKK andere Bundesl.", run.m_nFaelleGkkAndere},
            {"- andere Fremdkassen", run.m_nFaelleFremdkassen},
            {"- deutsch Grenzgänger", run.m_nFaelleGrenzgaenger},
            {"- EWR-Urlauber", run.m_nFaelleEwr},
            {"- Fürsorge", run.m_nFaelleFuersorge},
            {"- Zuget. Kriegsbeschäd.", run.m_nFaelleKriegsbeschaedigte},
            {"- VA österr.Eisenb.(KL.W.)", run.m_nFaelleEisenbahn},
        };
        int line = doctorBlockEnd + 8;
        for (const auto& o : others) {
            printer.PrintLeft(o.label, line, 16);
            printer.PrintLeft(Number4(o.count), line, 43);
            ++line;
        }

        printer.PrintLeft("Disketten-Inhalt lt. Satzart 99:", doctorBlockEnd + 19, 0);
        printer.PrintLeft("Abw.Diskette:", doctorBlockEnd + 19, 51);
        const struct {
            std::string_view label;
            int column;
            int soll;
            int gelesen;
        } records[] = {
            {"Anzahl Behandlungsscheine", 0, run.m_nSoll01, run.m_nAnzahl01},
            {"Angehörigensätze", 7, run.m_nSoll02, run.m_nAnzahl02},
            {"Leistungssätze", 7, run.m_nSoll03, run.m_nAnzahl03},
            {"Adresssätze", 7, run.m_nSoll06, run.m_nAnzahl06},
        };
        line = doctorBlockEnd + 21;
        for (const auto& r : records) {
            printer.PrintLeft(r.label, line, r.column);
            printer.PrintLeft(Number4(r.soll), line, 43);
            printer.PrintLeft(Number4(r.soll - r.gelesen), line, 60);
            ++line;
        }
        printer.EndPrintPage(1);
    }
    // The list never aborts its job: a page that failed still ends the document.
    return printer.EndPrintDoc() ? ReportOutcome::Printed : ReportOutcome::Failed;
}

int PrintPositionHeader(CWinprint& printer, int page, const CheckRun& run) {
    PrintListHead(printer, page, run, "Positionsaufstellung", "=====================");
    printer.PrintLeft("Position", 6, 0);
    printer.PrintLeft("Anzahl", 6, 17);
    return kFirstBodyLine;
}

ReportOutcome PrintPositionStatement(const ReportData& data, const DeviceOpener& open, bool printDialog,
                                     ReportProgress* progress) {
    CWinprint printer(open(), kOrientPortrait, "", 10, 4, 5, 3, 3);
    if (!printer.IsPrinterReady()) return ReportOutcome::NoPrinter;
    if (printDialog && !printer.DoModal(data.parent)) return ReportOutcome::Cancelled;
    if (!printer.StartPrintDoc(kDocPositionen)) return ReportOutcome::Failed;

    const auto header = [&](int p) { return PrintPositionHeader(printer, p, data.run); };
    const auto& entries = data.run.m_listPositions.Entries();
    int line = printer.m_nLines + 1;
    int page = 0;
    int sum = 0;
    Stop stop = Stop::None;
    std::size_t done = 0;
    for (const PositionEntry& entry : entries) {
        if (!GoOn(progress, done++, entries.size())) {
            stop = Stop::Cancelled;
            break;
        }
        if (line > printer.m_nLines && !NextPage(printer, page, line, header)) {
            stop = Stop::PageFailed;
            break;
        }
        printer.PrintLeft(Number4(entry.m_nPosition), line, 4);
        printer.PrintLeft(Number4(entry.m_nAnzahl), line, 19);
        ++line;
        sum = AddWrapping(sum, entry.m_nAnzahl);  // like the counts themselves, never overflows
    }

    // An empty tally opens its only page here, so "Summe" stands on the first body line.
    if (stop == Stop::None && !PrintClosingLine(printer, page, line, header, [&](int closing) {
            printer.PrintLeft("Summe", closing, 3);
            printer.PrintLeft(Number4(sum), closing, 19);
        }))
        stop = Stop::PageFailed;
    return FinishList(printer, stop, "Druck Positionsaufstellung wird abgebrochen!");
}

bool PrintReports(const ReportData& data, bool automatic, PrintEnvironment& env) {
    const RunResult result = data.run.Outcome().result;
    if (result == RunResult::NotRead) return true;

    // Where this action's reports go. Without a printer the window asks once, not per report;
    // the automatic mode has nobody to ask and lets each report say that there is no printer.
    enum class Target { Undecided, Printer, Folder, Declined };
    Target target = automatic ? Target::Printer : Target::Undecided;
    std::string folder;
    bool ok = true;
    auto deliver = [&](auto&& report, std::string_view docName) {
        if (target == Target::Undecided) {
            if (env.HasDefaultPrinter()) {
                target = Target::Printer;
            } else {
                folder = env.AskPdfFolder(data.parent);
                target = folder.empty() ? Target::Declined : Target::Folder;
            }
        }
        const std::unique_ptr<ReportProgress> progress = automatic ? nullptr : env.ShowProgress(docName, data.parent);
        ReportOutcome outcome = ReportOutcome::NoPrinter;
        if (target == Target::Printer) {
            outcome = report([&env] { return env.OpenDefaultPrinter(); }, !automatic, progress.get());
        } else if (target == Target::Folder) {
            const std::string path = folder + "/" + std::string(docName) + ".pdf";
            outcome = report([&env, &path] { return env.OpenPdfFile(path); }, false, progress.get());
        }
        if (outcome == ReportOutcome::NoPrinter || outcome == ReportOutcome::Failed) ok = false;
    };
    auto errorProtocol = [&](const DeviceOpener& open, bool dialog, ReportProgress* progress) {
        return PrintErrorProtocol(data, open, dialog, progress);
    };
    auto controlList = [&](const DeviceOpener& open, bool, ReportProgress*) { return PrintControlList(data, open); };
    auto positions = [&](const DeviceOpener& open, bool dialog, ReportProgress* progress) {
        return PrintPositionStatement(data, open, dialog, progress);
    };

    if (result == RunResult::Errors || result == RunResult::Warnings) {
        if (automatic ||
            ShowMessageBox("Fehler/Warnungen entdeckt: Protokoll drucken?", MsgButtons::OkCancel) == MsgAnswer::Ok)
            deliver(errorProtocol, kDocFehler);
    }
    if (automatic ||
        ShowMessageBox("Kontrollliste und Positionsaufstellung drucken?", MsgButtons::OkCancel) == MsgAnswer::Ok) {
        deliver(controlList, kDocKontrollliste);
        deliver(positions, kDocPositionen);
    }
    // The tally stays as the run left it, so that "Drucken" prints the same statement again;
    // the next run empties it when it starts.
    return ok;
}

}  // namespace rk
