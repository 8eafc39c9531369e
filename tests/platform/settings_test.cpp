// The per-user settings over QSettings and the machine-wide description
// directory, each in the private settings folders the test main set up.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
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

    // Each section is a group of the file, once the writes reached it.
    ASSERT_TRUE(store.flush());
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

// ------------------------------------------------ writes and the disk

/// A settings file of its own for the tests below, in the private folder.
class SettingsFileTest : public ::testing::Test {
protected:
    static constexpr const char* kOrganisation = "CalvoraTest";
    static constexpr const char* kApplication = "Saved";

    void SetUp() override
    {
        fileName_ = QSettings(kOrganisation, kApplication).fileName();
        ASSERT_TRUE(fileName_.startsWith(privateDir("XDG_CONFIG_HOME"))) << fileName_.toStdString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fileName_).path()));
        TearDown();
    }
    void TearDown() override
    {
        QFile::remove(fileName_);
        removeLeftLock();
    }

    /// A writer killed between making its lock file and writing its process
    /// id into it leaves a lock that others take for stale only after 30 s.
    void removeLeftLock() const { QFile::remove(fileName_ + ".lock"); }

    /// The file's bytes as they are on the disk now.
    QByteArray onDisk() const
    {
        QFile file(fileName_);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    /// Runs the writer program: it saves section/key = value and then ends
    /// ("exit") or waits to be killed ("wait"); returns once it said "saved".
    static void startWriter(QProcess& writer, const QString& key, const QString& value, const char* end)
    {
        writer.start(CALVORA_SETTINGS_WRITER, {kOrganisation, kApplication, "Window", key, value, end});
        ASSERT_TRUE(writer.waitForStarted()) << writer.errorString().toStdString();
        QByteArray said;
        while (!said.contains('\n') && writer.waitForReadyRead(30000))
            said += writer.readAllStandardOutput();
        ASSERT_EQ(said, "saved\n") << writer.readAllStandardError().toStdString();
    }

    QString fileName_;
};

// Another program holds the file while it writes it (its lock file): a write
// here returns at once, the value is read back from memory meanwhile, and it
// reaches the file once the other program let go, the last of several
// writes of one key winning.
TEST_F(SettingsFileTest, AWriteDoesNotWaitForTheFile)
{
    gui::CQSettingsStore store(kOrganisation, kApplication);
    QLockFile otherWriter(fileName_ + ".lock");
    ASSERT_TRUE(otherWriter.tryLock());

    for (const char* value : {"left", "right", "centre"})
        EXPECT_TRUE(store.writeProfileString("Window", "Placement", value));
    EXPECT_EQ(store.getProfileString("Window", "Placement", "none"), "centre");
    EXPECT_EQ(gui::CQSettingsStore(kOrganisation, kApplication).getProfileString("Window", "Placement", "none"),
              "centre")
        << "another store of the file reads what waits for it";
    EXPECT_FALSE(onDisk().contains("Placement")) << "the file was written while another program held it";

    otherWriter.unlock();
    ASSERT_TRUE(store.flush());
    EXPECT_TRUE(onDisk().contains("Placement=centre\n")) << onDisk().toStdString();
}

// A program killed at any moment after it saved a setting leaves the file
// whole: byte for byte the file before the save or the file with the new
// value, every other value kept. The moments are drawn from a fixed seed.
TEST_F(SettingsFileTest, AProgramKilledRightAfterASaveLeavesTheOldOrTheNewFile)
{
    {
        // Enough around the value that a file cut short would show.
        gui::CQSettingsStore store(kOrganisation, kApplication);
        for (int i = 0; i < 40; ++i)
            store.writeProfileString("Filler", "Line " + std::to_string(i), std::string(200, char('a' + i % 26)));
        store.writeProfileString("Window", "Placement", "round-0");
        ASSERT_TRUE(store.flush());
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> killAfterUs(0, 80000);
    QByteArray held = "round-0";
    int keptOld = 0;
    for (int round = 1; round <= 16; ++round) {
        const QByteArray before = onDisk();
        const QByteArray value = "round-" + QByteArray::number(round);
        QByteArray withNew = before;
        withNew.replace("Placement=" + held + "\n", "Placement=" + value + "\n");
        ASSERT_NE(withNew, before) << before.toStdString();

        QProcess writer;
        startWriter(writer, "Placement", QString::fromLatin1(value), "wait");
        // The first round kills at once, the others a drawn moment later.
        if (round > 1)
            std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ASSERT_EQ(::kill(static_cast<pid_t>(writer.processId()), SIGKILL), 0);
        ASSERT_TRUE(writer.waitForFinished());

        removeLeftLock();
        const QByteArray after = onDisk();
        ASSERT_TRUE(after == before || after == withNew) << "round " << round << ":\n" << after.toStdString();
        if (after == before)
            ++keptOld;
        else
            held = value;
    }
    std::cout << keptOld << " of 16 killed writers left the old value\n";
}

// A program that ends normally right after a save has the value in the file.
TEST_F(SettingsFileTest, AValueSavedJustBeforeANormalExitIsInTheFile)
{
    for (const char* value : {"first", "second"}) {
        QProcess writer;
        startWriter(writer, "Placement", value, "exit");
        ASSERT_TRUE(writer.waitForFinished());
        EXPECT_EQ(writer.exitCode(), 0);
        EXPECT_TRUE(onDisk().contains(QByteArray("Placement=") + value + "\n")) << onDisk().toStdString();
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
