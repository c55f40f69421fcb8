#pragma once
// The lower part of the main window: a filter row (all, errors, warnings; one code with its
// count; a search), the message list under its header, the record pane with the line of the
// selected message, and a status line with the result of the run in words. And what a user does
// with the messages: copy them, save the list, look up what a code means.

#include "app/finding_store.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>

class QButtonGroup;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QSaveFile;
class QSplitter;
class QTimer;
class QToolButton;

namespace rk {

class CheckRun;
class MessageFilterModel;
class MessageListModel;
class MessageListView;
class RecordPane;

class MessagePanel : public QWidget {
    Q_OBJECT
public:
    /// `minimumListHeight`: the height the list keeps however small the window.
    MessagePanel(int minimumListHeight, QWidget* parent);

    /// The findings and the model of the whole list, and the run that makes them; the panel
    /// shows them through its filter.
    void SetModel(const FindingStore& store, MessageListModel* model, const CheckRun& run);

    MessageListView* List() const { return m_list; }
    QHeaderView* Header() const { return m_header; }
    MessageFilterModel* Filter() const { return m_filter; }
    RecordPane* Pane() const { return m_pane; }

    /// A run of `billingFile` begins: the list empties, the code choice and the pane with it.
    void BeginRun(const QString& billingFile);
    /// The run has ended: the codes and counts of its findings, and its result in words.
    void EndRun(const QString& status);
    QString Status() const;

    /// The context menu of the list at `pos` (in the list's viewport): "Kopieren", "Hilfe zu F32"
    /// for the message there, "Liste speichern unter…". The caller owns it.
    QMenu* ContextMenu(const QPoint& pos);

    /// Asks for a file and writes the messages the list shows there.
    void SaveList();
    /// Writes the messages the list shows to `path`: as rkcheck's CSV table (`--format csv`, the
    /// same columns) when the name ends in ".csv", else as text, UTF-8, one line each. False,
    /// with a message box that says why, when that fails.
    bool WriteList(const QString& path);

    /// Where "Liste speichern unter…" proposes to save (a full file name).
    void SetSaveProposal(const QString& path) { m_saveProposal = path; }

    /// Opens the record pane (after the user closed it) or closes it; remembered for the next start.
    void ShowPane(bool show);
    bool PaneShown() const;

    /// Asks for the file to save the list in, proposing a file name; empty when cancelled. The
    /// standard file dialog unless replaced (tests).
    std::function<QString(QWidget* parent, const QString& proposal)> m_chooseSaveFile;

Q_SIGNALS:
    /// The user asked for the help entry of a message code.
    void HelpRequested(const QString& code);

private:
    bool WriteText(QSaveFile& file) const;
    bool WriteCsv(QSaveFile& file) const;
    void BuildFilterRow(QWidget* row);
    void FilterChanged();
    void FillCodes();
    void UpdateKindCounts();
    void ShowCurrent();
    void RememberPane() const;

    const FindingStore* m_store = nullptr;
    const CheckRun* m_run = nullptr;
    std::string m_billingFile;  // as the run was given it
    MessageFilterModel* m_filter = nullptr;
    MessageListView* m_list = nullptr;
    QHeaderView* m_header = nullptr;
    QSplitter* m_splitter = nullptr;
    RecordPane* m_pane = nullptr;
    QLabel* m_status = nullptr;
    QButtonGroup* m_kinds = nullptr;
    QToolButton* m_allButton = nullptr;
    QToolButton* m_errorsButton = nullptr;
    QToolButton* m_warningsButton = nullptr;
    QComboBox* m_codes = nullptr;
    QLineEdit* m_search = nullptr;
    QTimer* m_searchDelay = nullptr;
    QLabel* m_shown = nullptr;
    QString m_saveProposal;
    bool m_paneClosed = false;  // by the user
};

/// The result of a run in words for the status line: "3 Fehler, 5 Warnungen in 1.234 Sätzen
/// (0,4 s)", "Keine Fehler oder Warnungen gefunden.", or why the file could not be read.
QString RunStatusText(const RunOutcome& outcome, std::size_t errors, std::size_t warnings, std::size_t records,
                      double seconds);

}  // namespace rk
