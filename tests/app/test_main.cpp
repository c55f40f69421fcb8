// The app tests run with a QApplication on the offscreen platform, also when a display exists,
// with Qt's German texts as rk loads them, and with a settings folder of their own.

#include "app/desktop.h"
#include "tests/support/temp_dir.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string config;
    try {
        config = rk::test::MakeTempDir("rk-app-config-");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", config.c_str());
    rk::QuietOffscreenNotes();
    QApplication app(argc, argv);
    rk::InstallGermanTranslations();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(config, ec);
    return result;
}
