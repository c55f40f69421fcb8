// rk: the desktop program. Checks a billing file from its window, or unattended from nine
// command-line arguments (see README).

#include "app/desktop.h"
#include "app/pruef_app.h"
#include "platform/atomic_file.h"

#include <QApplication>
#include <QIcon>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The program's own arguments are positional; Qt gets none of them to interpret.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Ended by a signal, rk leaves no temporary file; the error file then says "F".
    rk::InstallTempFileCleanup();
    rk::PrepareDisplay();
    rk::QuietOffscreenNotes();

    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication qapp(qtArgc, qtArgv);
    const bool ohneAnzeige = rk::RunsWithoutDisplay();
    QApplication::setApplicationName(QStringLiteral("rk"));
    QApplication::setApplicationVersion(QStringLiteral(RK_VERSION));
    QApplication::setWindowIcon(rk::ProgramIcon());
    rk::InstallGermanTranslations();
    QApplication::setDesktopFileName(QStringLiteral("rk"));
    // Without a display every box goes to stderr with its default answer (the seam's default).
    if (!ohneAnzeige) rk::InstallWindowMessageBoxes();

    rk::CPruefApp app;
    app.m_bOhneAnzeige = ohneAnzeige;
    return app.Run(args);
}
