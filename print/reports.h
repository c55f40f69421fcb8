#pragma once
// The printed reports of a run: error protocol, control list, position statement, and the
// questions that offer them after a run or on "Drucken".

#include "check/check_run.h"
#include "check/message_log.h"
#include "print/print_device.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace rk {

class CWinprint;

/// The names of the three reports: print jobs, and PDF files with ".pdf".
inline constexpr std::string_view kDocFehler = "Disk.Abr.-Fehler";
inline constexpr std::string_view kDocKontrollliste = "Disk.Abr.-Kontrollliste";
inline constexpr std::string_view kDocPositionen = "Disk.Abr.-Pos.Aufstellung";

/// What the reports read after a run. Nothing of it is changed by printing.
struct ReportData {
    const CheckRun& run;
    const MessageStore& messages;  // the message lines of the run, in order
    bool bKommandozeile = false;   // started with command-line arguments (doctor block form)
    QWidget* parent = nullptr;     // window for dialogs; null without a window
};

/// Offers the reports and prints the accepted ones on the default printer; in automatic mode
/// prints them without asking. Prints nothing after a file that could not be opened. Without a
/// printer, the window offers to save each report as a PDF file instead. (Qt builds only.)
void PrintReports(const ReportData& data, bool automatic);

// ---- The parts of PrintReports, free of Qt, for the tests and for other outputs.

/// Where the reports go and how the user is asked about it.
class PrintEnvironment {
public:
    virtual ~PrintEnvironment() = default;
    /// The default printer; null when there is none.
    virtual std::unique_ptr<PrintDevice> OpenDefaultPrinter() = 0;
    /// A PDF file in place of a printer; null when none can be written.
    virtual std::unique_ptr<PrintDevice> OpenPdfFile(const std::string& path) = 0;
    /// Asks where to save a report as a PDF file (`title` of the question, proposed file name);
    /// empty when the user declines or there is no window to ask in.
    virtual std::string AskPdfPath(std::string_view title, std::string_view fileName, QWidget* parent) = 0;
};

/// Opens the device a report prints on; null when there is no printer.
using DeviceOpener = std::function<std::unique_ptr<PrintDevice>()>;

enum class ReportOutcome {
    Printed,
    NothingToPrint,  // the error protocol of an empty message list
    NoPrinter,
    Cancelled,  // in the print dialog
    Failed,     // the job could not be started, or was aborted
};

/// The error protocol ("Disk.Abr.-Fehler", landscape): every message line under a page head.
ReportOutcome PrintErrorProtocol(const ReportData& data, const DeviceOpener& open, bool printDialog);
/// Prints the page head of the error protocol; returns the first body line.
int PrintErrorHeader(CWinprint& printer, int page, const CheckRun& run);

/// The control list ("Disk.Abr.-Kontrollliste", portrait, one page).
ReportOutcome PrintControlList(const ReportData& data, const DeviceOpener& open);

/// The position statement ("Disk.Abr.-Pos.Aufstellung", portrait).
ReportOutcome PrintPositionStatement(const ReportData& data, const DeviceOpener& open, bool printDialog);
/// Prints the page head of the position statement; returns the first body line.
int PrintPositionHeader(CWinprint& printer, int page, const CheckRun& run);

/// Makes PrintReports(data, automatic) print on `env` instead of the printers of the system
/// (null: back to them); returns the environment it replaces. For tests of the window.
PrintEnvironment* SetPrintEnvironment(PrintEnvironment* env);
PrintEnvironment* GetPrintEnvironment();

class ScopedPrintEnvironment {
public:
    explicit ScopedPrintEnvironment(PrintEnvironment& env) : m_previous(SetPrintEnvironment(&env)) {}
    ~ScopedPrintEnvironment() { SetPrintEnvironment(m_previous); }
    ScopedPrintEnvironment(const ScopedPrintEnvironment&) = delete;
    ScopedPrintEnvironment& operator=(const ScopedPrintEnvironment&) = delete;

private:
    PrintEnvironment* m_previous;
};

/// PrintReports on the given environment. False when a report that was to be printed could not
/// be (no printer, or the job failed); a report cancelled by the user is no failure.
bool PrintReports(const ReportData& data, bool automatic, PrintEnvironment& env);

}  // namespace rk
