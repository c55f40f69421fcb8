#include "print/qt_print.h"

#include "check/format.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "print/qt_string.h"
#include "print/user_settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <utility>
#include <vector>

#include <unistd.h>

namespace rk {
namespace {

const QString kPdfFolderKey = QStringLiteral("Drucken/PdfOrdner");

// The face the grid is made for when a report names none: the system's fixed-pitch font.
QFont FixedFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// What the PDF writer writes goes to the file that will replace the report. The writer does not
// look at the results of its writes: the file keeps the first failure, and the document's end
// reports it.
class FileOutput : public QIODevice {
public:
    explicit FileOutput(AtomicFile& file) : m_file(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return m_file.Write(std::string_view(data, static_cast<std::size_t>(size))) ? size : -1;
    }

private:
    AtomicFile& m_file;
};

std::string FileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

void ShowWriteError(const std::string& path, int error) {
    ShowMessageBox(Format("Datei %s kann nicht geschrieben werden: %s", {U8(path), U8(WriteErrorText(error))}));
}

}  // namespace

QtPrintDevice::QtPrintDevice() : m_printer(QPrinter::HighResolution), m_current(FixedFont()) {}

QtPrintDevice::~QtPrintDevice() {
    if (m_painter.isActive()) m_painter.end();
    DropPdfFile();
}

bool QtPrintDevice::BeginPdfFile(const QString& path) {
    m_file = std::make_unique<AtomicFile>(FileName(path), SymlinkPolicy::Replace);
    if (!m_file->Open()) {
        ShowWriteError(FileName(path), m_file->Error());
        DropPdfFile();
        return false;
    }
    m_output = std::make_unique<FileOutput>(*m_file);
    m_pdf = std::make_unique<QPdfWriter>(m_output.get());
    // The page and resolution the printer object was set up with (and the print dialog chose).
    m_pdf->setResolution(m_printer.resolution());
    m_pdf->setPageLayout(m_printer.pageLayout());
    m_pdf->setTitle(m_printer.docName());
    m_pdf->setCreator(m_printer.creator());
    if (!m_painter.begin(m_pdf.get())) {
        DropPdfFile();
        return false;
    }
    return true;
}

void QtPrintDevice::DropPdfFile() {
    m_pdf.reset();
    m_output.reset();
    m_file.reset();  // removes the temporary file of a document that was not finished
}

std::unique_ptr<QtPrintDevice> QtPrintDevice::ForDefaultPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return nullptr;
    std::unique_ptr<QtPrintDevice> device(new QtPrintDevice());
    device->m_printer.setPrinterName(info.printerName());
    return device;
}

std::unique_ptr<QtPrintDevice> QtPrintDevice::ForPdfFile(const QString& path) {
    std::unique_ptr<QtPrintDevice> device(new QtPrintDevice());
    device->m_printer.setOutputFormat(QPrinter::PdfFormat);
    device->m_printer.setPageSize(QPageSize(QPageSize::A4));
    device->m_printer.setOutputFileName(path);
    return device;
}

std::unique_ptr<QtPrintDevice> QtPrintDevice::ForPdfDirectory(const QString& dir) {
    std::unique_ptr<QtPrintDevice> device = ForPdfFile(QString());
    device->m_pdfDirectory = dir;
    return device;
}

short QtPrintDevice::Orientation() const {
    return m_printer.pageLayout().orientation() == QPageLayout::Landscape ? kOrientLandscape : kOrientPortrait;
}

bool QtPrintDevice::SetOrientation(short orientation) {
    if (orientation != kOrientPortrait && orientation != kOrientLandscape) return false;
    return m_printer.setPageOrientation(orientation == kOrientLandscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
}

bool QtPrintDevice::ShowPrintDialog(QWidget* parent) {
    if (m_printDialog) return m_printDialog(m_printer, parent);
    // Only a program with widgets can ask; the others print as they were told.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return true;
    QPrintDialog dialog(&m_printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

int QtPrintDevice::HorzRes() const {
    return static_cast<int>(std::floor(m_printer.pageRect(QPrinter::DevicePixel).width()));
}

int QtPrintDevice::VertRes() const {
    return static_cast<int>(std::floor(m_printer.pageRect(QPrinter::DevicePixel).height()));
}

int QtPrintDevice::LogPixelsY() const { return m_printer.logicalDpiY(); }

std::string QtPrintDevice::CurrentFaceName() const { return QFontInfo(m_current).family().toStdString(); }

bool QtPrintDevice::CreateFont(FontSlot slot, const FontSpec& wanted) {
    QFont font(ToQString(wanted.face));
    font.setStyleHint(QFont::TypeWriter);  // a face that is missing falls back to a fixed pitch
    if (wanted.height > 0)
        font.setPixelSize(wanted.height);
    else
        font.setPointSize(FixedFont().pointSize());
    font.setWeight(static_cast<QFont::Weight>(wanted.weight));
    font.setItalic(wanted.italic);
    font.setKerning(false);
    m_fonts[static_cast<std::size_t>(slot)] = font;
    return true;
}

bool QtPrintDevice::SelectFont(FontSlot slot) {
    const std::optional<QFont>& font = m_fonts[static_cast<std::size_t>(slot)];
    if (!font) return false;
    m_current = *font;
    if (m_painter.isActive()) m_painter.setFont(m_current);
    return true;
}

TextMetrics QtPrintDevice::GetTextMetrics() const {
    const QFontMetrics fm(m_current, &m_printer);
    return {fm.averageCharWidth(), fm.height(), fm.leading() > 0 ? fm.leading() : 0};
}

bool QtPrintDevice::TextOut(const TextPlacement& p) {
    if (!m_painter.isActive()) return false;
    const QString text = ToQString(p.text);
    const QFontMetricsF fm(m_current, &m_printer);
    qreal x = p.x;
    if (p.align == TextAlign::Center) x -= fm.horizontalAdvance(text) / 2;
    if (p.align == TextAlign::Right) x -= fm.horizontalAdvance(text);
    m_painter.drawText(QPointF(x, p.y + fm.ascent()), text);
    return true;
}

int QtPrintDevice::StartDoc(std::string_view name) {
    if (m_painter.isActive()) return -1;
    m_printer.setDocName(ToQString(name));
    if (!m_pdfDirectory.isEmpty()) m_printer.setOutputFileName(QDir(m_pdfDirectory).filePath(ToQString(name) + ".pdf"));
    const QString pdfPath = m_printer.outputFormat() == QPrinter::PdfFormat ? m_printer.outputFileName() : QString();
    if (!pdfPath.isEmpty()) {
        if (!BeginPdfFile(pdfPath)) return -1;
    } else if (!m_painter.begin(&m_printer)) {
        return -1;
    }
    m_painter.setFont(m_current);
    m_pages = 0;
    return 1;
}

int QtPrintDevice::EndDoc() {
    if (!m_painter.isActive()) return -1;
    if (!m_pdf) return m_painter.end() ? 1 : -1;
    // The file takes the report's name only when every byte of it was written.
    const bool painted = m_painter.end();
    m_pdf.reset();
    m_output.reset();
    const bool written = painted && m_file->Commit();
    if (painted && !written) ShowWriteError(m_file->Target(), m_file->Error());
    DropPdfFile();
    return written ? 1 : -1;
}

int QtPrintDevice::AbortDoc() {
    if (!m_painter.isActive()) return -1;
    if (!m_pdf) m_printer.abort();
    m_painter.end();
    // Half a report is no report: its PDF file goes, and an older file of its name stays.
    DropPdfFile();
    return 1;
}

int QtPrintDevice::StartPage() {
    if (!m_painter.isActive()) return -1;
    // The painter opened the first page with the document.
    if (m_pages++ > 0 && !(m_pdf ? m_pdf->newPage() : m_printer.newPage())) return -1;
    return 1;
}

int QtPrintDevice::EndPage() { return m_painter.isActive() ? 1 : -1; }

bool QtPrintEnvironment::HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

std::unique_ptr<PrintDevice> QtPrintEnvironment::OpenDefaultPrinter() { return QtPrintDevice::ForDefaultPrinter(); }

std::unique_ptr<PrintDevice> QtPrintEnvironment::OpenPdfFile(const std::string& path) {
    return QtPrintDevice::ForPdfFile(ToQString(path));
}

std::string QtPrintEnvironment::AskPdfFolder(QWidget* parent) {
    // Only a program with widgets can ask.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    const std::unique_ptr<QSettings> settings = UserSettings();
    QString folder = settings->value(kPdfFolderKey).toString();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();

    QMessageBox box(QMessageBox::Question, ToQString(kAppTitle),
                    QStringLiteral("Es ist kein Drucker eingerichtet.\n\n"
                                   "Die Berichte stattdessen als PDF-Dateien in diesem Ordner speichern?\n%1")
                        .arg(QDir::toNativeSeparators(folder)),
                    QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QStringLiteral("Speichern"), QMessageBox::AcceptRole);
    QPushButton* other = box.addButton(QStringLiteral("Anderer Ordner …"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.exec();
    if (box.clickedButton() == other) {
        folder = QFileDialog::getExistingDirectory(parent, QStringLiteral("Ordner für die PDF-Dateien"), folder);
        if (folder.isEmpty()) return {};
    } else if (box.clickedButton() != save) {
        return {};
    }
    if (!QDir().mkpath(folder)) {
        ShowMessageBox(Format("Fehler beim Anlegen des Verzeichnisses %s", {U8(folder.toStdString())}));
        return {};
    }
    settings->setValue(kPdfFolderKey, folder);
    return folder.toStdString();
}

namespace {

// Made at the first step, so that nothing shows while the print dialog is open; Qt's dialog
// then appears once the report is expected to take longer than a second.
class ProgressDialog : public ReportProgress {
public:
    ProgressDialog(std::string_view docName, QWidget* parent) : m_docName(ToQString(docName)), m_parent(parent) {}

    bool Step(std::size_t done, std::size_t total) override {
        if (!m_dialog) {
            m_dialog = std::make_unique<QProgressDialog>(QStringLiteral("Bericht „%1“ wird erstellt …").arg(m_docName),
                                                         QStringLiteral("Abbrechen"), 0,
                                                         static_cast<int>(total / Divisor(total)), m_parent);
            m_dialog->setWindowTitle(ToQString(kAppTitle));
            m_dialog->setWindowModality(Qt::WindowModal);
            m_dialog->setMinimumDuration(1000);
            m_dialog->setAutoReset(false);
            m_dialog->setValue(0);
            m_total = total;
            m_clock.start();
            return true;
        }
        // Once shown, the window-modal dialog takes the events at every value it is given (the
        // window behind it takes none): a few times a second is enough.
        if (m_clock.elapsed() < 100) return true;
        m_clock.restart();
        m_dialog->setValue(static_cast<int>(done / Divisor(m_total)));
        return !m_dialog->wasCanceled();
    }

private:
    // The dialog counts in int.
    static std::size_t Divisor(std::size_t total) { return total / 1'000'000 + 1; }
    QString m_docName;
    QWidget* m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
    std::size_t m_total = 0;
    QElapsedTimer m_clock;
};

}  // namespace

std::unique_ptr<ReportProgress> QtPrintEnvironment::ShowProgress(std::string_view docName, QWidget* parent) {
    if (!parent || !qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    return std::make_unique<ProgressDialog>(docName, parent);
}

void PrintReports(const ReportData& data, bool automatic) {
    QtPrintEnvironment env;
    PrintReports(data, automatic, env);
}

namespace {

// Every report to a PDF file of its own name in one folder, as the automatic mode prints them.
class PdfDirectoryEnvironment : public PrintEnvironment {
public:
    explicit PdfDirectoryEnvironment(QString dir) : m_dir(std::move(dir)) {}
    bool HasDefaultPrinter() override { return true; }
    std::unique_ptr<PrintDevice> OpenDefaultPrinter() override { return QtPrintDevice::ForPdfDirectory(m_dir); }
    std::unique_ptr<PrintDevice> OpenPdfFile(const std::string& path) override {
        return QtPrintDevice::ForPdfFile(ToQString(path));
    }
    std::string AskPdfFolder(QWidget*) override { return {}; }

private:
    QString m_dir;
};

// Qt's note that it chose a runtime folder itself says nothing to a user of a command-line tool.
QtMessageHandler g_previousHandler = nullptr;
void QuietRuntimeDirNote(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
    if (g_previousHandler) g_previousHandler(type, context, text);
}

}  // namespace

bool WriteReportsAsPdf(const ReportData& data, const std::string& dir) {
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        g_previousHandler = qInstallMessageHandler(QuietRuntimeDirNote);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "rk";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const QString folder = ToQString(dir);
    if (!QDir().mkpath(folder)) {
        ShowMessageBox(Format("Fehler beim Anlegen des Verzeichnisses %s", {U8(dir)}));
        return false;
    }
    // A report of an earlier run that this run does not write would tell of findings (or a
    // check) that this run did not have.
    std::vector<std::string_view> stale;
    if (data.run.m_bOeffnenFehler)
        stale = {kDocFehler, kDocKontrollliste, kDocPositionen};
    else if (!data.run.m_bFehler && !data.run.m_bWarnungen)
        stale = {kDocFehler};
    for (std::string_view name : stale) {
        const std::string path = FileName(QDir(folder).filePath(ToQString(name) + ".pdf"));
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            const int error = errno;
            ShowMessageBox(Format("Datei %s kann nicht entfernt werden: %s", {U8(path), U8(WriteErrorText(error))}));
            return false;
        }
    }
    PdfDirectoryEnvironment env(folder);
    return PrintReports(data, true, env);
}

}  // namespace rk
