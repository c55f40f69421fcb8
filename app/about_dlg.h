#pragma once
// The "Info" dialog: program icon, name and version.

#include <QDialog>

namespace rk {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace rk
