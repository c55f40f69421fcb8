// The controls of the main window and their arrangement: the bitmap with the three buttons beside
// it, five rows of inputs with "&Info" beside the first, and the message list below, in the
// proportions of the original dialog template (measured in dialog units of the window's font,
// so that the window grows with the font).

#include "app/input_validator.h"
#include "app/message_panel.h"
#include "app/pruef_dlg.h"
#include "platform/message_box.h"
#include "print/qt_string.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace rk {
namespace {

// The bitmap at the top: drawn at the height of its row, left-aligned; its last column of pixels
// fills whatever width is left, so that the picture never distorts when the window is wider.
class Banner : public QWidget {
public:
    Banner(QSize size, QWidget* parent) : QWidget(parent), m_pixmap(QStringLiteral(":/rk/banner.png")), m_size(size) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(size.height());
        setMinimumWidth(size.width() / 2);
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_pixmap.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF source(QPointF(0, 0), QSizeF(m_pixmap.size()));
        const qreal w = source.width() * height() / source.height();
        p.drawPixmap(QRectF(0, 0, w, height()), m_pixmap, source);
        if (w < width())
            p.drawPixmap(QRectF(w, 0, width() - w, height()), m_pixmap,
                         QRectF(source.width() - 1, 0, 1, source.height()));
    }

private:
    QPixmap m_pixmap;
    QSize m_size;
};

// Dialog units of a font: a quarter of the average character width across, an eighth of the
// character height down.
struct DialogUnits {
    double x;
    double y;
    explicit DialogUnits(const QFontMetrics& fm)
        : x(fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0 / 4.0),
          y(fm.height() / 8.0) {}
    int X(int units) const { return qRound(units * x); }
    int Y(int units) const { return qRound(units * y); }
};

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const QString& text, const char* name, int width) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(width);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

void CPruefDlg::BuildLayout() {
    setWindowTitle(ToQString(kAppTitle));
    const DialogUnits du(fontMetrics());

    m_pBitmap = new Banner(QSize(du.X(261), du.Y(60)), this);
    m_pBitmap->setObjectName(QStringLiteral("bitmap"));

    const int buttonWidth = du.X(50);
    m_pButtonPruefen = MakeButton(this, QStringLiteral("&Prüfen"), "buttonPruefen", buttonWidth);
    m_pButtonBeenden = MakeButton(this, QStringLiteral("&Beenden"), "buttonBeenden", buttonWidth);
    m_pButtonDrucken = MakeButton(this, QStringLiteral("Drucken"), "buttonDrucken", buttonWidth);
    m_pButtonInfo = MakeButton(this, QStringLiteral("&Info"), "buttonInfo", buttonWidth);
    m_pButtonPruefen->setDefault(true);

    m_pEditVNr = MakeEdit(this, "editVNr");
    m_pEditArztname = MakeEdit(this, "editArztname");
    m_pEditFach = MakeEdit(this, "editFach");
    m_pEditOrt = MakeEdit(this, "editOrt");
    m_pEditDatei = MakeEdit(this, "editDatei");
    m_pEditHvNr = MakeEdit(this, "editHvNr");
    m_pEditQuartal = MakeEdit(this, "editQuartal");
    m_pEditDatei->setReadOnly(true);
    // A file dragged onto an edit goes to the window, which takes it as the billing file.
    for (QLineEdit* e :
         {m_pEditVNr, m_pEditArztname, m_pEditFach, m_pEditOrt, m_pEditDatei, m_pEditHvNr, m_pEditQuartal})
        e->setAcceptDrops(false);

    // The short edits hold up to six characters; wide enough for them in any font.
    const int shortWidth = std::max(du.X(30), fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + du.X(4));
    for (QLineEdit* e : {m_pEditVNr, m_pEditFach, m_pEditHvNr, m_pEditQuartal}) e->setFixedWidth(shortWidth);
    m_pEditArztname->setMinimumWidth(du.X(148));
    m_pEditOrt->setMinimumWidth(du.X(148));

    m_pButtonBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pButtonBrowse->setObjectName(QStringLiteral("buttonBrowse"));
    // Enter on the focused "..." opens the file dialog (in an edit it still starts the check).
    m_pButtonBrowse->setAutoDefault(true);
    m_pButtonBrowse->setToolTip(QStringLiteral("Abrechnungsdatei auswählen"));
    {
        const int h = m_pEditDatei->sizeHint().height() - 2;
        m_pButtonBrowse->setFixedSize(std::max(h + 4, fontMetrics().horizontalAdvance(QStringLiteral("...")) + du.X(6)),
                                      h);
    }

    // The message list with what a user does with it.
    m_pPanel = new MessagePanel(du.Y(70), this);
    m_pHeader = m_pPanel->Header();
    m_pList = m_pPanel->List();

    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("progress"));
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumWidth(du.X(90));
    m_pProgress->setFixedHeight(du.Y(8));
    QSizePolicy keep = m_pProgress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_pProgress->setSizePolicy(keep);
    m_pProgress->hide();

    // ---- arrangement
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(du.X(8), du.Y(7), du.X(9), du.Y(9));
    grid->setHorizontalSpacing(du.X(2));
    grid->setVerticalSpacing(du.Y(7));
    grid->setColumnMinimumWidth(0, du.X(78));
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(m_pButtonPruefen);
    buttons->addStretch(1);
    buttons->addWidget(m_pButtonBeenden);
    buttons->addStretch(1);
    buttons->addWidget(m_pButtonDrucken);
    grid->addWidget(m_pBitmap, 0, 0, 1, 3);
    grid->addLayout(buttons, 0, 4);
    grid->setColumnMinimumWidth(3, du.X(7));  // the gap between the inputs and the buttons

    auto label = [&](const char* text, int row) {
        auto* l = new QLabel(ToQString(text), this);
        grid->addWidget(l, row, 0);
        return l;
    };
    label("Abrechnender Arzt:", 1)->setBuddy(m_pEditVNr);
    grid->addWidget(m_pEditVNr, 1, 1);
    grid->addWidget(m_pEditArztname, 1, 2);
    grid->addWidget(m_pButtonInfo, 1, 4);

    label("Fach / Ort:", 2)->setBuddy(m_pEditFach);
    grid->addWidget(m_pEditFach, 2, 1);
    grid->addWidget(m_pEditOrt, 2, 2);

    auto* fileLabel = new QHBoxLayout;
    fileLabel->setSpacing(du.X(3));
    auto* dateiLabel = new QLabel(QStringLiteral("Dateiname:"), this);
    dateiLabel->setBuddy(m_pButtonBrowse);
    fileLabel->addWidget(dateiLabel);
    fileLabel->addWidget(m_pButtonBrowse);
    fileLabel->addStretch(1);
    grid->addLayout(fileLabel, 3, 0);
    grid->addWidget(m_pEditDatei, 3, 1, 1, 2);

    label("Hauptverbandsnummer:", 4)->setBuddy(m_pEditHvNr);
    grid->addWidget(m_pEditHvNr, 4, 1);

    label("Abrechnungsquartal:", 5)->setBuddy(m_pEditQuartal);
    grid->addWidget(m_pEditQuartal, 5, 1);
    auto* quartalRow = new QHBoxLayout;
    quartalRow->addWidget(new QLabel(QStringLiteral("(JJJJQQ)"), this));
    quartalRow->addStretch(1);
    quartalRow->addWidget(m_pProgress);
    grid->addLayout(quartalRow, 5, 2);

    grid->addWidget(m_pPanel, 6, 0, 1, 5);

    // The order of the original dialog: buttons first, then the inputs row by row, the list last.
    QWidget* order[] = {m_pButtonPruefen, m_pButtonBeenden, m_pButtonDrucken, m_pButtonInfo,   m_pEditVNr,
                        m_pEditArztname,  m_pEditFach,      m_pEditOrt,       m_pButtonBrowse, m_pEditDatei,
                        m_pEditHvNr,      m_pEditQuartal,   m_pList};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void CPruefDlg::LimitInputs() {
    new InputValidator(m_pEditVNr, 5, true);
    new InputValidator(m_pEditArztname, 20, false);
    new InputValidator(m_pEditFach, 3, true);
    new InputValidator(m_pEditOrt, 20, false);
    new InputValidator(m_pEditHvNr, 6, false);
    new InputValidator(m_pEditQuartal, 6, false);
}

}  // namespace rk
