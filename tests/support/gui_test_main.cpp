// The main of every test executable that makes Qt widgets: the offscreen
// platform unless the caller chose one (xvfb-run sets xcb), settings in a
// private temporary directory so no test touches the user's own, then the
// QApplication the tests run in, with the Qt user-interface thread installed
// for the driver manager before anything makes it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "driver_manager.h"
#include "qt_ui_thread.h"

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid())
        return 2;
    // Other programs the tests start find their settings here too.
    setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (settingsHome.path() + "/xdg-system").toLocal8Bit().constData(), 1);
    QStandardPaths::setTestModeEnabled(true);
    // QSettings takes its user path from the test mode above (a folder in the
    // real home) and its system path from Qt's build: point both here. A test
    // writes machine-wide settings under $XDG_CONFIG_DIRS.
    const QString userDir = settingsHome.path();
    const QString systemDir = settingsHome.path() + "/xdg-system";
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, userDir);
        QSettings::setPath(format, QSettings::SystemScope, systemDir);
    }

    QApplication app(argc, argv);
    comm::CDriverManager::setUiThread(std::make_shared<gui::CQtUiThread>());
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The workers are stopped before the invoker and the application go.
    comm::CDriverManager::release();
    comm::CDriverManager::setUiThread(nullptr);
    return result;
}
