#pragma once
// The main window: the inputs of a check, "&Prüfen", the message list, "Drucken", "&Info".

#include "app/message_list.h"
#include "check/check_run.h"
#include "print/reports.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QHeaderView;
class QProgressBar;
class QPushButton;

namespace rk {

class CPruefApp;
class HelpWindow;
class MessagePanel;

class CPruefDlg : public QDialog, public CheckHost {
    Q_OBJECT
public:
    explicit CPruefDlg(CPruefApp& app, QWidget* parent = nullptr);
    ~CPruefDlg() override;

    /// Opens the dialog: OnInitDialog (which runs the check at once in automatic mode), then the
    /// modal loop unless the dialog has already been closed. Returns the dialog's result.
    int DoModal();

    void OnInitDialog();
    bool ValidateInputs();
    bool SaveParameters();
    void SetControlTexts();
    void LimitInputs();
    void OnOK();
    void OnBrowse();
    void OnInfo();
    void OnHelp();
    /// Opens the help at the entry of a message code.
    void OnHelpAt(const QString& code);
    void OnInputChange();
    void PrintReports();
    /// After a run (of `seconds`): its last lines, the counts and codes of the filter, the result
    /// in the status line; a file that could not be read also in a message box.
    void ShowRunResult(double seconds);

    // CheckHost
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void EnableDlgItemDrucken(bool enable) override;
    void Progress(std::uint64_t bytesRead, std::uint64_t fileSize) override;

    /// The state of the last run, with its inputs.
    CheckRun& Run() { return m_run; }
    /// The message lines of the last run.
    const FindingStore& Messages() const { return m_log; }

    /// The folder of the last file chosen with "...".
    std::string m_strLastDir;

    /// Asks for the billing file, starting at a file or folder; empty when cancelled. The
    /// standard file dialog unless replaced (tests).
    std::function<QString(QWidget* parent, const QString& start)> m_chooseFile;

    /// True once the dialog's own OnOK has closed it (automatic mode).
    bool Finished() const { return m_bBeendet; }

public Q_SLOTS:
    void reject() override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    /// A billing file dropped onto the window is taken as "..." takes it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildLayout();
    /// Takes `path` as the billing file, its folder as the folder of the next "...".
    void TakeFile(const QString& path);
    void ShowNewLines();
    void PumpEvents();

    CPruefApp& m_app;
    CheckRun m_run;
    WindowMessageLog m_log;
    MessageListModel* m_pModel = nullptr;

    QWidget* m_pBitmap = nullptr;
    QPushButton* m_pButtonPruefen = nullptr;
    QPushButton* m_pButtonBeenden = nullptr;
    QPushButton* m_pButtonDrucken = nullptr;
    QPushButton* m_pButtonInfo = nullptr;
    QPushButton* m_pButtonBrowse = nullptr;
    QLineEdit* m_pEditVNr = nullptr;
    QLineEdit* m_pEditArztname = nullptr;
    QLineEdit* m_pEditFach = nullptr;
    QLineEdit* m_pEditOrt = nullptr;
    QLineEdit* m_pEditDatei = nullptr;
    QLineEdit* m_pEditHvNr = nullptr;
    QLineEdit* m_pEditQuartal = nullptr;
    MessagePanel* m_pPanel = nullptr;
    QHeaderView* m_pHeader = nullptr;
    MessageListView* m_pList = nullptr;
    QProgressBar* m_pProgress = nullptr;
    HelpWindow* m_pHelp = nullptr;

    bool m_bLaeuft = false;  // a run is going: input waits, the dialog does not close
    bool m_bBeendet = false;
};

}  // namespace rk
