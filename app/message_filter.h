#pragma once
// What the list shows of a run's findings: all of them, the errors or the warnings; those of one
// code; those whose line contains a text. A proxy over the list model that keeps the rows it
// shows as numbers, so that a filter over a million findings is a scan of their small records.

#include "app/finding_store.h"

#include <QAbstractProxyModel>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace rk {

class MessageFilterModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    enum class Kind { All, Errors, Warnings };

    explicit MessageFilterModel(const FindingStore& store, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;

    void SetKind(Kind kind);
    /// Only findings of this code ("F32"); "" for every code.
    void SetCode(const std::string& code);
    /// Only lines that contain `text`, letters compared without regard to case; "" for all.
    void SetSearch(const QString& text);
    Kind GetKind() const { return m_kind; }
    const std::string& Code() const { return m_code; }

    /// True when finding `row` of the store passes the filter.
    bool Accepts(std::size_t row) const;
    /// True when every finding is shown.
    bool ShowsAll() const { return m_all; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex mapToSource(const QModelIndex& proxy) const override;
    QModelIndex mapFromSource(const QModelIndex& source) const override;

private:
    void Refilter();
    void SourceRowsInserted(const QModelIndex& parent, int first, int last);

    const FindingStore& m_store;
    Kind m_kind = Kind::All;
    std::string m_code;
    std::vector<bool> m_codeEntries;  // catalogue entries of m_code
    std::string m_needle;             // folded
    bool m_all = true;
    std::vector<std::uint32_t> m_rows;  // source rows shown, ascending (unless m_all)
    int m_sourceRows = 0;
};

/// Letters of UTF-8 text made lower case for a search that ignores case: A–Z and the Latin-1
/// capitals (Ä, Ö, Ü, …); every other byte stays.
std::string FoldCase(std::string_view text);

/// True when `text`, its letters made lower case as by FoldCase, contains `folded` (a text made
/// lower case by FoldCase). Makes no copy of `text`.
bool ContainsFolded(std::string_view text, std::string_view folded);

}  // namespace rk
