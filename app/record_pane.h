#pragma once
// The pane below the message list: the line of the billing file behind the selected message,
// in a fixed-pitch font under a column ruler, its field marked and named in words, and the other
// lines of the same slip around it.

#include "app/finding_store.h"
#include "app/record_reader.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace rk {

class RecordPane : public QWidget {
    Q_OBJECT
public:
    explicit RecordPane(QWidget* parent = nullptr);

    /// The billing file of the run whose findings the pane shows, as it was when the run read it.
    void SetFile(const QString& path);
    /// Shows the line of a finding.
    void ShowFinding(const FindingStore::Entry& entry);
    /// Shows nothing but a hint.
    void Clear();

    /// The line under the title: where the line is and what the finding is about, in words.
    QString Title() const;
    /// The lines shown, each after its line number.
    QString Text() const;
    /// The column ruler above them (two lines: every tenth column numbered, every column's digit).
    QString Ruler() const;
    /// The field's characters as marked in Text() (start, length); length 0 when none.
    std::pair<int, int> MarkedField() const { return m_marked; }

Q_SIGNALS:
    /// The user closed the pane.
    void CloseRequested();

private:
    void ScrollToField();

    QLabel* m_title = nullptr;
    QPlainTextEdit* m_ruler = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QToolButton* m_close = nullptr;
    QString m_path;
    qint64 m_size = -1;
    QDateTime m_modified;
    std::pair<int, int> m_marked{0, 0};
};

/// The words for what a finding is about: "Feld Diagnose-Datum, Spalte 31–34: 2806" for a field
/// (its value as `line`, the finding's line, holds it), "betrifft den ganzen Schein" and the
/// like without one.
QString AboutInWords(const FindingStore::Entry& entry, std::string_view line);

/// A line's bytes as one character each, so that columns stay columns: CP850 (the code page of
/// the names in the file) for bytes from 128 on, a middle dot for control characters.
QString BytesAsColumns(std::string_view bytes);

}  // namespace rk
