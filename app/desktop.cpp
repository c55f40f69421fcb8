#include "app/desktop.h"

#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rk {

bool PrepareDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return true;
    // Other platforms (a framebuffer, VNC) need no display of the window system.
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return false;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

void InstallWindowMessageBoxes() {
    SetMessageBoxHandler([](std::string_view text, MsgButtons buttons) {
        const bool question = buttons == MsgButtons::OkCancel;
        QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning,
                        QString::fromUtf8(kAppTitle.data(), static_cast<qsizetype>(kAppTitle.size())),
                        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                        question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Ok);
        // A box during a run must not show the run's wait cursor.
        const bool waiting = QApplication::overrideCursor() != nullptr;
        if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int answer = box.exec();
        if (waiting) QApplication::restoreOverrideCursor();
        return answer == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    });
}

namespace {
QtMessageHandler g_previous = nullptr;

void FilterOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtCriticalMsg && type != QtFatalMsg &&
        (message.contains(QLatin1String("propagateSizeHints")) ||
         message.startsWith(QLatin1String("QStandardPaths: "))))
        return;
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

void QuietOffscreenNotes() { g_previous = qInstallMessageHandler(FilterOffscreenNotes); }

}  // namespace rk
