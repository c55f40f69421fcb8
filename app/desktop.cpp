/*
 * Sets up Qt around rk's window: it picks a platform plugin before QApplication exists, reports
 * afterwards whether an offscreen or minimal platform was taken, routes message boxes to
 * QMessageBox, builds the icon from embedded resources, loads Qt's German translation and filters
 * two kinds of log notes. PrepareDisplay must run before the QApplication is constructed and
 * RunsWithoutDisplay after it. QuietOffscreenNotes keeps the handler it replaces and forwards the
 * remaining messages to it.
 */
#include "app/desktop.h"

#include "platform/message_box.h"
#include "print/qt_string.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

// The resources live in a static library: the linker keeps them only when asked to.
static void InitResources() { Q_INIT_RESOURCE(rk); }

namespace rk {

void PrepareDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Any other platform that was named explicitly is left as it is.
    if (platform.isEmpty() || platform == "xcb" || platform == "wayland") {
        // Qt ends the program when its platform cannot start: fall back to running without one.
        QByteArray choice = platform;
        if (choice.isEmpty() && wayland) choice = "wayland";
        if (choice.isEmpty() && x11) choice = "xcb";
        // With the variable unset: WAYLAND_DISPLAY and DISPLAY set give "wayland;xcb;offscreen",
        // only DISPLAY gives "xcb;offscreen", neither gives "offscreen"; Qt tries the list from
        // left to right.
        if (choice == "wayland" && x11) choice += ";xcb";
        choice += choice.isEmpty() ? "offscreen" : ";offscreen";
        qputenv("QT_QPA_PLATFORM", choice);
    }
}

bool RunsWithoutDisplay() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

void InstallWindowMessageBoxes() {
    SetMessageBoxHandler([](std::string_view text, MsgButtons buttons) {
        const bool question = buttons == MsgButtons::OkCancel;
        QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning, ToQString(kAppTitle), ToQString(text),
                        question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                        QApplication::activeWindow());
        box.setDefaultButton(QMessageBox::Ok);
        // A box during a run must not show the run's wait cursor.
        const bool waiting = QApplication::overrideCursor() != nullptr;
        // Pushes an arrow onto Qt's override-cursor stack; the matching restore pops only that
        // arrow, so the wait cursor returns after the box.
        if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
        const int answer = box.exec();
        if (waiting) QApplication::restoreOverrideCursor();
        // Any way of closing the box other than Ok counts as Cancel.
        return answer == QMessageBox::Ok ? MsgAnswer::Ok : MsgAnswer::Cancel;
    });
}

QIcon ProgramIcon() {
    InitResources();
    QIcon icon;
    // All sizes go into one QIcon, and Qt picks the closest one when it draws.
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addFile(QStringLiteral(":/rk/rk-%1.png").arg(size));
    icon.addFile(QStringLiteral(":/rk/rk.png"));
    return icon;
}

bool InstallGermanTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The application object is the parent, so an installed translator lives as long as the
    // application.
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // It was never installed, so it is freed here.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {
QtMessageHandler g_previous = nullptr;

void FilterOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Critical and fatal messages always pass; other messages that mention propagateSizeHints or
    // start with "QStandardPaths: " are dropped.
    if (type != QtCriticalMsg && type != QtFatalMsg &&
        (message.contains(QLatin1String("propagateSizeHints")) ||
         message.startsWith(QLatin1String("QStandardPaths: "))))
        return;
    // Every other message goes to the handler that qInstallMessageHandler returned, when it
    // returned one.
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

void QuietOffscreenNotes() { g_previous = qInstallMessageHandler(FilterOffscreenNotes); }

}  // namespace rk
