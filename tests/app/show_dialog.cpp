// Shows the main window after a check of the given file, for screenshots: the window as a user
// sees it after "&Prüfen". The print questions are answered with Cancel.
//   rk_show_dialog FILE [MILLISECONDS [ROW [FILTER]]]
// ROW (counted from 0 in the list as shown) is selected, so that the record pane shows its
// line; FILTER is "Fehler", "Warnungen", a code ("F32") or any other text to search for.

#include "app/desktop.h"
#include "app/message_list.h"
#include "app/message_panel.h"
#include "app/pruef_app.h"
#include "app/pruef_dlg.h"
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QIcon>
#include <QLineEdit>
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

    auto* panel = dlg.findChild<rk::MessagePanel*>();
    if (argc > 4) {
        const QString filter = QString::fromLocal8Bit(argv[4]);
        auto* combo = panel->findChild<QComboBox*>(QStringLiteral("filterCode"));
        const int code = combo->findData(filter);
        if (filter == QLatin1String("Fehler") || filter == QLatin1String("Warnungen")) {
            panel->findChild<QAbstractButton*>(QStringLiteral("filter") + filter)->click();
        } else if (code >= 0) {
            combo->setCurrentIndex(code);
            Q_EMIT combo->activated(code);
        } else {
            auto* search = panel->findChild<QLineEdit*>(QStringLiteral("filterSearch"));
            search->setText(filter);
            Q_EMIT search->returnPressed();
        }
    }
    if (argc > 3) {
        rk::MessageListView* list = panel->List();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(std::atoi(argv[3]), 0));
    }
    QTimer::singleShot(argc > 2 ? std::atoi(argv[2]) : 3000, &qapp, &QApplication::quit);
    return QApplication::exec();
}
