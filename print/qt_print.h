#pragma once
// Printing with Qt: a print device over a QPrinter (the CUPS default printer or a PDF file),
// and the environment the window prints in.

#include "print/print_device.h"
#include "print/reports.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QString>

class QIODevice;
class QPdfWriter;

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace rk {

class AtomicFile;

class QtPrintDevice : public PrintDevice {
public:
    /// The default printer of the print system; null when there is none.
    static std::unique_ptr<QtPrintDevice> ForDefaultPrinter();
    /// A PDF file (A4).
    static std::unique_ptr<QtPrintDevice> ForPdfFile(const QString& path);
    /// PDF files (A4) in `dir`, each named after its document: "<name>.pdf".
    static std::unique_ptr<QtPrintDevice> ForPdfDirectory(const QString& dir);

    /// The print dialog of ShowPrintDialog (true: print); Qt's own unless replaced.
    using PrintDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;
    void SetPrintDialog(PrintDialog dialog) { m_printDialog = std::move(dialog); }

    ~QtPrintDevice() override;

    short Orientation() const override;
    bool SetOrientation(short orientation) override;
    bool ShowPrintDialog(QWidget* parent) override;
    int HorzRes() const override;
    int VertRes() const override;
    int LogPixelsY() const override;
    std::string CurrentFaceName() const override;
    bool CreateFont(FontSlot slot, const FontSpec& font) override;
    bool SelectFont(FontSlot slot) override;
    TextMetrics GetTextMetrics() const override;
    bool TextOut(const TextPlacement& placement) override;
    int StartDoc(std::string_view name) override;
    int EndDoc() override;
    int AbortDoc() override;
    int StartPage() override;
    int EndPage() override;

    QPrinter& Printer() { return m_printer; }

private:
    QtPrintDevice();
    // A PDF file is painted through a writer of our own, so that it replaces an older file of
    // its name only when it is whole (see EndDoc).
    bool BeginPdfFile(const QString& path);
    void DropPdfFile();

    QPrinter m_printer;
    std::unique_ptr<AtomicFile> m_file;
    std::unique_ptr<QIODevice> m_output;
    std::unique_ptr<QPdfWriter> m_pdf;
    QPainter m_painter;
    QString m_pdfDirectory;  // not empty: the file is named after the document
    PrintDialog m_printDialog;
    std::array<std::optional<QFont>, 4> m_fonts;
    QFont m_current;
    int m_pages = 0;
};

/// The window's environment: the CUPS default printer, PDF files, and the questions and the
/// progress display of the window.
class QtPrintEnvironment : public PrintEnvironment {
public:
    bool HasDefaultPrinter() override;
    std::unique_ptr<PrintDevice> OpenDefaultPrinter() override;
    std::unique_ptr<PrintDevice> OpenPdfFile(const std::string& path) override;
    /// Names the folder of the last time and offers it, or another one; the choice is kept in
    /// the user's settings for the next time.
    std::string AskPdfFolder(QWidget* parent) override;
    /// A progress dialog with "Abbrechen" that appears when the report takes longer than a second.
    std::unique_ptr<ReportProgress> ShowProgress(std::string_view docName, QWidget* parent) override;
};

/// PrintReports on the printers of the system, with the window's questions (QtPrintEnvironment).
void PrintReports(const ReportData& data, bool automatic);

/// Writes the reports that the automatic mode prints as PDF files into `dir` (created when
/// missing): "Disk.Abr.-Fehler.pdf" when the run found errors or warnings,
/// "Disk.Abr.-Kontrollliste.pdf" and "Disk.Abr.-Pos.Aufstellung.pdf". A report of an earlier
/// run that this run does not write is removed, so that the folder never shows more than this
/// run found. Needs a QGuiApplication; makes one on the offscreen platform when there is none.
/// False when a report failed.
bool WriteReportsAsPdf(const ReportData& data, const std::string& dir);

}  // namespace rk
