// Draws the program icon and the bitmap at the top of the main window into PNG files.
// Run once after a change of the drawing; the PNG files are kept in the repository:
//   cmake --build --preset dev --target rk_draw_resources && build/dev/app/rk_draw_resources res

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kBlueLight(0x2f, 0x74, 0xc0);
const QColor kBlueDark(0x17, 0x45, 0x80);
const QColor kGreen(0x2e, 0x9e, 0x4f);

// A sheet with a folded corner, record lines, and a green check mark over its lower right.
void DrawSheet(QPainter& p, const QRectF& r) {
    const qreal fold = r.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawPath(sheet.translated(r.width() * 0.03, r.width() * 0.04));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xc9, 0xd6, 0xe6));
    p.drawPath(corner);

    // Fixed-width records: lines of a few lengths.
    p.setBrush(QColor(0x9d, 0xb1, 0xc9));
    const qreal lineH = r.height() * 0.045;
    const qreal gap = r.height() * 0.095;
    const qreal widths[] = {0.5, 0.72, 0.72, 0.6, 0.72, 0.45, 0.66};
    qreal y = r.top() + r.height() * 0.24;
    for (qreal w : widths) {
        p.drawRoundedRect(QRectF(r.left() + r.width() * 0.14, y, r.width() * w, lineH), lineH / 2, lineH / 2);
        y += gap;
    }

    const qreal d = r.width() * 0.62;
    const QRectF circle(r.right() - d * 0.62, r.bottom() - d * 0.7, d, d);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawEllipse(circle.translated(d * 0.03, d * 0.04));
    p.setBrush(kGreen);
    p.setPen(QPen(Qt::white, d * 0.06));
    p.drawEllipse(circle);
    QPainterPath tick;
    tick.moveTo(circle.left() + d * 0.26, circle.top() + d * 0.52);
    tick.lineTo(circle.left() + d * 0.43, circle.top() + d * 0.69);
    tick.lineTo(circle.left() + d * 0.75, circle.top() + d * 0.33);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, d * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bg(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    QLinearGradient g(bg.topLeft(), bg.bottomLeft());
    g.setColorAt(0, kBlueLight);
    g.setColorAt(1, kBlueDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(bg, size * 0.18, size * 0.18);
    DrawSheet(p, QRectF(size * 0.22, size * 0.14, size * 0.46, size * 0.62));
    return img;
}

// Banner: the colour changes only from top to bottom, so that the window can widen it by
// repeating its last column.
QImage Banner(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, kBlueLight);
    g.setColorAt(1, kBlueDark);
    p.fillRect(img.rect(), g);
    p.fillRect(QRectF(0, h - h * 0.04, w, h * 0.04), QColor(0x10, 0x33, 0x60));

    DrawSheet(p, QRectF(h * 0.22, h * 0.13, h * 0.5, h * 0.68));

    const qreal x = h * 1.12;
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setBold(true);
    title.setPixelSize(qRound(h * 0.34));
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QPointF(x, h * 0.47), QStringLiteral("rk"));
    // The text must end well before the last column, which the window repeats.
    const QString subtitle = QStringLiteral("Prüfprogramm für die Diskettenabrechnung");
    QFont sub(QStringLiteral("DejaVu Sans"));
    int px = qRound(h * 0.12);
    do {
        sub.setPixelSize(px--);
    } while (x + QFontMetricsF(sub).horizontalAdvance(subtitle) > w - h * 0.2 && px > 8);
    p.setFont(sub);
    p.setPen(QColor(0xe3, 0xed, 0xf8));
    p.drawText(QPointF(x, h * 0.69), subtitle);
    return img;
}

bool Save(const QImage& img, const QString& path) {
    if (img.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = Save(Icon(256), dir + QStringLiteral("/rk.png"));
    // Each size drawn for itself, so that small icons stay sharp where window managers show them.
    for (int size : {16, 24, 32, 48, 64, 128})
        ok = Save(Icon(size), dir + QStringLiteral("/rk-%1.png").arg(size)) && ok;
    // 261 x 60 dialog units at twice the usual scale.
    ok = Save(Banner(784, 196), dir + QStringLiteral("/banner.png")) && ok;
    return ok ? 0 : 1;
}
