// The main of every test executable that makes Qt widgets: the offscreen
// platform unless the caller chose one (xvfb-run sets xcb), settings in a
// private temporary directory so no test touches the user's own, then the
// QApplication the tests run in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid())
        return 2;
    // QSettings' user files live under XDG_CONFIG_HOME; the system scope under
    // XDG_CONFIG_DIRS, which a test may point elsewhere itself.
    setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (settingsHome.path() + "/xdg-system").toLocal8Bit().constData(), 1);
    QStandardPaths::setTestModeEnabled(true);

    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
