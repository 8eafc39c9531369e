// Discovery of the devices on the infrared medium, and opening one of them.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <future>
#include <thread>

#include "irda_sim_fixture.h"
#include "process_cpu_time.h"

namespace fennick_irda_test {
namespace {

using namespace std::chrono_literals;
using fennick_test::processCpuSeconds;

// Copies the four id bytes in memory order. Ids are stored with the highest byte first, so a
// device added as 0x01020304 compares equal to {0x01, 0x02, 0x03, 0x04}.
Bytes idOf(const ModbusIrdaDeviceInfo& entry)
{
    return Bytes(entry.deviceId, entry.deviceId + 4);
}

// Restores an environment variable at the end of a test.
class ScopedVariable {
public:
    // Has to be constructed before the test changes the variable, since the value is read here. It
    // is copied into a string because a later setenv may invalidate what getenv returned.
    explicit ScopedVariable(const char* name) : name_(name)
    {
        if (const char* value = std::getenv(name)) {
            saved_ = value;
            had_ = true;
        }
    }
    // Also runs when a failed ASSERT leaves the test early, so a changed variable does not leak
    // into the tests that follow.
    ~ScopedVariable()
    {
        if (had_) {
            setenv(name_, saved_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::string saved_;
    // Tells a variable that was unset from one that was set to an empty string; saved_ is empty in
    // both cases.
    bool had_ = false;
};

using IrdaDiscoveryTest = IrdaSimTest;

TEST_F(IrdaDiscoveryTest, ListsTheDeviceInRangeWithItsIdAndName)
{
    addMeter();
    ModbusIrdaDeviceList list;
    // The pattern fill proves that the library writes the fields itself: the zero hints and
    // character set checked below could not come from memory that was zero already.
    std::memset(&list, 0xAA, sizeof list);
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 5000), FENNICK_OK);
    ASSERT_EQ(list.deviceCount, 1U);
    EXPECT_EQ(idOf(list.device[0]), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_STREQ(list.device[0].deviceName, "Meter One");
    EXPECT_EQ(list.device[0].hints1, 0);
    EXPECT_EQ(list.device[0].charSet, 0);
}

TEST_F(IrdaDiscoveryTest, DeviceThatComesAfterAnEmptyPollIsFound)
{
    // The device is added from a second thread because the call below blocks the test thread while
    // it polls.
    auto arrival = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(400ms);
        addMeter();
    });
    ModbusIrdaDeviceList list{};
    const auto start = Clock::now();
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 5000), FENNICK_OK);
    const double seconds = secondsSince(start);
    arrival.get();
    EXPECT_GE(seconds, 0.4) << "the first polls found nothing";
    // Well below the 5 s time-out, so a discovery that always waited out its full time would fail
    // here.
    EXPECT_LT(seconds, 2.5) << "found soon after the device came";
    EXPECT_EQ(list.deviceCount, 1U);
}

// Once a poll found one device, later polls of the same discovery still list
// every device that comes into range.
TEST_F(IrdaDiscoveryTest, LaterPollsListMoreDevicesThanTheFirst)
{
    addMeter();
    // The minimum is three, so the call has to go on polling after it has seen the first meter,
    // until these two arrive.
    auto arrival = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(300ms);
        sim_->addIrdaDevice(2, 0x01020304, "Meter Two");
        sim_->addIrdaDevice(3, 0xFFEEDDCC, "Meter Three");
    });
    ModbusIrdaDeviceList list{};
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 3, 5000), FENNICK_OK);
    arrival.get();
    ASSERT_EQ(list.deviceCount, 3U);
    // In the order of their ids.
    EXPECT_EQ(idOf(list.device[0]), (Bytes{0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(idOf(list.device[1]), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    // The id starting with 0xFF comes last, so the bytes are ordered as unsigned values; a signed
    // comparison would put it first.
    EXPECT_EQ(idOf(list.device[2]), (Bytes{0xFF, 0xEE, 0xDD, 0xCC}));
    EXPECT_STREQ(list.device[2].deviceName, "Meter Three");
}

TEST_F(IrdaDiscoveryTest, NoDeviceInRangeTimesOutAfterTheTimeOutWithoutSpinning)
{
    ModbusIrdaDeviceList list{};
    // A stale count, to show that a discovery without a result sets it back to zero.
    list.deviceCount = 7;
    const double cpuBefore = processCpuSeconds();
    const auto start = Clock::now();
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 2000), FENNICK_TIMEOUT);
    const double seconds = secondsSince(start);
    const double cpu = processCpuSeconds() - cpuBefore;
    EXPECT_EQ(list.deviceCount, 0U);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LT(seconds, 3.0);
    // A loop that polled without sleeping would use about 2 s of processor time over this
    // time-out, ten times the limit.
    EXPECT_LT(cpu, 0.2) << "discovery sleeps between its polls";
}

TEST_F(IrdaDiscoveryTest, TooFewDevicesTimeOutButKeepWhatWasFound)
{
    addMeter();
    ModbusIrdaDeviceList list{};
    // A time-out does not mean an empty list: callers have to look at deviceCount to learn what
    // was found.
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 2, 300), FENNICK_TIMEOUT);
    EXPECT_EQ(list.deviceCount, 1U);
    EXPECT_EQ(idOf(list.device[0]), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
}

TEST_F(IrdaDiscoveryTest, AFullListHoldsTheFirstNineDevicesByIdAndFitsA290ByteBuffer)
{
    for (int unit = 1; unit <= 10; ++unit) {
        // Unit 1 gets id 0x1000000A and unit 10 gets 0x10000001, so the devices are added in
        // falling order of id and the list cannot pass by keeping the order of arrival.
        sim_->addIrdaDevice(unit, 0x10000000U + static_cast<std::uint32_t>(11 - unit), "Meter " + std::to_string(unit));
    }
    // A caller's buffer of 290 bytes, with a guard behind it.
    alignas(ModbusIrdaDeviceList) std::uint8_t buffer[290 + 16];
    std::memset(buffer, 0x5A, sizeof buffer);
    auto* list = reinterpret_cast<ModbusIrdaDeviceList*>(buffer);
    EXPECT_EQ(modbus_getIrdaDeviceList(list, 10, 300), FENNICK_TIMEOUT) << "ten never fit";
    ASSERT_EQ(list->deviceCount, 9U);
    for (std::uint32_t i = 0; i < 9; ++i) {
        // The last byte runs from 1 to 9; the device left out is the one with the highest id,
        // 0x1000000A, although it was added first.
        EXPECT_EQ(idOf(list->device[i]), (Bytes{0x10, 0x00, 0x00, static_cast<std::uint8_t>(1 + i)}));
    }
    // Starts at byte 265, right behind the ninth entry, and runs to the end of the guard, so the
    // unused tail of the 290 bytes has to stay untouched as well.
    for (std::size_t i = 4 + 9 * 29; i < sizeof buffer; ++i) {
        ASSERT_EQ(buffer[i], 0x5A) << "byte " << i << " lies behind the last entry";
    }
    // With ten devices in range a full list of nine still meets a minimum of nine, so this is a
    // success.
    EXPECT_EQ(modbus_getIrdaDeviceList(list, 9, 300), FENNICK_OK);
}

TEST_F(IrdaDiscoveryTest, OnlyDirectoriesNamedByEightHexDigitsAreDevices)
{
    addMeter();
    // Each of the next four entries breaks the rule in one way: a name of another form, seven
    // digits instead of eight, a G that is no hex digit, and a plain file with a valid name.
    std::filesystem::create_directory(medium_ + "/.new-abc123");
    std::filesystem::create_directory(medium_ + "/0A0B0C0");
    std::filesystem::create_directory(medium_ + "/0A0B0C0G");
    std::ofstream(medium_ + "/11223344") << "a file, not a device";
    std::filesystem::create_directory(medium_ + "/deadbeef"); // lower case is a device too, without a name
    ModbusIrdaDeviceList list{};
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 2000), FENNICK_OK);
    // The minimum was one, yet both devices are listed: the minimum says when to stop polling and
    // does not limit the result.
    ASSERT_EQ(list.deviceCount, 2U);
    EXPECT_EQ(idOf(list.device[0]), (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));
    EXPECT_EQ(idOf(list.device[1]), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_STREQ(list.device[1].deviceName, "");
    // Listed, but nothing answers there.
    EXPECT_EQ(modbus_openIrdaConnection(&list, 1), FENNICK_INVALID_CONNECTION);
}

TEST_F(IrdaDiscoveryTest, LongNamesAreCutAndTerminated)
{
    sim_->addIrdaDevice(1, kMeterId, "A meter with a rather long name");
    ModbusIrdaDeviceList list{};
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 1000), FENNICK_OK);
    // The first 21 characters are kept, followed by the terminator.
    EXPECT_STREQ(list.device[0].deviceName, "A meter with a rather");
}

TEST_F(IrdaDiscoveryTest, AMediumThatDoesNotExistHasNoDevice)
{
    const ScopedVariable restore("FENNICK_IRDA_DIR");
    setenv("FENNICK_IRDA_DIR", (medium_ + "/missing").c_str(), 1);
    ModbusIrdaDeviceList list{};
    // A missing directory counts as a medium without devices, so the discovery waits out its time
    // and reports a time-out instead of a socket error.
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 100), FENNICK_TIMEOUT);
    EXPECT_EQ(list.deviceCount, 0U);
    // An empty list already meets a minimum of zero.
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 0, 100), FENNICK_OK);
}

TEST_F(IrdaDiscoveryTest, AMediumThatCannotBeReadIsASocketError)
{
    const ScopedVariable restore("FENNICK_IRDA_DIR");
    const std::string file = medium_ + "/not-a-directory";
    std::ofstream(file) << "x";
    setenv("FENNICK_IRDA_DIR", file.c_str(), 1);
    ModbusIrdaDeviceList list{};
    const auto start = Clock::now();
    // Here the path exists but is a regular file. Unlike a missing directory this is an error at
    // once, without waiting for the 5 s to pass.
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 5000), FENNICK_IRDA_SOCKET_ERROR);
    EXPECT_LT(secondsSince(start), 2.0) << "a failed query ends the discovery";
    EXPECT_EQ(modbus_getIrdaDeviceList(nullptr, 1, 100), FENNICK_IRDA_SOCKET_ERROR);
}

TEST_F(IrdaDiscoveryTest, WithoutAnyMediumDirectoryThereIsNoSocket)
{
    const ScopedVariable restoreMedium("FENNICK_IRDA_DIR");
    const ScopedVariable restoreRuntime("XDG_RUNTIME_DIR");
    // Both variables have to go, because the runtime directory is used when the first one is
    // unset.
    unsetenv("FENNICK_IRDA_DIR");
    unsetenv("XDG_RUNTIME_DIR");
    ModbusIrdaDeviceList list{};
    list.deviceCount = 3;
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 100), FENNICK_IRDA_NO_SOCKET);
    EXPECT_EQ(list.deviceCount, 0U);
}

TEST_F(IrdaDiscoveryTest, TheDefaultMediumLiesInTheRuntimeDirectory)
{
    const ScopedVariable restoreMedium("FENNICK_IRDA_DIR");
    const ScopedVariable restoreRuntime("XDG_RUNTIME_DIR");
    unsetenv("FENNICK_IRDA_DIR");
    const std::string runtime = makeMediumDirectory();
    // Creates the subdirectory and the device in one call; the device has no name file, and its id
    // alone is enough to be listed.
    std::filesystem::create_directories(runtime + "/fennick-irda/C0FFEE00");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ModbusIrdaDeviceList list{};
    EXPECT_EQ(modbus_getIrdaDeviceList(&list, 1, 100), FENNICK_OK);
    // A plain EXPECT, so the clean-up below runs even after a failure; the zeroed list keeps this
    // read defined if nothing was found.
    EXPECT_EQ(idOf(list.device[0]), (Bytes{0xC0, 0xFF, 0xEE, 0x00}));
    std::filesystem::remove_all(runtime);
}

// The directory the discovery looks in, as the library names it: the
// variable, else the runtime directory's "fennick-irda", else none.
TEST_F(IrdaDiscoveryTest, TheMediumDirectoryIsTheOneTheDiscoveryLooksIn)
{
    const ScopedVariable restoreMedium("FENNICK_IRDA_DIR");
    const ScopedVariable restoreRuntime("XDG_RUNTIME_DIR");
    char path[64] = "unchanged";
    // The test creates neither of these directories, so the path has to come from the variables
    // alone.
    setenv("FENNICK_IRDA_DIR", "/tmp/calvora-medium-named", 1);
    setenv("XDG_RUNTIME_DIR", "/run/user/4711", 1);
    EXPECT_EQ(modbus_getIrdaMediumDirectory(path, sizeof path), FENNICK_OK);
    EXPECT_STREQ(path, "/tmp/calvora-medium-named");
    // The path has 25 characters and needs 26 bytes with its terminator.
    EXPECT_EQ(modbus_getIrdaMediumDirectory(path, 10), FENNICK_READ_ERROR) << "too small for it";

    unsetenv("FENNICK_IRDA_DIR");
    EXPECT_EQ(modbus_getIrdaMediumDirectory(path, sizeof path), FENNICK_OK);
    EXPECT_STREQ(path, "/run/user/4711/fennick-irda");

    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(modbus_getIrdaMediumDirectory(path, sizeof path), FENNICK_IRDA_NO_SOCKET);
    EXPECT_STREQ(path, "");
    // Both variables are still unset here, yet the result is not the missing socket: the null
    // buffer takes precedence.
    EXPECT_EQ(modbus_getIrdaMediumDirectory(nullptr, 64), FENNICK_READ_ERROR);
}

TEST_F(IrdaDiscoveryTest, OpenRefusesAnIndexOutsideTheListAndUsesNoId)
{
    addMeter();
    ModbusIrdaDeviceList list{};
    ASSERT_EQ(modbus_getIrdaDeviceList(&list, 1, 2000), FENNICK_OK);
    ASSERT_EQ(list.deviceCount, 1U);
    // Opened and closed once to learn which id is the lowest free one; the end of the test
    // compares against it.
    const int first = modbus_openIrdaConnection(&list, 0);
    ASSERT_GT(first, 0);
    ASSERT_EQ(modbus_closeConnection(first), FENNICK_OK);

    EXPECT_EQ(modbus_openIrdaConnection(&list, 1), FENNICK_INVALID_CONNECTION) << "index equal to the count";
    EXPECT_EQ(modbus_openIrdaConnection(&list, -1), FENNICK_INVALID_CONNECTION);
    EXPECT_EQ(modbus_openIrdaConnection(nullptr, 0), FENNICK_INVALID_CONNECTION);
    ModbusIrdaDeviceList empty{};
    EXPECT_EQ(modbus_openIrdaConnection(&empty, 0), FENNICK_INVALID_CONNECTION);
    ModbusIrdaDeviceList overfull = list;
    overfull.deviceCount = 1000;
    // The index lies below the claimed count of 1000 but behind the last entry of the array, so
    // checking it against deviceCount alone would not be enough.
    EXPECT_EQ(modbus_openIrdaConnection(&overfull, FENNICK_IRDA_MAX_DEVICES), FENNICK_INVALID_CONNECTION);

    const int again = modbus_openIrdaConnection(&list, 0);
    EXPECT_EQ(again, first) << "the failed opens left the lowest id free";
    EXPECT_EQ(modbus_closeConnection(again), FENNICK_OK);
    // The id was released by the close just before, so a second close finds nothing open.
    EXPECT_EQ(modbus_closeConnection(again), FENNICK_NOT_OPEN);
}

TEST_F(IrdaDiscoveryTest, ADeviceThatLeftTheMediumCannotBeOpened)
{
    addMeter();
    ModbusIrdaDeviceList list{};
    ASSERT_EQ(modbus_getIrdaDeviceList(&list, 1, 2000), FENNICK_OK);
    // Changes only the caller's copy of the list. The meter is still in range under its old id, so
    // the failure shows that the open goes by the id in the entry.
    list.device[0].deviceId[3] = 0x0E; // 0A0B0C0E is not in range
    EXPECT_EQ(modbus_openIrdaConnection(&list, 0), FENNICK_INVALID_CONNECTION);
}

// The poll that finds the minimum may end after the time-out (here a device
// whose name file is a pipe that its writer opens only after 300 ms): the
// minimum was found, so the result is 0; 1000 says fewer devices answered.
TEST_F(IrdaDiscoveryTest, TheMinimumFoundInASlowFirstPollIsSuccess)
{
    const std::string device = medium_ + "/0A0B0C0D";
    ASSERT_EQ(::mkdir(device.c_str(), 0700), 0);
    const std::string name = device + "/name";
    // Opening a pipe for reading blocks until a writer opens it, which holds up the poll that
    // reads the name for about 300 ms, well past the time-out of 100 ms.
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    // The lambda has its own copy of the path. Its open waits for a reader in turn, so the join
    // below returns only once the discovery has opened the pipe.
    std::thread writer([name] {
        std::this_thread::sleep_for(300ms);
        std::ofstream(name) << "Slow Meter\n";
    });
    ModbusIrdaDeviceList list{};
    const auto start = Clock::now();
    const int rc = modbus_getIrdaDeviceList(&list, 1, 100);
    // Taken before the join, so that the writer's remaining time is not counted as part of the
    // discovery.
    const double took = secondsSince(start);
    writer.join();
    EXPECT_EQ(rc, FENNICK_OK);
    EXPECT_GE(took, 0.3) << "the poll was not slow";
    ASSERT_EQ(list.deviceCount, 1U);
    // The name file ends with a newline, which is not part of the name reported.
    EXPECT_STREQ(list.device[0].deviceName, "Slow Meter");
}

} // namespace
} // namespace fennick_irda_test
