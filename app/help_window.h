#pragma once
// The program's help (F1): how to use the window, and every message code with its meaning.

#include <QDialog>

#include <string>
#include <string_view>

class QTextBrowser;

namespace rk {

/// The help text as HTML; its table of codes comes from the message catalogue. Every code has
/// an anchor of its name; the rows of `highlight` (a code such as "F32") are marked.
std::string HelpHtml(std::string_view highlight = {});

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    /// Shows the entry of a message code with its meaning; "" for the start of the help.
    void ShowCode(const QString& code);
    QString Code() const { return m_code; }

private:
    QTextBrowser* m_browser = nullptr;
    QString m_code;
};

}  // namespace rk
