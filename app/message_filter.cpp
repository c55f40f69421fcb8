/*
 * Provides a case-insensitive search on UTF-8 text and a flat proxy model that shows a subset of
 * the FindingStore's rows. With no filter set, the proxy passes every source row through;
 * otherwise it keeps an ascending list of the accepted source rows. Each setter rebuilds that list
 * inside a model reset, while rows inserted into the source are tested and appended without a
 * reset. Accepts reads entries and lines from the store by source row number, so the source
 * model's rows must match the store's indices.
 */
#include "app/message_filter.h"

#include <algorithm>

namespace rk {

// Folds ASCII A–Z and the Latin-1 capitals encoded as 0xC3 0x80..0x9E except ×; e.g. "Ä" (C3 84)
// becomes "ä" (C3 A4); every other byte stays as it is.
std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            // U+00C0..U+00DE but U+00D7: their small letters lie 0x20 further.
            auto& next = reinterpret_cast<unsigned char&>(out[++i]);
            if (next >= 0x80 && next <= 0x9E && next != 0x97) next = static_cast<unsigned char>(next + 0x20);
        }
    }
    return out;
}

namespace {

// The lower-case form of a byte that follows `previous`.
inline unsigned char Fold(unsigned char previous, unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // The same rule as FoldCase, decided by the byte before, so the text can be folded while it is
    // scanned without a copy.
    if (previous == 0xC3 && c >= 0x80 && c <= 0x9E && c != 0x97) return static_cast<unsigned char>(c + 0x20);
    return c;
}

}  // namespace

bool ContainsFolded(std::string_view text, std::string_view folded) {
    if (folded.empty()) return true;
    if (folded.size() > text.size()) return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* n = reinterpret_cast<const unsigned char*>(folded.data());
    // The first byte in either case (a lead byte of two-byte letters is the same in both).
    const unsigned char first = n[0];
    // A match can start with the needle's first byte or with its ASCII capital; a 0xC3 lead byte
    // is the same in both cases.
    const unsigned char upper = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 32) : first;
    const std::size_t last = text.size() - folded.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (t[i] != first && t[i] != upper) continue;
        std::size_t k = 1;
        while (k < folded.size() && Fold(t[i + k - 1], t[i + k]) == n[k]) ++k;
        if (k == folded.size()) return true;
    }
    return false;
}

MessageFilterModel::MessageFilterModel(const FindingStore& store, QObject* parent)
    : QAbstractProxyModel(parent), m_store(store), m_codeEntries(AllMessages().size(), false) {}

void MessageFilterModel::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    // Cuts every connection from the old source to this proxy before the new one is connected.
    if (sourceModel()) disconnect(sourceModel(), nullptr, this, nullptr);
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this, &MessageFilterModel::SourceRowsInserted);
        // A reset of the source is mirrored as a reset of this model, with the row list emptied in
        // between.
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            m_rows.clear();
            m_sourceRows = 0;
            endResetModel();
        });
    }
    m_rows.clear();
    m_sourceRows = 0;
    endResetModel();
    // Filters the rows that the new source already has.
    Refilter();
}

void MessageFilterModel::SetKind(Kind kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    Refilter();
}

void MessageFilterModel::SetCode(const std::string& code) {
    if (code == m_code) return;
    m_code = code;
    const auto all = AllMessages();
    // Marks every catalogue entry with this code, since several entries may share one; an empty
    // code marks none.
    for (std::size_t i = 0; i < all.size(); ++i) m_codeEntries[i] = !code.empty() && all[i].code == code;
    Refilter();
}

void MessageFilterModel::SetSearch(const QString& text) {
    std::string needle = FoldCase(text.toStdString());
    if (needle == m_needle) return;
    m_needle = std::move(needle);
    Refilter();
}

bool MessageFilterModel::Accepts(std::size_t row) const {
    const FindingStore::Entry& e = m_store.At(row);
    if (m_kind == Kind::Errors && !e.IsError()) return false;
    if (m_kind == Kind::Warnings && !e.IsWarning()) return false;
    // A finding without a catalogue entry (def < 0) never passes a code filter.
    if (!m_code.empty() && (e.def < 0 || !m_codeEntries[static_cast<std::size_t>(e.def)])) return false;
    if (!m_needle.empty() && !ContainsFolded(m_store.Line(row), m_needle)) return false;
    return true;
}

void MessageFilterModel::Refilter() {
    beginResetModel();
    // With no filter set, rows map one to one and m_rows stays empty.
    m_all = m_kind == Kind::All && m_code.empty() && m_needle.empty();
    m_rows.clear();
    // Gives back the memory of a list that may have held millions of rows.
    m_rows.shrink_to_fit();
    m_sourceRows = sourceModel() ? sourceModel()->rowCount() : 0;
    if (!m_all)
        for (int row = 0; row < m_sourceRows; ++row)
            if (Accepts(static_cast<std::size_t>(row))) m_rows.push_back(static_cast<std::uint32_t>(row));
    endResetModel();
}

void MessageFilterModel::SourceRowsInserted(const QModelIndex& parent, int first, int last) {
    if (parent.isValid()) return;
    if (m_all) {
        beginInsertRows({}, first, last);
        // In pass-through mode the count follows the source; e.g. rows 100 to 149 inserted give
        // 150 rows.
        m_sourceRows = last + 1;
        endInsertRows();
        return;
    }
    std::vector<std::uint32_t> added;
    for (int row = first; row <= last; ++row)
        if (Accepts(static_cast<std::size_t>(row))) added.push_back(static_cast<std::uint32_t>(row));
    // Updated even when no row passes, so that mapFromSource accepts the new rows.
    m_sourceRows = last + 1;
    if (added.empty()) return;
    const int at = static_cast<int>(m_rows.size());
    // Appending keeps m_rows ascending only while new source rows come after those already seen,
    // which mapFromSource's binary search relies on.
    beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
    m_rows.insert(m_rows.end(), added.begin(), added.end());
    endInsertRows();
}

int MessageFilterModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return m_all ? m_sourceRows : static_cast<int>(m_rows.size());
}

int MessageFilterModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QModelIndex MessageFilterModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= rowCount()) return {};
    return createIndex(row, 0);
}

QModelIndex MessageFilterModel::parent(const QModelIndex&) const { return {}; }

QModelIndex MessageFilterModel::mapToSource(const QModelIndex& proxy) const {
    if (!proxy.isValid() || !sourceModel() || proxy.row() >= rowCount()) return {};
    const int row = m_all ? proxy.row() : static_cast<int>(m_rows[static_cast<std::size_t>(proxy.row())]);
    return sourceModel()->index(row, 0);
}

QModelIndex MessageFilterModel::mapFromSource(const QModelIndex& source) const {
    if (!source.isValid() || source.row() >= m_sourceRows) return {};
    if (m_all) return index(source.row(), 0);
    // lower_bound needs m_rows to be ascending, as Refilter builds it.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), static_cast<std::uint32_t>(source.row()));
    // A source row that the filter rejected has no row in the proxy.
    if (it == m_rows.end() || *it != static_cast<std::uint32_t>(source.row())) return {};
    return index(static_cast<int>(it - m_rows.begin()), 0);
}

}  // namespace rk
