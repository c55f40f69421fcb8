// The main window's behaviour: start values, validation, the run behind "&Prüfen", the file
// choice, the reports.

#include "app/pruef_dlg.h"

#include "app/about_dlg.h"
#include "app/desktop.h"
#include "app/help_window.h"
#include "app/input_validator.h"
#include "app/message_panel.h"
#include "app/parameter_file.h"
#include "app/pruef_app.h"
#include "check/inputs.h"
#include "check/text.h"
#include "platform/message_box.h"
#include "print/qt_string.h"
#include "print/reports.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QUrl>

#include <algorithm>

namespace rk {
namespace {

// While a run goes, the window repaints but takes no input: clicks and keys meant for it are
// dropped (message boxes of the run are windows of their own and still answer).
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::ShortcutOverride:
            case QEvent::Wheel:
            case QEvent::ContextMenu: {
                auto* w = qobject_cast<QWidget*>(watched);
                return w && w->window() == m_window;
            }
            default:
                return false;
        }
    }

private:
    QWidget* m_window;
};

QString ChooseFileWithDialog(QWidget* parent, const QString& start) {
    return QFileDialog::getOpenFileName(parent, QString(), start);
}

}  // namespace

CPruefDlg::CPruefDlg(CPruefApp& app, QWidget* parent)
    : QDialog(parent), m_chooseFile(ChooseFileWithDialog), m_app(app) {
    setObjectName(QStringLiteral("CPruefDlg"));
    // A window of its own in the taskbar, with minimise and maximise, not a dialog box.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(ProgramIcon());
    setAcceptDrops(true);
    BuildLayout();

    m_pModel = new MessageListModel(m_log, this);
    m_log.SetModel(m_pModel);
    m_log.SetBatchHandler([this] { PumpEvents(); });
    m_pPanel->SetModel(m_log, m_pModel, m_run);
    m_pHeader->setSectionResizeMode(QHeaderView::Stretch);
    m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pHeader->setSectionsClickable(false);
    // Alone, a header would keep the minimum height of a scroll area.
    m_pHeader->setFixedHeight(m_pHeader->sizeHint().height());

    m_run.SetMessageLog(&m_log);
    m_run.SetHost(this);

    connect(m_pButtonPruefen, &QPushButton::clicked, this, &CPruefDlg::OnOK);
    connect(m_pButtonBeenden, &QPushButton::clicked, this, &CPruefDlg::reject);
    connect(m_pButtonDrucken, &QPushButton::clicked, this, &CPruefDlg::PrintReports);
    connect(m_pButtonInfo, &QPushButton::clicked, this, &CPruefDlg::OnInfo);
    connect(m_pButtonBrowse, &QPushButton::clicked, this, &CPruefDlg::OnBrowse);
    // A change of the quarter keeps the reports of the last run; every other input drops them.
    for (QLineEdit* e : {m_pEditHvNr, m_pEditDatei, m_pEditArztname, m_pEditVNr, m_pEditFach, m_pEditOrt})
        connect(e, &QLineEdit::textChanged, this, &CPruefDlg::OnInputChange);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CPruefDlg::OnHelp);
    connect(m_pPanel, &MessagePanel::HelpRequested, this, &CPruefDlg::OnHelpAt);
    auto* save = new QShortcut(QKeySequence::Save, this);
    connect(save, &QShortcut::activated, m_pPanel, &MessagePanel::SaveList);
}

CPruefDlg::~CPruefDlg() {
    // The run must not report to a window that is going away.
    m_run.SetMessageLog(nullptr);
    m_run.SetHost(nullptr);
}

int CPruefDlg::DoModal() {
    OnInitDialog();
    if (m_bBeendet) return result();
    // Without a display nobody could complete the inputs of an automatic run that did not
    // start: the dialog ends at once instead of waiting.
    if (m_app.m_bOhneAnzeige) return QDialog::Rejected;
    // A normal window rather than an application-modal box; the program waits until it closes.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    loop.exec(QEventLoop::DialogExec);
    return result();
}

void CPruefDlg::OnInitDialog() {
    EnableDlgItemDrucken(false);
    LimitInputs();
    m_run.m_strVNr = m_app.m_strVNr;
    m_run.m_strArztname = m_app.m_strArztname;
    m_run.m_strDatei = m_app.m_strDatei;
    m_run.m_strHvNr = m_app.m_strHvNr;
    m_run.m_strQuartal = m_app.m_strQuartal;
    m_run.m_strFach = m_app.m_strFach;
    m_run.m_strOrt = m_app.m_strOrt;
    SetControlTexts();
    m_run.m_bFehler = false;
    m_run.m_bWarnungen = false;
    if (m_app.m_nAuto != 0) OnOK();
}

void CPruefDlg::SetControlTexts() {
    const std::pair<const std::string*, QLineEdit*> pairs[] = {
        {&m_run.m_strVNr, m_pEditVNr},   {&m_run.m_strArztname, m_pEditArztname}, {&m_run.m_strDatei, m_pEditDatei},
        {&m_run.m_strHvNr, m_pEditHvNr}, {&m_run.m_strQuartal, m_pEditQuartal},   {&m_run.m_strFach, m_pEditFach},
        {&m_run.m_strOrt, m_pEditOrt}};
    for (const auto& [member, edit] : pairs)
        if (!member->empty()) InputValidator::SetText(edit, ToQString(*member));
}

bool CPruefDlg::ValidateInputs() {
    // Each accepted text goes to its member at once; the first failure ends the check.
    auto fail = [](std::string_view message, QLineEdit* focus) {
        ShowMessageBox(message);
        if (focus) focus->setFocus();
        return false;
    };
    m_run.m_strVNr = m_pEditVNr->text().toStdString();
    if (m_run.m_strVNr.empty()) return fail("Bitte zuerst V-Nummer angeben!", m_pEditVNr);
    m_run.m_strArztname = m_pEditArztname->text().toStdString();
    if (m_run.m_strArztname.empty()) return fail("Bitte zuerst Listenname angeben!", m_pEditArztname);
    m_run.m_strFach = m_pEditFach->text().toStdString();
    if (m_run.m_strFach.empty()) return fail("Bitte zuerst Fach angeben!", m_pEditFach);
    m_run.m_strOrt = m_pEditOrt->text().toStdString();
    if (m_run.m_strOrt.empty()) return fail("Bitte zuerst Ort angeben!", nullptr);
    m_run.m_strDatei = m_pEditDatei->text().toStdString();
    if (m_run.m_strDatei.empty()) return fail("Bitte zuerst Dateiname angeben!", nullptr);
    m_run.m_strHvNr = m_pEditHvNr->text().toStdString();
    if (const std::string_view m = CheckHvNrInput(m_run.m_strHvNr); !m.empty()) return fail(m, m_pEditHvNr);
    const std::string quartal = m_pEditQuartal->text().toStdString();
    if (const std::string_view m = CheckQuartalInput(quartal); !m.empty()) return fail(m, m_pEditQuartal);
    m_run.m_strQuartal = quartal;
    return true;
}

bool CPruefDlg::SaveParameters() {
    if (!m_app.m_bKommandozeile) {
        const ParameterValues values{m_run.m_strDatei,    m_run.m_strHvNr, m_run.m_strQuartal, m_run.m_strVNr,
                                     m_run.m_strArztname, m_run.m_strOrt,  m_run.m_strFach};
        if (!WriteParameterFile(m_app.m_pszParFile, values)) {
            ShowMessageBox("Parameterdatei kann nicht exklusiv geöffnet werden!");
            return false;
        }
    }
    m_run.m_strQuartal = QuartalRunForm(m_run.m_strQuartal);
    return true;
}

void CPruefDlg::OnOK() {
    if (m_bLaeuft) return;
    if (!ValidateInputs()) return;
    if (!SaveParameters()) return;
    const QFileInfo billing(ToQString(m_run.m_strDatei));
    m_pPanel->SetSaveProposal(billing.dir().filePath(billing.completeBaseName() + QStringLiteral("-Meldungen.txt")));
    m_pPanel->BeginRun(ToQString(m_run.m_strDatei));
    QElapsedTimer clock;
    clock.start();
    {
        const InputBlocker blocker(this);
        m_bLaeuft = true;
        m_run.RunCheck();
        m_bLaeuft = false;
    }
    ShowRunResult(static_cast<double>(clock.elapsed()) / 1000.0);
    PrintReports();
    const RunOutcome outcome = m_run.Outcome();
    m_app.m_bStatusFehler = outcome.result == RunResult::Errors || outcome.result == RunResult::NotRead;
    m_app.m_bStatusWarnungen = outcome.result == RunResult::Warnings;
    if (m_app.m_nAuto != 0) {
        m_bBeendet = true;
        done(QDialog::Accepted);
    }
}

void CPruefDlg::ShowRunResult(double seconds) {
    const RunOutcome outcome = m_run.Outcome();
    ShowNewLines();
    const auto records = static_cast<std::size_t>(std::max(m_run.m_nZeile - 1, 0));
    m_pPanel->EndRun(RunStatusText(outcome, m_log.Errors(), m_log.Warnings(), records, seconds));
    if (!outcome.Checked()) ShowMessageBox(outcome.message);
}

void CPruefDlg::PrintReports() {
    const ReportData report{m_run, m_log, m_app.m_bKommandozeile, this};
    // The tally stays: "Drucken" prints the same position statement again, and the next run
    // starts its own.
    rk::PrintReports(report, m_app.m_nAuto != 0, m_app.GetPrintEnvironment());
}

void CPruefDlg::OnBrowse() {
    QString start;
    // Asked, not opened: opening a pipe would wait for its writer.
    if (const QFileInfo current(ToQString(m_run.m_strDatei));
        !m_run.m_strDatei.empty() && current.isFile() && current.isReadable())
        start = ToQString(m_run.m_strDatei);
    else if (!m_strLastDir.empty())
        start = ToQString(m_strLastDir);
    const QString chosen = m_chooseFile(this, start);
    if (!chosen.isEmpty()) TakeFile(chosen);
}

void CPruefDlg::TakeFile(const QString& path) {
    m_run.m_strDatei = path.toStdString();
    const std::size_t slash = m_run.m_strDatei.rfind('/');
    m_strLastDir = slash == std::string::npos ? std::string() : m_run.m_strDatei.substr(0, slash);
    InputValidator::SetText(m_pEditDatei, path);
}

namespace {

// The one local file a drag carries; empty for several files, a folder or anything else.
QString DraggedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
    const QUrl url = mime->urls().front();
    if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) return {};
    return url.toLocalFile();
}

}  // namespace

void CPruefDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_bLaeuft && !DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CPruefDlg::dropEvent(QDropEvent* event) {
    const QString file = DraggedFile(event->mimeData());
    if (m_bLaeuft || file.isEmpty()) return;
    TakeFile(file);
    event->acceptProposedAction();
}

void CPruefDlg::OnInfo() {
    CAboutDlg about(this);
    about.exec();
}

void CPruefDlg::OnHelp() { OnHelpAt(QString()); }

void CPruefDlg::OnHelpAt(const QString& code) {
    if (!m_pHelp) m_pHelp = new HelpWindow(this);
    m_pHelp->show();
    m_pHelp->raise();
    m_pHelp->activateWindow();
    // After show: the entry is found in the laid-out text.
    if (!code.isEmpty() || !m_pHelp->Code().isEmpty()) m_pHelp->ShowCode(code);
}

void CPruefDlg::OnInputChange() { EnableDlgItemDrucken(false); }

void CPruefDlg::EnableDlgItemDrucken(bool enable) {
    if (m_pButtonDrucken) m_pButtonDrucken->setEnabled(enable);
}

void CPruefDlg::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pProgress->setValue(0);
    m_pProgress->show();
}

void CPruefDlg::EndWaitCursor() {
    m_pProgress->hide();
    QApplication::restoreOverrideCursor();
}

void CPruefDlg::Progress(std::uint64_t bytesRead, std::uint64_t fileSize) {
    if (fileSize > 0)
        m_pProgress->setValue(static_cast<int>(std::min<std::uint64_t>(bytesRead * 1000 / fileSize, 1000)));
    if (m_log.BatchDue()) PumpEvents();
}

void CPruefDlg::ShowNewLines() { m_pList->ShowNewLines(); }

void CPruefDlg::PumpEvents() {
    // Showing the lines costs more the longer the list is: never spend more than about a third
    // of the run on it.
    QElapsedTimer cost;
    cost.start();
    ShowNewLines();
    QCoreApplication::processEvents();
    m_log.SetBatchInterval(std::clamp(static_cast<int>(cost.elapsed()) * 2, WindowMessageLog::kBatchMs, 1000));
}

void CPruefDlg::reject() {
    if (m_bLaeuft) return;  // closing waits for the end of the run
    QDialog::reject();
}

void CPruefDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Window managers keep the system menu to themselves: the about entry lives here.
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Inf&o über rk...")), &QAction::triggered, this, &CPruefDlg::OnInfo);
    QAction* help = menu.addAction(QStringLiteral("&Hilfe"));
    help->setShortcut(QKeySequence::HelpContents);
    connect(help, &QAction::triggered, this, &CPruefDlg::OnHelp);
    menu.exec(event->globalPos());
}

}  // namespace rk
