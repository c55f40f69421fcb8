/*
 * Builds the message panel: a filter row (kind buttons, a code box, a search field that waits for
 * typing to pause), the list in a frame under a one-column header, a record pane in a splitter
 * below it, and a status line. SetModel must come before filtering works: it puts a
 * MessageFilterModel over the list model and opens the pane's display on each change of the
 * current row. Until then m_store and m_filter are null, and the methods that use them return
 * early or show zero counts. BeginRun resets the pane and the code filter; EndRun sets the status
 * and refreshes counts and codes. The pane's open or closed state and the splitter sizes persist
 * in the user settings.
 */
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

// Returns "" when the dialog is cancelled; SaveList then writes nothing.
QString ChooseSaveFileWithDialog(QWidget* parent, const QString& proposal) {
    const QString text = QStringLiteral("Textdateien (*.txt)");
    const QString csv = QStringLiteral("CSV-Dateien für Tabellen (*.csv)");
    // Preselects the text filter; the dialog writes the filter the user chose back into `chosen`.
    QString chosen = text;
    QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Liste speichern unter"), proposal,
                                                text + QStringLiteral(";;") + csv, &chosen);
    // The kind of file follows the name: a table chosen without ".csv" gets it.
    if (!path.isEmpty() && chosen == csv && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    return path;
}

// German digit grouping: 1234567 becomes "1.234.567".
QString Count(std::size_t n) { return QLocale(QLocale::German).toString(static_cast<qulonglong>(n)); }

// What a code's findings are about, briefly: the names of their fields, or their meaning.
QString CodeSubject(const std::vector<const MessageDef*>& defs) {
    // Uses the field's name when the entry has a field, otherwise its meaning. A trailing period
    // is dropped and duplicate names appear once.
    QStringList names;
    for (const MessageDef* def : defs) {
        QString name = def->field ? ToQString(def->field->name) : ToQString(def->meaning);
        if (name.endsWith(QLatin1Char('.'))) name.chop(1);
        if (!names.contains(name)) names << name;
    }
    QString subject = names.join(QStringLiteral(", "));
    // A subject over 48 characters keeps its first 47, with trailing blanks trimmed, plus " …".
    if (subject.size() > 48) subject = subject.left(47).trimmed() + QStringLiteral(" …");
    return subject;
}

}  // namespace

MessagePanel::MessagePanel(int minimumListHeight, QWidget* parent)
    : QWidget(parent), m_chooseSaveFile(ChooseSaveFileWithDialog) {
    setObjectName(QStringLiteral("messagePanel"));
    auto* filterRow = new QWidget(this);
    // m_store is still null here, so the buttons show zero counts and the code box holds only
    // "Alle Codes".
    BuildFilterRow(filterRow);

    // The header with its one column above the list view, in one frame, like a report-style list.
    auto* listFrame = new QFrame(this);
    listFrame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_header = new QHeaderView(Qt::Horizontal, listFrame);
    m_header->setObjectName(QStringLiteral("listHeader"));
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_list = new MessageListView(listFrame);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMinimumHeight(minimumListHeight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* listLayout = new QVBoxLayout(listFrame);
    listLayout->setContentsMargins(1, 1, 1, 1);
    listLayout->setSpacing(0);
    listLayout->addWidget(m_header);
    listLayout->addWidget(m_list, 1);

    m_pane = new RecordPane(this);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Neither part can be dragged shut; the pane closes only through ShowPane.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(listFrame);
    m_splitter->addWidget(m_pane);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLine"));
    // Status texts are never read as rich text.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // How many lines a filter leaves, at the right of the status line.
    m_shown = new QLabel(this);
    m_shown->setObjectName(QStringLiteral("filterShown"));
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_shown);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(filterRow);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(statusRow);

    // The pane stays as the user left it the last time: closed, or open at that size.
    const std::unique_ptr<QSettings> settings = UserSettings();
    m_paneClosed = settings->value(kPaneClosedKey, false).toBool();
    // With no saved state the byte array is empty, restoreState fails and the default 3:2 stretch
    // applies.
    m_splitter->restoreState(settings->value(kSplitterKey).toByteArray());
    // Hidden even when m_paneClosed is false; ShowCurrent opens it on the first selection.
    m_pane->hide();  // until a message is selected
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { RememberPane(); });
    connect(m_pane, &RecordPane::CloseRequested, this, [this] { ShowPane(false); });

    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The unique_ptr deletes the menu once exec returns, so a menu per right click does not
        // pile up under the panel.
        const std::unique_ptr<QMenu> menu(ContextMenu(pos));
        menu->exec(m_list->viewport()->mapToGlobal(pos));
    });
    // Enter stays with "&Prüfen", as everywhere in the window but on a button.
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { ShowPane(true); });
}

void MessagePanel::BuildFilterRow(QWidget* row) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_kinds = new QButtonGroup(this);
    auto kind = [&](const char* name, MessageFilterModel::Kind k) {
        auto* button = new QToolButton(row);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // The button id is the Kind's integer value, which lets FilterChanged cast checkedId
        // straight back to a Kind.
        m_kinds->addButton(button, static_cast<int>(k));
        layout->addWidget(button);
        return button;
    };
    m_allButton = kind("filterAlle", MessageFilterModel::Kind::All);
    m_errorsButton = kind("filterFehler", MessageFilterModel::Kind::Errors);
    m_warningsButton = kind("filterWarnungen", MessageFilterModel::Kind::Warnings);
    // QButtonGroup is exclusive by default, so exactly one kind stays checked from here on.
    m_allButton->setChecked(true);
    connect(m_kinds, &QButtonGroup::idClicked, this, [this] { FilterChanged(); });

    m_codes = new QComboBox(row);
    m_codes->setObjectName(QStringLiteral("filterCode"));
    // Wide enough for a code and the start of its subject; the list that opens shows them whole.
    m_codes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_codes->setMinimumContentsLength(14);
    m_codes->setToolTip(QStringLiteral("Nur Meldungen dieses Codes zeigen"));
    layout->addWidget(m_codes);
    // activated fires only on a user choice, not on setCurrentIndex, so BeginRun and FillCodes do
    // not refilter through it.
    connect(m_codes, &QComboBox::activated, this, [this] { FilterChanged(); });

    m_search = new QLineEdit(row);
    m_search->setObjectName(QStringLiteral("filterSearch"));
    m_search->setPlaceholderText(QStringLiteral("Suchen …"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(m_search->fontMetrics().averageCharWidth() * 10);
    layout->addWidget(m_search, 1);
    // A search reads every line: it waits until the typing pauses.
    m_searchDelay = new QTimer(this);
    m_searchDelay->setSingleShot(true);
    m_searchDelay->setInterval(250);
    // Each keystroke restarts the single-shot timer, so the filter runs 250 ms after the last key.
    connect(m_search, &QLineEdit::textChanged, m_searchDelay, qOverload<>(&QTimer::start));
    connect(m_searchDelay, &QTimer::timeout, this, [this] { FilterChanged(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Return filters at once and stops the pending timer, so no second refilter follows.
        m_searchDelay->stop();
        FilterChanged();
    });

    UpdateKindCounts();
    FillCodes();
}

void MessagePanel::SetModel(const FindingStore& store, MessageListModel* model, const CheckRun& run) {
    m_store = &store;
    m_run = &run;
    m_filter = new MessageFilterModel(store, this);
    m_filter->setSourceModel(model);
    m_list->SetMessageModel(model, m_filter);
    m_header->setModel(model);
    // The selection model exists only after SetMessageModel has set the view's model, so this
    // connection must come after it.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { ShowCurrent(); });
}

void MessagePanel::BeginRun(const QString& billingFile) {
    m_billingFile = billingFile.toStdString();
    m_pane->SetFile(billingFile);
    m_pane->Clear();
    // setCurrentIndex does not emit activated, so the filter's code is cleared directly; kind and
    // search text stay as they were.
    m_codes->setCurrentIndex(0);
    if (m_filter) m_filter->SetCode({});
    m_status->clear();
}

void MessagePanel::EndRun(const QString& status) {
    m_status->setText(status);
    // Counts and codes are refreshed only at the end of a run, not while its lines arrive.
    UpdateKindCounts();
    FillCodes();
}

QString MessagePanel::Status() const { return m_status->text(); }

QString RunStatusText(const RunOutcome& outcome, std::size_t errors, std::size_t warnings, std::size_t records,
                      double seconds) {
    // A run that did not finish checking reports the outcome's message. Otherwise, e.g. 3 errors,
    // 1 warning, 1200 records and 2.46 s give "3 Fehler, 1 Warnung in 1.200 Sätzen (2,5 s)".
    if (!outcome.Checked()) return ToQString(outcome.message);
    if (errors == 0 && warnings == 0) return QStringLiteral("Keine Fehler oder Warnungen gefunden.");
    const QLocale german(QLocale::German);
    return QStringLiteral("%1 Fehler, %2 %3 in %4 %5 (%6 s)")
        .arg(Count(errors), Count(warnings), warnings == 1 ? QStringLiteral("Warnung") : QStringLiteral("Warnungen"),
             Count(records), records == 1 ? QStringLiteral("Satz") : QStringLiteral("Sätzen"),
             german.toString(seconds, 'f', 1));
}

void MessagePanel::UpdateKindCounts() {
    const std::size_t errors = m_store ? m_store->Errors() : 0;
    const std::size_t warnings = m_store ? m_store->Warnings() : 0;
    const std::size_t all = m_store ? m_store->Count() : 0;
    m_allButton->setText(QStringLiteral("Alle (%1)").arg(Count(all)));
    m_errorsButton->setText(QStringLiteral("Fehler (%1)").arg(Count(errors)));
    m_warningsButton->setText(QStringLiteral("Warnungen (%1)").arg(Count(warnings)));
}

void MessagePanel::FillCodes() {
    // The selected code is remembered by its data so the same code is selected again after the
    // refill; if it has no findings now, index 0, "Alle Codes", is selected.
    const QString current = m_codes->currentData().toString();
    m_codes->clear();
    m_codes->addItem(QStringLiteral("Alle Codes"), QString());
    if (!m_store) return;
    // One entry per code, with the number of its findings in this run.
    std::map<std::string_view, std::pair<std::size_t, std::vector<const MessageDef*>>> codes;
    const auto all = AllMessages();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // PerEntry is indexed like the catalogue from AllMessages: one count per catalogue entry.
        const std::size_t n = m_store->PerEntry()[i];
        if (n == 0) continue;
        // Several catalogue entries can share a code. Their counts add up: F32 for field A with 3
        // findings and for field B with 2 becomes "F32 A, B (5)", and the map orders codes
        // ascending.
        auto& [count, defs] = codes[all[i].code];
        count += n;
        defs.push_back(&all[i]);
    }
    for (const auto& [code, entry] : codes)
        m_codes->addItem(
            QStringLiteral("%1 %2 (%3)").arg(ToQString(code), CodeSubject(entry.second), Count(entry.first)),
            ToQString(code));
    const int keep = m_codes->findData(current);
    m_codes->setCurrentIndex(keep >= 0 ? keep : 0);
    // The popup is at least as wide as its widest item, though the box itself stays narrow.
    m_codes->view()->setMinimumWidth(m_codes->view()->sizeHintForColumn(0) + 2 * m_codes->view()->frameWidth());
}

void MessagePanel::FilterChanged() {
    if (!m_filter) return;
    // The selected finding stays selected when the filter keeps it.
    const QModelIndex current = m_filter->mapToSource(m_list->currentIndex());
    m_filter->SetKind(static_cast<MessageFilterModel::Kind>(m_kinds->checkedId()));
    m_filter->SetCode(m_codes->currentData().toString().toStdString());
    m_filter->SetSearch(m_search->text());
    const QModelIndex again = m_filter->mapFromSource(current);
    // An index the new filter hides maps to an invalid index; then the current row is not set
    // here.
    if (again.isValid()) {
        m_list->setCurrentIndex(again);
        m_list->scrollTo(again, QAbstractItemView::PositionAtCenter);
    }
    // The count label is empty while every finding is shown, otherwise e.g. "1.234 angezeigt".
    m_shown->setText(m_filter->ShowsAll()
                         ? QString()
                         : QStringLiteral("%1 angezeigt").arg(Count(static_cast<std::size_t>(m_filter->rowCount()))));
}

void MessagePanel::ShowCurrent() {
    if (!m_store || !m_filter) return;
    const QModelIndex source = m_filter->mapToSource(m_list->currentIndex());
    // With no current row the pane is cleared but keeps its visibility.
    if (!source.isValid()) {
        m_pane->Clear();
        return;
    }
    // The first selection opens the pane unless the user closed it.
    if (!m_paneClosed && m_pane->isHidden()) m_pane->show();
    // A hidden pane is not filled; ShowPane(true) fills it when it opens.
    if (m_pane->isVisible()) m_pane->ShowFinding(m_store->At(static_cast<std::size_t>(source.row())));
}

void MessagePanel::ShowPane(bool show) {
    m_paneClosed = !show;
    m_pane->setVisible(show);
    if (show) ShowCurrent();
    RememberPane();
}

bool MessagePanel::PaneShown() const { return m_pane->isVisible(); }

void MessagePanel::RememberPane() const {
    const std::unique_ptr<QSettings> settings = UserSettings();
    settings->setValue(kPaneClosedKey, m_paneClosed);
    // Splitter sizes are stored only while the pane is visible, so a closed pane does not
    // overwrite the sizes of the open one.
    if (m_pane->isVisible()) settings->setValue(kSplitterKey, m_splitter->saveState());
}

// The caller owns the returned menu.
QMenu* MessagePanel::ContextMenu(const QPoint& pos) {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("&Kopieren"), m_list, &MessageListView::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(m_list->selectionModel() && m_list->selectionModel()->hasSelection());
    QAction* all = menu->addAction(QStringLiteral("Alles &markieren"), m_list, &QAbstractItemView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);

    const QModelIndex at = m_list->indexAt(pos);
    // The code comes from the row's displayed text; a line without one gets no help entry.
    const QString code = at.isValid() ? ToQString(MessageCode(at.data().toString().toStdString())) : QString();
    if (at.isValid() && !PaneShown())
        menu->addAction(QStringLiteral("&Satz anzeigen"), this, [this, at] {
            m_list->setCurrentIndex(at);
            ShowPane(true);
        });
    if (!code.isEmpty()) {
        menu->addSeparator();
        menu->addAction(QStringLiteral("&Hilfe zu %1").arg(code), this, [this, code] { Q_EMIT HelpRequested(code); });
    }
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Liste &speichern unter …"), this, &MessagePanel::SaveList);
    // Saving is disabled when the filter shows no rows.
    save->setEnabled(m_list->model() && m_list->model()->rowCount() > 0);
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
        // A name ending in ".csv" (any case) is written as a table; any other name is written as
        // plain text.
        written = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) ? WriteCsv(file) : WriteText(file);
        // Read after writing so a write error is reported; a failed commit replaces it with its
        // own error.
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
    const QAbstractItemModel* model = m_list->model();
    // Writes the view's model, i.e. only the rows the filter shows, as UTF-8 lines each ending in
    // '\n'.
    const int rows = model ? model->rowCount() : 0;
    QByteArray chunk;
    for (int row = 0; row < rows; ++row) {
        chunk += model->index(row, 0).data().toString().toUtf8();
        chunk += '\n';
        // Writes in chunks of about 1 MiB and at the last row, so memory stays near one chunk;
        // with no rows the file is empty.
        if (chunk.size() >= (1 << 20) || row + 1 == rows) {
            if (file.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return file.error() == QFileDevice::NoError;
}

bool MessagePanel::WriteCsv(QSaveFile& file) const {
    // Before SetModel there is nothing to write, and the save is reported as failed.
    if (!m_store || !m_run || !m_filter) return false;
    // rkcheck's table, with the same columns, of the findings the list shows.
    cli::OutStream out(file.handle());
    const std::unique_ptr<cli::FindingWriter> writer = cli::MakeCsvWriter(out);
    writer->BeginFile(m_billingFile);
    cli::CodeCounts counts;
    std::string text;
    const int rows = m_filter->rowCount();
    // Stops at the first failed write.
    for (int row = 0; row < rows && !writer->Failed(); ++row) {
        const QModelIndex source = m_filter->mapToSource(m_filter->index(row, 0));
        // `text` is a buffer reused for every row.
        const Finding finding = m_store->At(static_cast<std::size_t>(source.row()), text);
        // Only the findings shown are counted, so the totals the writer gets at EndFile match the
        // table's rows.
        counts.Add(finding.code());
        writer->Add(finding);
    }
    const RunOutcome outcome = m_run->Outcome();
    writer->EndFile({*m_run, outcome, counts});
    writer->Finish();
    return !writer->Failed();
}

}  // namespace rk
