/*
 * Finds the code in a message line and shows the run's findings in a list. MessageListModel shows
 * lines of the FindingStore as rows, but only as many as it has been told about: SyncRows extends
 * its row count up to the store's count, and BeginClear and EndClear wrap the emptying of the
 * store in a model reset. WindowMessageLog is that store. On each Add it checks its clock and
 * calls the batch handler at most once per interval. MessageListView gives every row one fixed
 * size from font metrics and copies selections that span many ranges.
 */
#include "app/message_list.h"

#include "platform/utf8.h"
#include "print/qt_string.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QStyle>

#include <algorithm>
#include <limits>
#include <vector>

namespace rk {

// Skips the record counter, which must be at least five digits followed by a blank. For "00012
// AB12C F32 Text", i stops at 5 on the blank, the voucher ends at 11, and the code is bytes 12 to
// 14, "F32".
std::string_view MessageCode(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i < 5 || i >= line.size() || line[i] != ' ') return {};
    ++i;
    // The voucher number: five characters, which may be more bytes.
    for (int chars = 0; chars < 5 && i < line.size(); ++chars) {
        // Steps past a lead byte and then its UTF-8 continuation bytes (10xxxxxx), so "Ä" counts
        // as one of the five characters.
        ++i;
        while (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) ++i;
    }
    // Needs the blank and three more bytes; a line cut short returns "".
    if (i + 4 > line.size() || line[i] != ' ') return {};
    const std::string_view code = line.substr(i + 1, 3);
    // Only 'F' or 'W' followed by two digits counts as a code: "F3x" or "X32" gives "".
    const bool digits = code[1] >= '0' && code[1] <= '9' && code[2] >= '0' && code[2] <= '9';
    return (code[0] == 'F' || code[0] == 'W') && digits ? code : std::string_view();
}

char MessageCodeLetter(std::string_view line) {
    const std::string_view code = MessageCode(line);
    return code.empty() ? 0 : code[0];
}

MessageListModel::MessageListModel(const FindingStore& store, QObject* parent)
    : QAbstractListModel(parent), m_store(store) {
    QStyle* style = QApplication::style();
    m_iconFehler = style->standardIcon(QStyle::SP_MessageBoxCritical);
    m_iconWarnung = style->standardIcon(QStyle::SP_MessageBoxWarning);
}

int MessageListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // Rows past m_rows are empty even when the store already holds them; SyncRows has not shown
    // them yet.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows) return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return ToQString(m_store.Line(row));
        case Qt::DecorationRole:
            // A finding that is both an error and a warning gets the error icon.
            if (m_store.At(row).IsError()) return m_iconFehler;
            if (m_store.At(row).IsWarning()) return m_iconWarnung;
            return {};
        case Qt::SizeHintRole:
            // Until SetItemMetrics has run, there is no size hint and Qt sizes items itself.
            if (m_height <= 0) return {};
            // Width is the fixed part plus one character width per character of the longest line,
            // counting at most 100000 characters; e.g. 8 px per character and a 120-character line
            // plus 40 px gives 1000 px.
            return QSize(m_fixedWidth + m_charWidth * static_cast<int>(std::min<std::size_t>(m_longest, 100000)),
                         m_height);
        default:
            return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return QStringLiteral("Fehlerauflistung");
    return QAbstractListModel::headerData(section, orientation, role);
}

bool MessageListModel::SyncRows() {
    // Qt rows are int, so a larger store is shown only up to INT_MAX rows.
    const std::size_t count = std::min<std::size_t>(m_store.Count(), std::numeric_limits<int>::max());
    const auto first = static_cast<std::size_t>(m_rows);
    // No new lines means no insert signal, and the function returns false.
    if (count <= first) return false;
    const std::size_t before = m_longest;
    m_longest = m_store.LongestLine();
    // Appends only the new rows: with 10 rows shown and 25 stored, rows 10 to 24 are inserted.
    beginInsertRows({}, m_rows, static_cast<int>(count) - 1);
    m_rows = static_cast<int>(count);
    endInsertRows();
    return m_longest > before;
}

void MessageListModel::BeginClear() { beginResetModel(); }

void MessageListModel::EndClear() {
    // The counters are reset inside the model reset, so the view sees an empty model when the
    // reset ends.
    m_rows = 0;
    m_longest = 0;
    endResetModel();
}

void MessageListModel::SetItemMetrics(int charWidth, int fixedWidth, int height) {
    m_charWidth = charWidth;
    m_fixedWidth = fixedWidth;
    m_height = height;
}

MessageListView::MessageListView(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The lines are columns of fixed width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Keeps the point size of the widget's current font; only the family becomes fixed-width.
    fixed.setPointSizeF(font().pointSizeF());
    setFont(fixed);
}

void MessageListView::SetMessageModel(MessageListModel* model, QAbstractItemModel* shown) {
    m_model = model;
    setModel(shown);
    const QFontMetrics fm(font());
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // The fixed part is an icon plus three digit widths, and the height is the taller of a text
    // line and an icon, plus 4 px.
    model->SetItemMetrics(fm.horizontalAdvance(QLatin1Char('0')), icon + fm.horizontalAdvance(QStringLiteral("000")),
                          std::max(fm.height(), icon) + 4);
}

void MessageListView::ShowNewLines() {
    if (!m_model) return;
    // New rows lay the items out again (all of the size of the first, which the longest line
    // sets); scrolling to the end does that at once.
    m_model->SyncRows();
    scrollToBottom();
}

QString MessageListView::SelectedText() const {
    if (!model() || !selectionModel()) return {};
    // Ranges rather than single indexes: a million selected lines stay cheap.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& r : selectionModel()->selection()) ranges.emplace_back(r.top(), r.bottom());
    // Sorting by top lets the loop below emit rows in list order.
    std::sort(ranges.begin(), ranges.end());
    QStringList lines;
    int next = 0;
    for (const auto& [top, bottom] : ranges) {
        // Starting at `next` skips rows an earlier, overlapping range already emitted: for (0,5)
        // and (3,8) it emits 0–5 and then 6–8.
        for (int row = std::max(top, next); row <= bottom; ++row) lines << model()->index(row, 0).data().toString();
        next = std::max(next, bottom + 1);
    }
    return lines.join(QLatin1Char('\n'));
}

void MessageListView::CopySelection() {
    const QString text = SelectedText();
    // An empty selection leaves the clipboard unchanged.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
    // Qt's list would copy the current line only.
    if (event == QKeySequence::Copy) {
        CopySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void WindowMessageLog::Add(const Finding& finding) {
    // The store takes the finding first, so the batch handler already sees it.
    FindingStore::Add(finding);
    if (m_batch && BatchDue()) m_batch();
}

void WindowMessageLog::Clear() {
    // Without a model, the store is cleared with no reset signal.
    if (m_model) m_model->BeginClear();
    FindingStore::Clear();
    if (m_model) m_model->EndClear();
}

bool WindowMessageLog::BatchDue() {
    // Before the interval has passed, the clock keeps running; afterwards it restarts, so e.g.
    // with 50 ms, calls at 30 ms and 49 ms return false and a call at 55 ms returns true.
    if (m_clock.elapsed() < m_intervalMs) return false;
    m_clock.restart();
    return true;
}

}  // namespace rk
