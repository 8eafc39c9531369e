// The per-user settings over QSettings and the machine-wide description
// directory, each in the private settings folders the test main set up.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "descriptions_directory.h"
#include "qsettings_store.h"

namespace {

QString privateDir(const char* variable)
{
    const char* value = std::getenv(variable);
    return value == nullptr ? QString() : QString::fromLocal8Bit(value);
}

TEST(QSettingsStoreTest, KeepsItsFileInThePrivateTestFolder)
{
    const QSettings settings("Calvora", "Calvora");
    const QString home = privateDir("XDG_CONFIG_HOME");
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(settings.fileName().startsWith(home)) << settings.fileName().toStdString();
    EXPECT_FALSE(settings.fileName().startsWith(QDir::homePath() + "/.config/"));
}

TEST(QSettingsStoreTest, StoresIntegersAndTextsPerSectionAndGivesDefaultsForTheRest)
{
    gui::CQSettingsStore store;
    EXPECT_TRUE(store.writeProfileInt("Pirnet Settings", "BaudRate", 38400));
    EXPECT_TRUE(store.writeProfileInt("Options", "BaudRate", -7));
    EXPECT_TRUE(store.writeProfileString("Options", "Name", "Meter 1"));

    // A second store of the same file sees what the first wrote.
    const gui::CQSettingsStore other;
    EXPECT_EQ(other.getProfileInt("Pirnet Settings", "BaudRate", 19200), 38400);
    EXPECT_EQ(other.getProfileInt("Options", "BaudRate", 1), -7);
    EXPECT_EQ(other.getProfileString("Options", "Name", "x"), "Meter 1");
    EXPECT_EQ(other.getProfileInt("Pirnet Settings", "Parity", 4), 4);
    EXPECT_EQ(other.getProfileString("Nothing", "Here", "fallback"), "fallback");

    // Each section is a group of the file.
    const QSettings settings("Calvora", "Calvora");
    EXPECT_EQ(settings.value("Pirnet Settings/BaudRate").toInt(), 38400);
}

TEST(QSettingsStoreTest, ATextThatIsNotAnIntegerGivesTheDefault)
{
    gui::CQSettingsStore store;
    for (const char* text : {"", "12abc", "abc", "1.5", "99999999999"}) {
        store.writeProfileString("Options", "No Of Failures", text);
        EXPECT_EQ(store.getProfileInt("Options", "No Of Failures", 3), 3) << '"' << text << '"';
    }
}

TEST(QSettingsStoreTest, ManyThreadsWriteTheirOwnKeysWithoutLosingAny)
{
    gui::CQSettingsStore store;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 20; ++i)
                store.writeProfileInt("Threads", "key" + std::to_string(t * 100 + i), i);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(store.getProfileInt("Threads", "key" + std::to_string(t * 100 + i), -1), i);
    }
}

/// The machine-wide and the user's file of organisation "VORLUND",
/// application "Calvora", both empty at the start.
class DescriptionsDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(systemFile().startsWith("/etc"));
        clear(systemFile());
        clear(userFile());
    }
    void TearDown() override
    {
        clear(systemFile());
        clear(userFile());
        gui::setInstalledDescriptionsDirectory({});
    }

    static QString systemFile() { return privateDir("XDG_CONFIG_DIRS") + "/VORLUND/Calvora.conf"; }
    static QString userFile() { return privateDir("XDG_CONFIG_HOME") + "/VORLUND/Calvora.conf"; }

    static void write(const QString& file, const QString& key, const QString& value)
    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    static void clear(const QString& file)
    {
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.clear();
        }
        QFile::remove(file);
    }
};

TEST_F(DescriptionsDirectoryTest, IsFoundInTheMachineWideFile)
{
    write(systemFile(), "1.0/DeviceDescriptionsDirectory", "/opt/calvora/descriptions/");
    const gui::DescriptionsDirectoryLookup lookup = gui::readDescriptionsDirectory();
    EXPECT_TRUE(lookup.found());
    EXPECT_EQ(lookup.directory, "/opt/calvora/descriptions/");
}

TEST_F(DescriptionsDirectoryTest, TheUsersOwnFileOverridesTheMachineWideOne)
{
    write(systemFile(), "1.0/DeviceDescriptionsDirectory", "/opt/calvora/descriptions/");
    write(userFile(), "1.0/DeviceDescriptionsDirectory", "/home/someone/meters/");
    EXPECT_EQ(gui::readDescriptionsDirectory().directory, "/home/someone/meters/");
}

// Without the setting the message says where the program looked: the
// user's settings file, whatever the group or key that is missing.
TEST_F(DescriptionsDirectoryTest, AMissingSettingNamesTheSettingsFile)
{
    const std::string expected = "No device description folder: " + userFile().toStdString() +
                                 " names none (\"DeviceDescriptionsDirectory\" in the group [1.0]).";
    gui::DescriptionsDirectoryLookup lookup = gui::readDescriptionsDirectory();
    EXPECT_FALSE(lookup.found());
    EXPECT_EQ(lookup.error, expected);
    EXPECT_EQ(lookup.directory, "");

    write(systemFile(), "2.0/DeviceDescriptionsDirectory", "/opt/other/");
    EXPECT_EQ(gui::readDescriptionsDirectory().error, expected);
    write(systemFile(), "1.0/SomethingElse", "x");
    lookup = gui::readDescriptionsDirectory();
    EXPECT_EQ(lookup.error, expected);
    EXPECT_EQ(lookup.directory, "");
}

TEST_F(DescriptionsDirectoryTest, TheInstalledSamplesStandInForAMissingSetting)
{
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    gui::setInstalledDescriptionsDirectory(installed.path().toStdString());
    const std::string expected = installed.path().toStdString() + "/";

    gui::DescriptionsDirectoryLookup lookup = gui::readDescriptionsDirectory();
    EXPECT_TRUE(lookup.found()) << lookup.error;
    EXPECT_EQ(lookup.directory, expected);

    write(systemFile(), "1.0/SomethingElse", "x");
    lookup = gui::readDescriptionsDirectory();
    EXPECT_TRUE(lookup.found()) << lookup.error;
    EXPECT_EQ(lookup.directory, expected);
}

TEST_F(DescriptionsDirectoryTest, AConfiguredDirectoryWinsOverTheInstalledSamples)
{
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    gui::setInstalledDescriptionsDirectory(installed.path().toStdString());
    write(systemFile(), "1.0/DeviceDescriptionsDirectory", "/opt/calvora/descriptions/");
    EXPECT_EQ(gui::readDescriptionsDirectory().directory, "/opt/calvora/descriptions/");
    write(userFile(), "1.0/DeviceDescriptionsDirectory", "/home/someone/meters/");
    EXPECT_EQ(gui::readDescriptionsDirectory().directory, "/home/someone/meters/");
}

TEST_F(DescriptionsDirectoryTest, InstalledSamplesThatAreNotThereAreNamedInTheMessage)
{
    QString gone;
    {
        QTemporaryDir removed;
        gone = removed.path();
    }
    gui::setInstalledDescriptionsDirectory(gone.toStdString());
    const gui::DescriptionsDirectoryLookup lookup = gui::readDescriptionsDirectory();
    EXPECT_EQ(lookup.error, "No device description folder: " + gone.toStdString() + "/ does not exist, and " +
                                userFile().toStdString() +
                                " names none (\"DeviceDescriptionsDirectory\" in the group [1.0]).");
    EXPECT_EQ(lookup.directory, "");
}

} // namespace
