// The app tests run with a QApplication on the offscreen platform, also when a display exists,
// with Qt's German texts as rk loads them, and with a settings folder of their own.

#include "app/desktop.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char config[] = "/tmp/rk-app-config-XXXXXX";
    if (!::mkdtemp(config)) return 1;
    qputenv("XDG_CONFIG_HOME", config);
    rk::QuietOffscreenNotes();
    QApplication app(argc, argv);
    rk::InstallGermanTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return result;
}
