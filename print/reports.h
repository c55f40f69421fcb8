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

/// The message lines of a run as the reports read them, in order, from any store that has
/// Count() and Line(index) (a MessageStore in memory, the window's store that reads its texts
/// back from a file). A line is valid until the next one is read.
class MessageLines {
public:
    template <typename Store>
    MessageLines(const Store& store)  // NOLINT(google-explicit-constructor): any store will do
        : m_store(&store),
          m_count([](const void* s) { return static_cast<const Store*>(s)->Count(); }),
          m_line([](const void* s, std::size_t i) { return std::string_view(static_cast<const Store*>(s)->Line(i)); }) {
    }

    std::size_t Count() const { return m_count(m_store); }
    std::string_view Line(std::size_t index) const { return m_line(m_store, index); }

private:
    const void* m_store;
    std::size_t (*m_count)(const void*);
    std::string_view (*m_line)(const void*, std::size_t);
};

/// The names of the three reports: print jobs, and PDF files with ".pdf".
inline constexpr std::string_view kDocFehler = "Disk.Abr.-Fehler";
inline constexpr std::string_view kDocKontrollliste = "Disk.Abr.-Kontrollliste";
inline constexpr std::string_view kDocPositionen = "Disk.Abr.-Pos.Aufstellung";

/// What the reports read after a run. Nothing of it is changed by printing.
struct ReportData {
    const CheckRun& run;
    MessageLines messages;        // the message lines of the run, in order
    bool bKommandozeile = false;  // started with command-line arguments (doctor block form)
    QWidget* parent = nullptr;    // window for dialogs; null without a window
};

/// Told how far a long report has come; the window shows it with a way to cancel.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;
    /// `done` of `total` steps; false when the user cancelled the report.
    virtual bool Step(std::size_t done, std::size_t total) = 0;
};

/// Where the reports go and how the user is asked about it. The window, rkcheck and the tests
/// each hand PrintReports their own.
class PrintEnvironment {
public:
    virtual ~PrintEnvironment() = default;
    /// True when the print system has a default printer.
    virtual bool HasDefaultPrinter() = 0;
    /// The default printer; null when there is none.
    virtual std::unique_ptr<PrintDevice> OpenDefaultPrinter() = 0;
    /// A PDF file in place of a printer.
    virtual std::unique_ptr<PrintDevice> OpenPdfFile(const std::string& path) = 0;
    /// Asked once per print action of the window when there is no printer: the folder to save
    /// the action's reports in as PDF files; empty when the user declines.
    virtual std::string AskPdfFolder(QWidget* parent) = 0;
    /// The progress display of one report; null when nothing is shown.
    virtual std::unique_ptr<ReportProgress> ShowProgress(std::string_view /*docName*/, QWidget* /*parent*/) {
        return nullptr;
    }
};

/// Opens the device a report prints on; null when there is no printer.
using DeviceOpener = std::function<std::unique_ptr<PrintDevice>()>;

enum class ReportOutcome {
    Printed,
    NothingToPrint,  // the error protocol of an empty message list
    NoPrinter,
    Cancelled,  // by the user: in the print dialog or while the report was written
    Failed,     // the job could not be started, or was aborted
};

/// The error protocol ("Disk.Abr.-Fehler", landscape): every message line under a page head.
/// A cancel through `progress` aborts the job.
ReportOutcome PrintErrorProtocol(const ReportData& data, const DeviceOpener& open, bool printDialog,
                                 ReportProgress* progress = nullptr);
/// Prints the page head of the error protocol; returns the first body line.
int PrintErrorHeader(CWinprint& printer, int page, const CheckRun& run);

/// The control list ("Disk.Abr.-Kontrollliste", portrait, one page).
ReportOutcome PrintControlList(const ReportData& data, const DeviceOpener& open);

/// The position statement ("Disk.Abr.-Pos.Aufstellung", portrait).
ReportOutcome PrintPositionStatement(const ReportData& data, const DeviceOpener& open, bool printDialog,
                                     ReportProgress* progress = nullptr);
/// Prints the page head of the position statement; returns the first body line.
int PrintPositionHeader(CWinprint& printer, int page, const CheckRun& run);

/// Offers the reports after a run or on "Drucken" and prints the accepted ones through `env`; in
/// automatic mode prints them without asking. Prints nothing after a file that could not be
/// opened. Without a printer the window asks once whether to save this action's reports as PDF
/// files into one folder. False when a report that was to be printed could not be (no printer,
/// declined, or the job failed); a report cancelled by the user is no failure.
bool PrintReports(const ReportData& data, bool automatic, PrintEnvironment& env);

}  // namespace rk
