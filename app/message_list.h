#pragma once
// The message list of the window: a list model over the lines of the run, and the run's message
// log that tells the model about new lines in batches, so that a run with a million lines stays
// smooth while its lines still appear as it goes.

#include "app/finding_store.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QListView>

#include <functional>

namespace rk {

/// The code of a message line ("F32", "W02"), or "" when the line has none. The code follows
/// the record counter (five digits or more), a blank, the voucher number (five characters) and
/// a blank. For lines that came without a finding; a finding names its code.
std::string_view MessageCode(std::string_view line);
/// The code letter of a message line ('F', 'W'), or 0 when the line has none.
char MessageCodeLetter(std::string_view line);

class MessageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit MessageListModel(const FindingStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Shows the lines appended to the store since the last call. True when a line longer
    /// than all before came with them.
    bool SyncRows();
    /// Call around emptying the store.
    void BeginClear();
    void EndClear();

    /// Characters of the longest line shown.
    std::size_t LongestLine() const { return m_longest; }
    /// Size of every item: the width of the longest line and the height of one line.
    void SetItemMetrics(int charWidth, int fixedWidth, int height);

private:
    const FindingStore& m_store;
    int m_rows = 0;
    std::size_t m_longest = 0;
    int m_charWidth = 0;
    int m_fixedWidth = 0;
    int m_height = 0;
    QIcon m_iconFehler;
    QIcon m_iconWarnung;
};

/// The list of message lines: one line per item in a fixed-width font, an icon for errors and
/// warnings, as wide as the longest line (scrolling sideways rather than cutting lines).
class MessageListView : public QListView {
    Q_OBJECT
public:
    explicit MessageListView(QWidget* parent = nullptr);
    /// `model` holds every line; the view shows `shown`, a filter over it.
    void SetMessageModel(MessageListModel* model, QAbstractItemModel* shown);
    /// Shows the lines that came since the last call and scrolls to the last one.
    void ShowNewLines();

    /// The selected lines in list order, one per line.
    QString SelectedText() const;
    /// Puts the selected lines on the clipboard (Ctrl+C).
    void CopySelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MessageListModel* m_model = nullptr;
};

/// The run's message log in the window. Keeps the findings (it is the store the model reads) and
/// calls `batch` when new lines have waited long enough to be shown (about 20 times a second).
class WindowMessageLog : public FindingStore {
public:
    static constexpr int kBatchMs = 50;

    WindowMessageLog() { m_clock.start(); }
    void SetModel(MessageListModel* model) { m_model = model; }
    void SetBatchHandler(std::function<void()> batch) { m_batch = std::move(batch); }

    void Add(const Finding& finding) override;
    void Clear() override;

    /// True when the last batch is long enough ago; restarts the clock then.
    bool BatchDue();
    /// Milliseconds between batches (kBatchMs unless changed).
    void SetBatchInterval(int ms) { m_intervalMs = ms; }

private:
    MessageListModel* m_model = nullptr;
    std::function<void()> m_batch;
    QElapsedTimer m_clock;
    int m_intervalMs = kBatchMs;
};

}  // namespace rk
