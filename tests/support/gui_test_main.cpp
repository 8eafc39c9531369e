// The main of every test executable that makes Qt widgets: the offscreen
// platform unless the caller chose one (xvfb-run sets xcb), settings in a
// private temporary directory so no test touches the user's own, then the
// QApplication the tests run in, with the Qt user-interface thread installed
// for the driver manager before anything makes it. Fonts come from a font
// configuration of the tests' own: the DejaVu fonts the project installs and
// nothing else, so text measured on a printed page or a widget is the same on
// every machine, whatever other font packages it has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "driver_manager.h"
#include "qt_ui_thread.h"

namespace {

constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

// The system's matching rules (generic families such as "monospace"), with
// every font refused but those of the DejaVu folder. False, with the reason
// on the error stream, when they cannot be used.
bool useOnlyDejaVuFonts(const std::string& folder)
{
    // The folder can be pointed elsewhere to check this very refusal.
    const char* const chosen = std::getenv("CALVORA_TEST_FONT_FOLDER");
    const char* const dejavu = chosen != nullptr ? chosen : kDejaVuFolder;
    if (!std::filesystem::exists(std::filesystem::path(dejavu) / "DejaVuSans.ttf")) {
        std::cerr << "The GUI tests measure text in the DejaVu fonts only (DejaVu Sans, Serif and Sans Mono in "
                  << dejavu
                  << "), and they are not installed.\nInstall them with: sudo apt-get install fonts-dejavu-core "
                     "(scripts/install-deps.sh installs everything the tests need).\n";
        return false;
    }
    const std::string file = folder + "/fonts.conf";
    std::ofstream conf(file);
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << dejavu << "</dir>\n"
         << "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
         << "  <selectfont>\n"
         << "    <rejectfont><glob>*</glob></rejectfont>\n"
         << "    <acceptfont><glob>" << dejavu << "/*</glob></acceptfont>\n"
         << "  </selectfont>\n"
         << "  <cachedir>" << folder << "/fontconfig-cache</cachedir>\n"
         << "</fontconfig>\n";
    conf.close();
    if (!conf) {
        std::cerr << "Could not write the tests' font configuration " << file << ".\n";
        return false;
    }
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir settingsHome;
    if (!settingsHome.isValid()) {
        std::cerr << "Could not make a temporary folder for the tests' settings: "
                  << settingsHome.errorString().toStdString() << "\n";
        return 2;
    }
    // Other programs the tests start find their settings here too.
    setenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_DIRS", (settingsHome.path() + "/xdg-system").toLocal8Bit().constData(), 1);
    if (!useOnlyDejaVuFonts(settingsHome.path().toStdString()))
        return 2;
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
