/*
 * Builds a fixed-size info dialog: the program icon on the left, a centred plain-text block with
 * the description and version beside it, and a centred OK button below that accepts the dialog.
 * All spacing and the icon size come from the font's line height, so the dialog grows with the
 * user's font.
 */
#include "app/about_dlg.h"

#include "app/desktop.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace rk {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("Info"));

    auto* icon = new QLabel(this);
    // Three text lines tall; e.g. a 16-pixel line height gives a 48×48 pixmap.
    const int size = fontMetrics().height() * 3;
    icon->setPixmap(ProgramIcon().pixmap(size, size));
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setAlignment(Qt::AlignCenter);
    // Plain text, so nothing in the string is read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setText(
        QStringLiteral("Verovadududa Zozuveraruveduziviv\n\n"
                       "rk – Prüfprogramm für die Diskettenabrechnung\n"
                       "prüft die Abrechnungsdatei eines Quartals\n"
                       "und druckt Kontrollliste, Fehlerprotokoll\n"
                       "und Positionsaufstellung.\n\n"
                       "Version " RK_VERSION_MAJOR_MINOR));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->setCenterButtons(true);

    auto* row = new QHBoxLayout;
    row->setSpacing(fontMetrics().height());
    row->addWidget(icon);
    // Stretch 1 gives all extra width to the text; the icon keeps its pixmap width.
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    const int margin = fontMetrics().height();
    layout->setContentsMargins(margin, margin, margin, margin / 2);
    layout->setSpacing(margin);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog takes exactly its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace rk
