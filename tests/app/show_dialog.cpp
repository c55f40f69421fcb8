// Shows the main window after a check of the given file, for screenshots: the window as a user
// sees it after "&Prüfen". The print questions are answered with Cancel.
//   rk_show_dialog FILE [MILLISECONDS]

#include "app/desktop.h"
#include "app/pruef_app.h"
#include "app/pruef_dlg.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 64;
    QApplication qapp(argc, argv);
    QApplication::setWindowIcon(rk::ProgramIcon());
    rk::InstallGermanTranslations();
    rk::ScopedMessageBoxHandler boxes([](std::string_view, rk::MsgButtons b) {
        return b == rk::MsgButtons::OkCancel ? rk::MsgAnswer::Cancel : rk::MsgAnswer::Ok;
    });

    rk::CPruefApp app;
    app.m_bKommandozeile = true;  // leaves rk2.par alone
    app.m_strHvNr = "123456";
    app.m_strQuartal = "201103";
    app.m_strFach = "AM";
    app.m_strVNr = "V17";
    app.m_strOrt = "Graßendorf";
    app.m_strArztname = "Dr. Müller-Lüdenscheid";
    app.m_strDatei = argv[1];

    rk::CPruefDlg dlg(app);
    dlg.OnInitDialog();
    dlg.show();
    QElapsedTimer clock;
    clock.start();
    dlg.OnOK();
    std::fprintf(stderr, "%zu Meldungen in %lld ms\n", dlg.Messages().Count(), static_cast<long long>(clock.elapsed()));
    QTimer::singleShot(argc > 2 ? std::atoi(argv[2]) : 3000, &qapp, &QApplication::quit);
    return QApplication::exec();
}
