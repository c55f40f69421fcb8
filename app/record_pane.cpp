/*
 * Shows the billing-file line behind a selected finding, with the other lines of its slip. SetFile
 * keeps the path and the file's size and modification time as the run saw them; ShowFinding then
 * reads the lines through ReadSlipAround and builds four things from them: a title from
 * AboutInWords, a two-line column ruler, rows with numbers in a gutter, and extra selections
 * marking the line and its field. ScrollToField brings the field into view. BytesAsColumns maps
 * each byte to exactly one character through a table built once, so text positions stay equal to
 * file columns.
 */
#include "app/record_pane.h"

#include "platform/codepage.h"
#include "print/qt_string.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace rk {
namespace {

// The table is built on the first call only; a function-local static is initialised once, even
// across threads.
const std::array<QChar, 256>& ColumnChars() {
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            if (b < 0x20 || b == 0x7F) {
                t[static_cast<std::size_t>(b)] = QChar(0x00B7);
                continue;
            }
            const char byte = static_cast<char>(b);
            const std::string utf8 = Cp850ToUtf8(std::string_view(&byte, 1));
            const QString s = ToQString(utf8);
            // A byte whose conversion does not give exactly one UTF-16 unit also becomes a middle
            // dot, so each byte always takes one column.
            t[static_cast<std::size_t>(b)] = s.size() == 1 ? s.front() : QChar(0x00B7);
        }
        return t;
    }();
    return table;
}

// Uses German digit grouping, so 12345 becomes "12.345".
QString Number(std::uint64_t n) { return QLocale(QLocale::German).toString(static_cast<qulonglong>(n)); }

}  // namespace

// The result is as long as the input. The cast to unsigned char makes bytes from 128 on index
// 128–255 rather than a negative slot.
QString BytesAsColumns(std::string_view bytes) {
    const auto& chars = ColumnChars();
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[static_cast<qsizetype>(i)] = chars[static_cast<unsigned char>(bytes[i])];
    return out;
}

QString AboutInWords(const FindingStore::Entry& entry, std::string_view line) {
    const MessageDef* def = entry.Def();
    // Columns are 1-based; column 0 means the finding names no place in the line.
    if (def && def->field && entry.column > 0) {
        const unsigned first = entry.column;
        // Length 0 counts as 1. Column 31 with length 4 gives 31–34; with length 0 or 1 it gives
        // just "Spalte 31".
        const unsigned last = entry.column + std::max<unsigned>(entry.length, 1) - 1;
        const std::string_view name = def->field->name;
        const QString text = QStringLiteral("Feld %1, Spalte %2")
                                 .arg(ToQString(name), first == last ? QString::number(first)
                                                                     : QStringLiteral("%1–%2").arg(first).arg(last));
        // The value as the line holds it.
        const std::size_t at = entry.column - 1;
        // substr of a string_view stops at the line's end, so a field cut off by the end of the
        // line yields a shorter value. A column past the end yields an empty value.
        const QString value = at < line.size() ? BytesAsColumns(line.substr(at, entry.length)) : QString();
        if (entry.length == 0 || value.isEmpty()) return text + QStringLiteral(": leer (die Zeile endet vorher)");
        if (value.trimmed().isEmpty()) return text + QStringLiteral(": leer");
        return text + QStringLiteral(": ") + value;
    }
    // Without a field or column, the definition's whole kind decides the text. Whole::None or no
    // definition gives an empty string, which ShowFinding takes as nothing to add to the title.
    if (def) {
        switch (def->whole) {
            case Whole::Record:
                return QStringLiteral("betrifft den ganzen Satz");
            case Whole::Voucher:
                return QStringLiteral("betrifft den ganzen Schein");
            case Whole::File:
                return QStringLiteral("betrifft die ganze Datei");
            case Whole::None:
                break;
        }
    }
    return {};
}

RecordPane::RecordPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordPane"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("recordTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("recordClose"));
    m_close->setText(QStringLiteral("×"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Satzanzeige schließen"));
    connect(m_close, &QToolButton::clicked, this, &RecordPane::CloseRequested);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("recordText"));
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The fixed-pitch font takes the widget's own point size so it matches the surrounding text.
    fixed.setPointSizeF(font().pointSizeF());
    m_text->setFont(fixed);

    // The ruler stays above the lines however far they scroll down, and moves sideways with them.
    m_ruler = new QPlainTextEdit(this);
    m_ruler->setObjectName(QStringLiteral("recordRuler"));
    m_ruler->setReadOnly(true);
    m_ruler->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_ruler->setTextInteractionFlags(Qt::NoTextInteraction);
    m_ruler->setFocusPolicy(Qt::NoFocus);
    m_ruler->setFont(fixed);
    m_ruler->setFrameShape(QFrame::NoFrame);
    m_ruler->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_ruler->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two text lines plus the top document margin and one pixel, enough for both ruler lines
    // without scrolling.
    m_ruler->setFixedHeight(QFontMetrics(fixed).lineSpacing() * 2 +
                            static_cast<int>(m_ruler->document()->documentMargin()) + 1);
    // Room for a slip of a few lines without scrolling.
    m_text->setMinimumHeight(QFontMetrics(fixed).lineSpacing() * 6 +
                             2 * static_cast<int>(m_text->document()->documentMargin()) + 2);
    QPalette grey = m_ruler->palette();
    grey.setColor(QPalette::Text, grey.color(QPalette::Disabled, QPalette::Text));
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    m_ruler->setPalette(grey);
    // Only the horizontal position follows the text; the ruler never scrolls vertically.
    connect(m_text->horizontalScrollBar(), &QScrollBar::valueChanged, m_ruler->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The ruler is as wide as the widest line, but the text may have a vertical scroll bar.
    connect(m_text->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { m_ruler->horizontalScrollBar()->setValue(m_text->horizontalScrollBar()->value()); });

    auto* head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(m_title, 1);
    head->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(head);
    layout->addWidget(m_ruler);
    layout->addWidget(m_text, 1);
    // Starts with the hint text rather than an empty title.
    Clear();
}

void RecordPane::SetFile(const QString& path) {
    m_path = path;
    const QFileInfo info(path);
    // A missing file gets size -1. These values are what ShowFinding compares against to tell
    // whether the file changed since the run.
    m_size = info.exists() ? info.size() : -1;
    m_modified = info.lastModified();
}

void RecordPane::Clear() {
    m_title->setText(QStringLiteral("Eine Meldung auswählen: hier erscheint ihr Satz aus der Datei."));
    m_text->clear();
    m_ruler->clear();
    m_text->setExtraSelections({});
    // Resetting the mark makes MarkedField report no field.
    m_marked = {0, 0};
}

QString RecordPane::Title() const { return m_title->text(); }
QString RecordPane::Text() const { return m_text->toPlainText(); }
QString RecordPane::Ruler() const { return m_ruler->toPlainText(); }

void RecordPane::ShowFinding(const FindingStore::Entry& entry) {
    m_marked = {0, 0};
    m_text->setExtraSelections({});
    m_ruler->clear();
    if (entry.line == 0) {
        m_title->setText(QStringLiteral("Zu dieser Meldung gehört keine Zeile der Datei."));
        m_text->clear();
        return;
    }
    // A message about a field shows the slip around its line; one about a whole voucher, record
    // or file the line alone.
    const bool field = entry.Def() && entry.Def()->field && entry.column > 0;
    // Only a finding about a field asks for the whole slip. The offset lets the reader jump
    // straight to the line.
    const SlipLines slip = ReadSlipAround(m_path.toStdString(), entry.Offset(), entry.line, field);
    QString title = QStringLiteral("Zeile %1").arg(Number(entry.line));
    if (!slip.error.empty()) {
        m_title->setText(title + QStringLiteral(": ") + ToQString(slip.error));
        m_text->clear();
        return;
    }
    // slip.focus indexes the requested line within slip.lines, gap rows included.
    const ShownLine& focus = slip.lines[slip.focus];
    const QString about = AboutInWords(entry, focus.bytes);
    if (!about.isEmpty()) title += QStringLiteral(" – ") + about;
    const QFileInfo now(m_path);
    // Compared with what SetFile saw, so an edit after the run is flagged in the title.
    if (now.size() != m_size || now.lastModified() != m_modified)
        title += QStringLiteral(" (die Datei wurde seit der Prüfung geändert)");
    m_title->setText(title);

    // A gutter with the line numbers, then the ruler and the lines.
    std::uint64_t widest = 0;
    std::size_t longest = 0;
    for (const ShownLine& l : slip.lines) {
        widest = std::max(widest, l.number);
        longest = std::max(longest, l.bytes.size());
    }
    // The gutter is the digits of the largest line number plus two spaces; numbers up to 1234 give
    // a gutter of 6.
    const int gutter = static_cast<int>(QString::number(widest).size()) + 2;
    // The ruler: every tenth column numbered (the number ends in its column), every column's
    // last digit below.
    QString tens(gutter + static_cast<int>(longest), QLatin1Char(' ')), units(gutter, QLatin1Char(' '));
    // For column 10 the text "10" is written so that its last digit falls in column 10's position.
    // The units line gets one digit per column, here '0'.
    for (std::size_t c = 1; c <= longest; ++c) {
        units += QChar(QLatin1Char(static_cast<char>('0' + c % 10)));
        if (c % 10 != 0) continue;
        const QString n = QString::number(c);
        tens.replace(gutter + static_cast<int>(c) - static_cast<int>(n.size()), static_cast<int>(n.size()), n);
    }
    // As wide as the lines below, so that both scroll sideways alike.
    m_ruler->setPlainText(tens + QStringLiteral("      \n") + units + QStringLiteral("      "));
    QStringList rows;
    int focusRow = 0;
    for (std::size_t i = 0; i < slip.lines.size(); ++i) {
        const ShownLine& l = slip.lines[i];
        // A gap with a known count says how many lines it hides. Gap(0) marks a slip end that was
        // not found within the scan limits.
        if (l.gap) {
            rows << QString(gutter, QLatin1Char(' ')) +
                        (l.skipped > 0 ? QStringLiteral("… %1 Zeilen …").arg(Number(l.skipped)) : QStringLiteral("…"));
            continue;
        }
        // focusRow counts the gap rows before it, so it equals the block number of the line in the
        // document.
        if (i == slip.focus) focusRow = static_cast<int>(rows.size());
        // The number is right-justified in gutter-2 places and followed by two spaces. This puts
        // file column c at text position gutter+c-1, which the field mark relies on.
        rows << QString::number(l.number).rightJustified(gutter - 2) + QStringLiteral("  ") + BytesAsColumns(l.bytes) +
                    (l.cut ? QStringLiteral(" …") : QString());
    }
    m_text->setPlainText(rows.join(QLatin1Char('\n')));

    // The line of the finding, and its field within it.
    QList<QTextEdit::ExtraSelection> marks;
    const QTextBlock block = m_text->document()->findBlockByNumber(focusRow);
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xff, 0xf6, 0xd5));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = QTextCursor(block);
    marks << line;
    QTextCursor at(block);
    // The field is marked only if its first column lies within the shown bytes.
    if (field && entry.column <= focus.bytes.size()) {
        const int start = gutter + static_cast<int>(entry.column) - 1;
        // The length is clamped to the bytes left on the line: column 31 with length 4 on a
        // 32-byte line marks 2 characters.
        const int length =
            static_cast<int>(std::min<std::size_t>(entry.length, focus.bytes.size() - (entry.column - 1)));
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xff, 0xb3, 0x47));
        mark.format.setFontWeight(QFont::Bold);
        mark.cursor = QTextCursor(block);
        mark.cursor.setPosition(block.position() + start);
        mark.cursor.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
        marks << mark;
        m_marked = {block.position() + start, length};
        // The cursor goes to the field's end, so ensureCursorVisible scrolls far enough to show
        // all of it.
        at.setPosition(block.position() + start + length);
    }
    m_text->setExtraSelections(marks);
    m_text->setTextCursor(at);
    ScrollToField();
    // Once more when the pane has its size: it may just have been opened.
    QMetaObject::invokeMethod(this, &RecordPane::ScrollToField, Qt::QueuedConnection);
}

// Scrolling to the top-left first means ensureCursorVisible moves only as far as the field needs,
// keeping the gutter and the slip's first line in view when they fit.
void RecordPane::ScrollToField() {
    // From the top, so that the slip's first line shows when it can; then as far as the field.
    m_text->verticalScrollBar()->setValue(0);
    m_text->horizontalScrollBar()->setValue(0);
    m_text->ensureCursorVisible();
}

}  // namespace rk
