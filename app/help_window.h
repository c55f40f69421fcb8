#pragma once
// The program's help (F1): how to use the window, and every message code with its meaning.

#include <QDialog>

#include <string>

namespace rk {

/// The help text as HTML; its table of codes comes from the message catalogue.
std::string HelpHtml();

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
};

}  // namespace rk
