// Measures the window with many findings (offscreen): how soon after the end of a run the list
// shows its end, how long switching the filter takes, how long the record pane takes for one
// selection, and the peak memory.
//   rk_window_bench FILE [SELECTIONS]
// FILE is checked with HV number 123456 and quarter 201103 (what rkgen writes).

#include "app/message_filter.h"
#include "app/message_list.h"
#include "app/message_panel.h"
#include "app/pruef_app.h"
#include "app/pruef_dlg.h"
#include "check/inputs.h"
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// Processor time of the whole program in milliseconds: on a machine shared with other work the
// clock on the wall also counts their turns.
double CpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Cost {
    double wall = 0;
    double cpu = 0;
};

long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmHWM:" && status >> kb) return kb;
    return 0;
}

// Runs `step` and paints what it changed; milliseconds.
template <typename Step>
Cost Timed(Step step) {
    const double cpu = CpuMs();
    QElapsedTimer t;
    t.start();
    step();
    QCoreApplication::processEvents();
    return {Ms(t), CpuMs() - cpu};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: rk_window_bench FILE [SELECTIONS]\n");
        return 64;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QTemporaryDir config;  // the window's remembered choices go here, and go with it
    if (!config.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication qapp(argc, argv);
    rk::ScopedMessageBoxHandler boxes([](std::string_view, rk::MsgButtons) { return rk::MsgAnswer::Cancel; });

    rk::CPruefApp app;
    app.m_bKommandozeile = true;
    app.m_strHvNr = "123456";
    app.m_strQuartal = "201103";
    app.m_strFach = "AM";
    app.m_strVNr = "V1";
    app.m_strOrt = "Ort";
    app.m_strArztname = "Name";
    app.m_strDatei = argv[1];
    rk::CPruefDlg dlg(app);
    dlg.OnInitDialog();
    dlg.resize(900, 800);
    dlg.show();
    QCoreApplication::processEvents();
    auto* panel = dlg.findChild<rk::MessagePanel*>();
    rk::MessageListView* list = panel->List();

    // The run as "&Prüfen" makes it, lines shown in batches while it goes; then the steps after it.
    dlg.Run().m_strQuartal = rk::QuartalRunForm(app.m_strQuartal);
    panel->BeginRun(QString::fromLocal8Bit(argv[1]));
    QElapsedTimer clock;
    clock.start();
    dlg.Run().RunCheck();
    const double run = Ms(clock);
    const Cost end = Timed([&] { dlg.ShowRunResult(run / 1000); });
    const std::size_t count = dlg.Messages().Count();
    const QModelIndex lastRow = list->model()->index(list->model()->rowCount() - 1, 0);
    std::printf(
        "%zu findings, run %.0f ms; list shows the end %.1f ms (processor %.1f ms) after the run (last row %s)\n",
        count, run, end.wall, end.cpu,
        list->viewport()->rect().contains(list->visualRect(lastRow)) ? "in view" : "NOT in view");

    // Filter switches.
    auto kind = [&](const char* name) { panel->findChild<QAbstractButton*>(QLatin1String(name))->click(); };
    auto* codes = panel->findChild<QComboBox*>(QStringLiteral("filterCode"));
    auto code = [&](int i) {
        codes->setCurrentIndex(i);
        Q_EMIT codes->activated(i);
    };
    auto* search = panel->findChild<QLineEdit*>(QStringLiteral("filterSearch"));
    auto find = [&](const QString& text) {
        search->setText(text);
        Q_EMIT search->returnPressed();
    };
    struct Switch {
        const char* name;
        std::function<void()> step;
    };
    const std::vector<Switch> switches = {
        {"Fehler", [&] { kind("filterFehler"); }},
        {"Warnungen", [&] { kind("filterWarnungen"); }},
        {"Alle", [&] { kind("filterAlle"); }},
        {"first code", [&] { code(std::min(1, codes->count() - 1)); }},
        {"last code", [&] { code(codes->count() - 1); }},
        {"all codes", [&] { code(0); }},
        {"search \"SVN: 1\"", [&] { find(QStringLiteral("SVN: 1")); }},
        {"search cleared", [&] { find(QString()); }},
    };
    for (const Switch& s : switches) {
        const Cost cost = Timed(s.step);
        std::printf("filter %-18s %8.1f ms (processor %6.1f ms), %d shown\n", s.name, cost.wall, cost.cpu,
                    list->model()->rowCount());
    }

    // The record pane, one selection after another.
    const int selections = argc > 2 ? std::atoi(argv[2]) : 200;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> row(0, std::max(0, list->model()->rowCount() - 1));
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < selections && list->model()->rowCount() > 0; ++i) {
        const Cost cost = Timed([&] { list->setCurrentIndex(list->model()->index(row(random), 0)); });
        wall.push_back(cost.wall);
        cpu.push_back(cost.cpu);
    }
    for (auto* times : {&wall, &cpu}) std::sort(times->begin(), times->end());
    const auto spread = [](const std::vector<double>& t) {
        std::printf("median %.2f ms, 95%% %.2f ms, max %.2f ms", t[t.size() / 2], t[t.size() * 95 / 100], t.back());
    };
    if (!wall.empty()) {
        std::printf("record pane: %zu selections, ", wall.size());
        spread(wall);
        std::printf("; processor ");
        spread(cpu);
        std::printf("\n");
    }
    std::printf("peak memory %.1f MB\n", static_cast<double>(PeakKb()) / 1024);
    return 0;
}
