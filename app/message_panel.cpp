#include "app/message_panel.h"

#include "app/message_list.h"
#include "platform/message_box.h"

#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QSaveFile>
#include <QVBoxLayout>

#include <memory>

namespace rk {
namespace {

QString ChooseSaveFileWithDialog(QWidget* parent, const QString& proposal) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Liste speichern unter"), proposal,
                                        QStringLiteral("Textdateien (*.txt);;Alle Dateien (*)"));
}

}  // namespace

MessagePanel::MessagePanel(int minimumListHeight, QWidget* parent)
    : QWidget(parent), m_chooseSaveFile(ChooseSaveFileWithDialog) {
    setObjectName(QStringLiteral("messagePanel"));
    // The header with its one column above the list view, in one frame, like a report-style list.
    auto* listFrame = new QFrame(this);
    listFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pHeader = new QHeaderView(Qt::Horizontal, listFrame);
    m_pHeader->setObjectName(QStringLiteral("listHeader"));
    m_pHeader->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pList = new MessageListView(listFrame);
    m_pList->setObjectName(QStringLiteral("list"));
    m_pList->setFrameShape(QFrame::NoFrame);
    m_pList->setMinimumHeight(minimumListHeight);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(1, 1, 1, 1);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_pHeader);
    listLayout->addWidget(m_pList, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listFrame);

    connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const std::unique_ptr<QMenu> menu(ContextMenu(pos));
        menu->exec(m_pList->viewport()->mapToGlobal(pos));
    });
}

QMenu* MessagePanel::ContextMenu(const QPoint& pos) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("&Kopieren"), m_pList, &MessageListView::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_pList->selectionModel() && m_pList->selectionModel()->hasSelection());
    QAction* all = menu->addAction(QStringLiteral("Alles &markieren"), m_pList, &QAbstractItemView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);

    const QModelIndex at = m_pList->indexAt(pos);
    const QString code =
        at.isValid() ? QString::fromStdString(std::string(MessageCode(at.data().toString().toStdString()))) : QString();
    if (!code.isEmpty()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("&Hilfe zu %1").arg(code), this, [this, code] { Q_EMIT HelpRequested(code); });
    }
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Liste &speichern unter …"), this, &MessagePanel::SaveList);
    save->setEnabled(m_pList->model() && m_pList->model()->rowCount() > 0);
    return menu;
}

void MessagePanel::SaveList() {
    const QString path = m_chooseSaveFile(window(), m_saveProposal);
    if (!path.isEmpty()) WriteList(path);
}

bool MessagePanel::WriteList(const QString& path) {
    // Written beside the target and put in its place only when complete: an old list of that
    // name stays whole when writing fails.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QAbstractItemModel* model = m_pList->model();
        const int rows = model ? model->rowCount() : 0;
        QByteArray chunk;
        for (int row = 0; row < rows; ++row) {
            chunk += model->index(row, 0).data().toString().toUtf8();
            chunk += '\n';
            if (chunk.size() >= (1 << 20) || row + 1 == rows) {
                if (file.write(chunk) != chunk.size()) break;
                chunk.clear();
            }
        }
        if (file.error() == QFileDevice::NoError && file.commit()) return true;
    }
    ShowMessageBox("Fehler beim Speichern von " + path.toStdString() + ": " + file.errorString().toStdString());
    return false;
}

}  // namespace rk
