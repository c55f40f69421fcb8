#pragma once
// The lower part of the main window: the message list under its header, and what a user does
// with the messages: copy them, save the list, look up what a code means.

#include <QString>
#include <QWidget>

#include <functional>

class QHeaderView;
class QMenu;

namespace rk {

class MessageListView;

class MessagePanel : public QWidget {
    Q_OBJECT
public:
    /// `minimumListHeight`: the height the list keeps however small the window.
    MessagePanel(int minimumListHeight, QWidget* parent);

    MessageListView* List() const { return m_pList; }
    QHeaderView* Header() const { return m_pHeader; }

    /// The context menu of the list at `pos` (in the list's viewport): "Kopieren", "Hilfe zu F32"
    /// for the message there, "Liste speichern unter…". The caller owns it.
    QMenu* ContextMenu(const QPoint& pos);

    /// Asks for a file and writes the messages the list shows there as text.
    void SaveList();
    /// Writes the messages the list shows to `path`, UTF-8, one per line. False, with a message
    /// box that says why, when that fails.
    bool WriteList(const QString& path);

    /// Where "Liste speichern unter…" proposes to save (a full file name).
    void SetSaveProposal(const QString& path) { m_saveProposal = path; }

    /// Asks for the file to save the list in, proposing a file name; empty when cancelled. The
    /// standard file dialog unless replaced (tests).
    std::function<QString(QWidget* parent, const QString& proposal)> m_chooseSaveFile;

Q_SIGNALS:
    /// The user asked for the help entry of a message code.
    void HelpRequested(const QString& code);

private:
    MessageListView* m_pList = nullptr;
    QHeaderView* m_pHeader = nullptr;
    QString m_saveProposal;
};

}  // namespace rk
