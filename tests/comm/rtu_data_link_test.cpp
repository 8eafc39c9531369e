/*
 * Checks how the RTU data link takes its serial settings from a profile store and what it does
 * when the port cannot be opened. A test that needs particular settings writes them under "Pirnet
 * Settings" before it constructs the link, then looks at getSettings, at the store or at the error
 * from open. Tests that call open first map their port number to a missing path, so they need no
 * serial hardware.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "fake_rtu_settings_dialog.h"
#include "memory_settings_store.h"
#include "modbus_rtu_data_link.h"

namespace {

// A COM port whose device does not exist: the library cannot open it.
void mapToMissingPort(int comPort)
{
    // Port 12 gives the variable FENNICK_COM12.
    const std::string name = "FENNICK_COM" + std::to_string(comPort);
    // The final 1 replaces a value already set. The mapping then stays for the rest of the
    // process, so a later test that uses the same port number sees it too.
    setenv(name.c_str(), "/nonexistent/calvora-no-such-port", 1);
}

std::shared_ptr<gui::CMemorySettingsStore> storeForComPort(int comPort)
{
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    store->writeProfileInt("Pirnet Settings", "ComPort", comPort);
    return store;
}

TEST(RtuDataLink, ConfigureStoresTheSettingsAlsoAfterCancel)
{
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    store->writeProfileInt("Pirnet Settings", "BaudRate", 38400);
    mapToMissingPort(12);
    store->writeProfileInt("Pirnet Settings", "ComPort", 12);
    comm::CModbusRtuDataLink link(store);
    // Its choice is left empty, so runModal returns false, which is the answer for Cancel.
    calvora::test::FakeRtuSettingsDialog cancel;
    // The port cannot be opened: configure neither opens it nor fails; the
    // next open does.
    EXPECT_NO_THROW(link.configure(cancel));
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_FALSE(link.isOpen());
    EXPECT_THROW(link.open(), std::runtime_error);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "ComPort", -1), 12);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "BaudRate", -1), 38400);
    // The test wrote only ComPort and BaudRate. These four keys come back with the defaults
    // instead of the fallback -1, which shows that the link stored its whole settings although the
    // dialog was cancelled.
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "Parity", -1), 0);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "StopBits", -1), 0);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "TimeOut", -1), 500);
    EXPECT_EQ(store->getProfileInt("Pirnet Settings", "SilentPeriod", -1), 2);
}

TEST(RtuDataLink, APortThatCannotBeOpenedGivesTheConnectionError)
{
    mapToMissingPort(11);
    comm::CModbusRtuDataLink link(storeForComPort(11));
    try {
        link.open();
        FAIL() << "open succeeded";
    } catch (const std::runtime_error& error) {
        // what() gives a C string, so the characters have to be compared; EXPECT_EQ would compare
        // the pointers.
        EXPECT_STREQ(error.what(), "Error Connecting to COM port");
    }
    EXPECT_FALSE(link.isOpen());
}

TEST(RtuDataLink, AFreshProfileGivesTheDefaultSettings)
{
    comm::CModbusRtuDataLink link(std::make_shared<gui::CMemorySettingsStore>());
    const ModbusRtuSettings& settings = link.getSettings();
    EXPECT_EQ(settings.ComPort, 1);
    EXPECT_EQ(settings.BaudRate, 19200);
    EXPECT_EQ(settings.Parity, 0);
    EXPECT_EQ(settings.StopBits, 0);
    EXPECT_EQ(settings.TimeOut, 500);
    EXPECT_EQ(settings.SilentPeriod, 2);
}

TEST(RtuDataLink, TakesItsSettingsFromTheStore)
{
    auto store = std::make_shared<gui::CMemorySettingsStore>();
    // Each value differs from the default checked in the test above (port 3 against 1, time-out
    // 1000 against 500), so a setting that was not read from the store shows up.
    store->writeProfileInt("Pirnet Settings", "ComPort", 3);
    store->writeProfileInt("Pirnet Settings", "BaudRate", 115200);
    store->writeProfileInt("Pirnet Settings", "Parity", 1);
    store->writeProfileInt("Pirnet Settings", "StopBits", 2);
    store->writeProfileInt("Pirnet Settings", "TimeOut", 1000);
    store->writeProfileInt("Pirnet Settings", "SilentPeriod", 5);
    comm::CModbusRtuDataLink link(store);
    const ModbusRtuSettings& settings = link.getSettings();
    EXPECT_EQ(settings.ComPort, 3);
    EXPECT_EQ(settings.BaudRate, 115200);
    EXPECT_EQ(settings.Parity, 1);
    EXPECT_EQ(settings.StopBits, 2);
    EXPECT_EQ(settings.TimeOut, 1000);
    EXPECT_EQ(settings.SilentPeriod, 5);
}

} // namespace
