// The main of the tests of the whole program: the xcb platform on the X
// display the test runs under (xvfb-run -a gives each test process its own),
// and every per-user file of the program (settings, single-instance socket,
// clipboard file, infrared medium default) in a private temporary home.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (CTest's discovery) needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "These tests need an X display: run them under xvfb-run -a.\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QString path = home.path();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, (path + '/' + name).toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (path + "/xdg-system").toLocal8Bit().constData(), 1);
    // QSettings takes its system path from Qt's build: point it here too.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, path + "/XDG_CONFIG_HOME");
        QSettings::setPath(format, QSettings::SystemScope, path + "/xdg-system");
    }

    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
