/*
 * Checks the in-memory settings store and the process-wide slot that hands a store to its callers.
 * Values are kept by section and name, and an integer written to the store can be read back as
 * text. The last test replaces the installed store and then clears it again.
 */
#include <gtest/gtest.h>

#include <memory>

#include "memory_settings_store.h"
#include "settings_store.h"

namespace {

TEST(MemorySettingsStore, GivesTheDefaultUntilAValueIsWritten)
{
    gui::CMemorySettingsStore store;
    EXPECT_EQ(store.getProfileInt("Pirnet Settings", "BaudRate", 19200), 19200);
    // Asking for a value with a default must not write that default into the store.
    EXPECT_FALSE(store.contains("Pirnet Settings", "BaudRate"));
    EXPECT_TRUE(store.writeProfileInt("Pirnet Settings", "BaudRate", 9600));
    EXPECT_EQ(store.getProfileInt("Pirnet Settings", "BaudRate", 19200), 9600);
    EXPECT_EQ(store.getProfileString("Pirnet Settings", "BaudRate", ""), "9600");
    EXPECT_EQ(store.getProfileInt("Other Section", "BaudRate", 5), 5);
}

TEST(MemorySettingsStore, ATextThatIsNoIntegerGivesTheDefault)
{
    gui::CMemorySettingsStore store;
    store.writeProfileString("S", "bad", "12abc");
    store.writeProfileString("S", "empty", "");
    store.writeProfileString("S", "negative", "-3");
    // The whole text has to be an integer: "12abc" gives the default 7, not 12.
    EXPECT_EQ(store.getProfileInt("S", "bad", 7), 7);
    EXPECT_EQ(store.getProfileInt("S", "empty", 7), 7);
    EXPECT_EQ(store.getProfileInt("S", "negative", 7), -3);
}

TEST(SettingsStore, TheInstalledStoreIsTheOneEveryoneGets)
{
    auto mine = std::make_shared<gui::CMemorySettingsStore>();
    gui::setSettingsStore(mine);
    EXPECT_EQ(gui::settingsStore(), mine);
    // Installing null drops this test's store, yet callers still get a usable one and need no null
    // check.
    gui::setSettingsStore(nullptr);
    ASSERT_NE(gui::settingsStore(), nullptr);
    EXPECT_NE(gui::settingsStore(), mine);
}

} // namespace
