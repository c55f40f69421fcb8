#include "app/message_panel.h"

#include "app/message_filter.h"
#include "app/message_list.h"
#include "app/record_pane.h"
#include "check/check_run.h"
#include "cli/finding_writer.h"
#include "cli/out_stream.h"
#include "platform/message_box.h"
#include "print/qt_string.h"
#include "print/user_settings.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <memory>

namespace rk {
namespace {

const QString kPaneClosedKey = QStringLiteral("Fenster/SatzanzeigeGeschlossen");
const QString kSplitterKey = QStringLiteral("Fenster/Satzanzeige");

QString ChooseSaveFileWithDialog(QWidget* parent, const QString& proposal) {
    const QString text = QStringLiteral("Textdateien (*.txt)");
    const QString csv = QStringLiteral("CSV-Dateien für Tabellen (*.csv)");
    QString chosen = text;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Liste speichern unter"), proposal,
                                                text + QStringLiteral(";;") + csv, &chosen);
    // The kind of file follows the name: a table chosen without ".csv" gets it.
    if (!path.isEmpty() && chosen == csv && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    return path;
}

QString Count(std::size_t n) { return QLocale(QLocale::German).toString(static_cast<qulonglong>(n)); }

// What a code's findings are about, briefly: the names of their fields, or their meaning.
QString CodeSubject(const std::vector<const MessageDef*>& defs) {
    QStringList names;
    for (const MessageDef* def : defs) {
        QString name = def->field ? ToQString(def->field->name) : ToQString(def->meaning);
        if (name.endsWith(QLatin1Char('.'))) name.chop(1);
        if (!names.contains(name)) names << name;
    }
    QString subject = names.join(QStringLiteral(", "));
    if (subject.size() > 48) subject = subject.left(47).trimmed() + QStringLiteral(" …");
    return subject;
}

}  // namespace

MessagePanel::MessagePanel(int minimumListHeight, QWidget* parent)
    : QWidget(parent), m_chooseSaveFile(ChooseSaveFileWithDialog) {
    setObjectName(QStringLiteral("messagePanel"));
    auto* filterRow = new QWidget(this);
    BuildFilterRow(filterRow);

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

    m_pPane = new RecordPane(this);
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    m_pSplitter->setChildrenCollapsible(false);
    m_pSplitter->addWidget(listFrame);
    m_pSplitter->addWidget(m_pPane);
    m_pSplitter->setStretchFactor(0, 3);
    m_pSplitter->setStretchFactor(1, 2);

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("statusLine"));
    m_pStatus->setTextFormat(Qt::PlainText);
    m_pStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // How many lines a filter leaves, at the right of the status line.
    m_pShown = new QLabel(this);
    m_pShown->setObjectName(QStringLiteral("filterShown"));
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_pStatus, 1);
    statusRow->addWidget(m_pShown);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(filterRow);
    layout->addWidget(m_pSplitter, 1);
    layout->addLayout(statusRow);

    // The pane stays as the user left it the last time: closed, or open at that size.
    const std::unique_ptr<QSettings> settings = UserSettings();
    m_bPaneClosed = settings->value(kPaneClosedKey, false).toBool();
    m_pSplitter->restoreState(settings->value(kSplitterKey).toByteArray());
    m_pPane->hide();  // until a message is selected
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [this] { RememberPane(); });
    connect(m_pPane, &RecordPane::CloseRequested, this, [this] { ShowPane(false); });

    connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const std::unique_ptr<QMenu> menu(ContextMenu(pos));
        menu->exec(m_pList->viewport()->mapToGlobal(pos));
    });
    // Enter stays with "&Prüfen", as everywhere in the window but on a button.
    connect(m_pList, &QAbstractItemView::doubleClicked, this, [this] { ShowPane(true); });
}

void MessagePanel::BuildFilterRow(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pKinds = new QButtonGroup(this);
    auto kind = [&](const char* name, MessageFilterModel::Kind k) {
        auto* button = new QToolButton(row);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_pKinds->addButton(button, static_cast<int>(k));
        layout->addWidget(button);
        return button;
    };
    m_pAlle = kind("filterAlle", MessageFilterModel::Kind::All);
    m_pFehler = kind("filterFehler", MessageFilterModel::Kind::Errors);
    m_pWarnungen = kind("filterWarnungen", MessageFilterModel::Kind::Warnings);
    m_pAlle->setChecked(true);
    connect(m_pKinds, &QButtonGroup::idClicked, this, [this] { FilterChanged(); });

    m_pCodes = new QComboBox(row);
    m_pCodes->setObjectName(QStringLiteral("filterCode"));
    // Wide enough for a code and the start of its subject; the list that opens shows them whole.
    m_pCodes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pCodes->setMinimumContentsLength(14);
    m_pCodes->setToolTip(QStringLiteral("Nur Meldungen dieses Codes zeigen"));
    layout->addWidget(m_pCodes);
    connect(m_pCodes, &QComboBox::activated, this, [this] { FilterChanged(); });

    m_pSearch = new QLineEdit(row);
    m_pSearch->setObjectName(QStringLiteral("filterSearch"));
    m_pSearch->setPlaceholderText(QStringLiteral("Suchen …"));
    m_pSearch->setClearButtonEnabled(true);
    m_pSearch->setMinimumWidth(m_pSearch->fontMetrics().averageCharWidth() * 10);
    layout->addWidget(m_pSearch, 1);
    // A search reads every line: it waits until the typing pauses.
    m_pSearchDelay = new QTimer(this);
    m_pSearchDelay->setSingleShot(true);
    m_pSearchDelay->setInterval(250);
    connect(m_pSearch, &QLineEdit::textChanged, m_pSearchDelay, qOverload<>(&QTimer::start));
    connect(m_pSearchDelay, &QTimer::timeout, this, [this] { FilterChanged(); });
    connect(m_pSearch, &QLineEdit::returnPressed, this, [this] {
        m_pSearchDelay->stop();
        FilterChanged();
    });

    UpdateKindCounts();
    FillCodes();
}

void MessagePanel::SetModel(const FindingStore& store, MessageListModel* model, const CheckRun& run) {
    m_pStore = &store;
    m_pRun = &run;
    m_pFilter = new MessageFilterModel(store, this);
    m_pFilter->setSourceModel(model);
    m_pList->SetMessageModel(model, m_pFilter);
    m_pHeader->setModel(model);
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowCurrent(); });
}

void MessagePanel::BeginRun(const QString& billingFile) {
    m_billingFile = billingFile.toStdString();
    m_pPane->SetFile(billingFile);
    m_pPane->Clear();
    m_pCodes->setCurrentIndex(0);
    if (m_pFilter) m_pFilter->SetCode({});
    m_pStatus->clear();
}

void MessagePanel::EndRun(const QString& status) {
    m_pStatus->setText(status);
    UpdateKindCounts();
    FillCodes();
}

QString MessagePanel::Status() const { return m_pStatus->text(); }

QString RunStatusText(const RunOutcome& outcome, std::size_t errors, std::size_t warnings, std::size_t records,
                      double seconds) {
    if (!outcome.Checked()) return ToQString(outcome.message);
    if (errors == 0 && warnings == 0) return QStringLiteral("Keine Fehler oder Warnungen gefunden.");
    const QLocale german(QLocale::German);
    return QStringLiteral("%1 Fehler, %2 %3 in %4 %5 (%6 s)")
        .arg(Count(errors), Count(warnings), warnings == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen"),
             Count(records), records == 1 ? QStringLiteral("Satz") : QStringLiteral("Sätzen"),
             german.toString(seconds, 'f', 1));
}

void MessagePanel::UpdateKindCounts() {
    const std::size_t errors = m_pStore ? m_pStore->Errors() : 0;
    const std::size_t warnings = m_pStore ? m_pStore->Warnings() : 0;
    const std::size_t all = m_pStore ? m_pStore->Count() : 0;
    m_pAlle->setText(QStringLiteral("Alle (%1)").arg(Count(all)));
    m_pFehler->setText(QStringLiteral("Fehler (%1)").arg(Count(errors)));
    m_pWarnungen->setText(QStringLiteral("Warnungen (%1)").arg(Count(warnings)));
}

void MessagePanel::FillCodes() {
    const QString current = m_pCodes->currentData().toString();
    m_pCodes->clear();
    m_pCodes->addItem(QStringLiteral("Alle Codes"), QString());
    if (!m_pStore) return;
    // One entry per code, with the number of its findings in this run.
    std::map<std::string_view, std::pair<std::size_t, std::vector<const MessageDef*>>> codes;
    const auto all = AllMessages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::size_t n = m_pStore->PerEntry()[i];
        if (n == 0) continue;
        auto& [count, defs] = codes[all[i].code];
        count += n;
        defs.push_back(&all[i]);
    }
    for (const auto& [code, entry] : codes)
        m_pCodes->addItem(
            QStringLiteral("%1 %2 (%3)").arg(ToQString(code), CodeSubject(entry.second), Count(entry.first)),
            ToQString(code));
    const int keep = m_pCodes->findData(current);
    m_pCodes->setCurrentIndex(keep >= 0 ? keep : 0);
    m_pCodes->view()->setMinimumWidth(m_pCodes->view()->sizeHintForColumn(0) + 2 * m_pCodes->view()->frameWidth());
}

void MessagePanel::FilterChanged() {
    if (!m_pFilter) return;
    // The selected finding stays selected when the filter keeps it.
    const QModelIndex current = m_pFilter->mapToSource(m_pList->currentIndex());
    m_pFilter->SetKind(static_cast<MessageFilterModel::Kind>(m_pKinds->checkedId()));
    m_pFilter->SetCode(m_pCodes->currentData().toString().toStdString());
    m_pFilter->SetSearch(m_pSearch->text());
    const QModelIndex again = m_pFilter->mapFromSource(current);
    if (again.isValid()) {
        m_pList->setCurrentIndex(again);
        m_pList->scrollTo(again, QAbstractItemView::PositionAtCenter);
    }
    m_pShown->setText(m_pFilter->ShowsAll()
                          ? QString()
                          : QStringLiteral("%1 angezeigt").arg(Count(static_cast<std::size_t>(m_pFilter->rowCount()))));
}

void MessagePanel::ShowCurrent() {
    if (!m_pStore || !m_pFilter) return;
    const QModelIndex source = m_pFilter->mapToSource(m_pList->currentIndex());
    if (!source.isValid()) {
        m_pPane->Clear();
        return;
    }
    if (!m_bPaneClosed && m_pPane->isHidden()) m_pPane->show();
    if (m_pPane->isVisible()) m_pPane->ShowFinding(m_pStore->At(static_cast<std::size_t>(source.row())));
}

void MessagePanel::ShowPane(bool show) {
    m_bPaneClosed = !show;
    m_pPane->setVisible(show);
    if (show) ShowCurrent();
    RememberPane();
}

bool MessagePanel::PaneShown() const { return m_pPane->isVisible(); }

void MessagePanel::RememberPane() const {
    const std::unique_ptr<QSettings> settings = UserSettings();
    settings->setValue(kPaneClosedKey, m_bPaneClosed);
    if (m_pPane->isVisible()) settings->setValue(kSplitterKey, m_pSplitter->saveState());
}

QMenu* MessagePanel::ContextMenu(const QPoint& pos) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("&Kopieren"), m_pList, &MessageListView::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_pList->selectionModel() && m_pList->selectionModel()->hasSelection());
    QAction* all = menu->addAction(QStringLiteral("Alles &markieren"), m_pList, &QAbstractItemView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);

    const QModelIndex at = m_pList->indexAt(pos);
    const QString code = at.isValid() ? ToQString(MessageCode(at.data().toString().toStdString())) : QString();
    if (at.isValid() && !PaneShown())
        menu->addAction(QStringLiteral("&Satz anzeigen"), this, [this, at] {
            m_pList->setCurrentIndex(at);
            ShowPane(true);
        });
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
    bool written = false;
    QString why;
    if (file.open(QIODevice::WriteOnly)) {
        written = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? WriteCsv(file) : WriteText(file);
        why = file.errorString();
        if (written && !file.commit()) {
            written = false;
            why = file.errorString();
        }
    } else {
        why = file.errorString();
    }
    if (!written) ShowMessageBox("Fehler beim Speichern von " + path.toStdString() + ": " + why.toStdString());
    return written;
}

bool MessagePanel::WriteText(QSaveFile& file) const {
    const QAbstractItemModel* model = m_pList->model();
    const int rows = model ? model->rowCount() : 0;
    QByteArray chunk;
    for (int row = 0; row < rows; ++row) {
        chunk += model->index(row, 0).data().toString().toUtf8();
        chunk += '\n';
        if (chunk.size() >= (1 << 20) || row + 1 == rows) {
            if (file.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return file.error() == QFileDevice::NoError;
}

bool MessagePanel::WriteCsv(QSaveFile& file) const {
    if (!m_pStore || !m_pRun || !m_pFilter) return false;
    // rkcheck's table, with the same columns, of the findings the list shows.
    cli::OutStream out(file.handle());
    const std::unique_ptr<cli::FindingWriter> writer = cli::MakeCsvWriter(out);
    writer->BeginFile(m_billingFile);
    cli::CodeCounts counts;
    std::string text;
    const int rows = m_pFilter->rowCount();
    for (int row = 0; row < rows && !writer->Failed(); ++row) {
        const QModelIndex source = m_pFilter->mapToSource(m_pFilter->index(row, 0));
        const Finding finding = m_pStore->At(static_cast<std::size_t>(source.row()), text);
        counts.Add(finding.code());
        writer->Add(finding);
    }
    const RunOutcome outcome = m_pRun->Outcome();
    writer->EndFile({*m_pRun, outcome, counts});
    writer->Finish();
    return !writer->Failed();
}

}  // namespace rk
