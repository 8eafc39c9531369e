// Which device a COM port number names.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>

#include <atomic>
#include <string>
#include <thread>

#include "fennick.h"
#include "pty_responder.h"
#include "serial_port.h"

namespace {

using fennick::SerialPort;

// The variables belong to the whole process, so each case sets or unsets its own first, and none
// is left set for a later test.
TEST(PortMapping, ComPortIsTheDevicePathOfItsVariableElseTheTtySOneBelow)
{
    ::unsetenv("FENNICK_COM7");
    // With no variable the number drops by one: COM7 gives 7 - 1 = 6, hence ttyS6.
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/dev/ttyS6");
    ::setenv("FENNICK_COM7", "/tmp/some-line", 1);
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/tmp/some-line");
    ::setenv("FENNICK_COM7", "", 1);
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/dev/ttyS6") << "an empty variable names no device";
    ::unsetenv("FENNICK_COM7");
    ::unsetenv("FENNICK_COM12");
    EXPECT_EQ(SerialPort::pathOfComPort(12), "/dev/ttyS11");
}

// The program hands the user's choice of device to the library through
// modbus_setComPortPath, never through the environment.
TEST(PortMapping, AChosenPathOutranksTheEnvironmentUntilTheDefaultIsPutBack)
{
    // Without a handler the responder logs requests but never answers, which is enough here
    // because the test just opens and closes the line.
    fennick_test::PtyResponder line;
    ::setenv("FENNICK_COM4", "/nonexistent/calvora-com4", 1);
    const ModbusRtuSettings settings{4, 38400, 0, 0, 100, 2};
    // This failure shows that the environment's path is the one in use, so the success further
    // down can come only from the chosen path.
    ASSERT_EQ(modbus_openRtuConnection(&settings), FENNICK_INVALID_CONNECTION) << "the environment's path is missing";

    ASSERT_EQ(modbus_setComPortPath(4, line.slavePath().c_str()), FENNICK_OK);
    const int id = modbus_openRtuConnection(&settings);
    ASSERT_GT(id, 0) << "COM4 opens the chosen device";
    // Read through the responder's own descriptor on the slave side, so these are the settings the
    // library left on the terminal itself.
    const termios lineSettings = line.lineSettings();
    EXPECT_EQ(::cfgetospeed(&lineSettings), B38400) << "the library set the chosen device up";
    EXPECT_EQ(modbus_closeConnection(id), FENNICK_OK);

    // The variable still names the missing path, so a failing open shows that the choice is gone.
    ASSERT_EQ(modbus_setComPortPath(4, nullptr), FENNICK_OK);
    EXPECT_EQ(modbus_openRtuConnection(&settings), FENNICK_INVALID_CONNECTION) << "back to $FENNICK_COM4";
    // A device is chosen again first; without it the empty path would have nothing to clear and
    // the check would prove nothing.
    ASSERT_EQ(modbus_setComPortPath(4, line.slavePath().c_str()), FENNICK_OK);
    ASSERT_EQ(modbus_setComPortPath(4, ""), FENNICK_OK);
    EXPECT_EQ(modbus_openRtuConnection(&settings), FENNICK_INVALID_CONNECTION) << "an empty path is the default too";
    ::unsetenv("FENNICK_COM4");
}

TEST(PortMapping, AChoiceThatNamesNoDeviceSafelyIsRefusedAndChangesNothing)
{
    fennick_test::PtyResponder line;
    ASSERT_EQ(modbus_setComPortPath(6, line.slavePath().c_str()), FENNICK_OK);
    // One slash and FENNICK_MAX_DEVICE_PATH letters make an absolute path one character longer
    // than that constant, so its length is the only reason to refuse it.
    const std::string tooLong = "/" + std::string(FENNICK_MAX_DEVICE_PATH, 'x');
    struct Case {
        const char* what;
        int comPort;
        std::string path;
    };
    // Each case has a single fault. The two bad paths are aimed at COM6 itself, so a refused call
    // that still stored or cleared something would show in the open below.
    for (const Case& refused :
         {Case{"a relative path", 6, "dev/ttyUSB0"}, Case{"a path too long", 6, tooLong},
          Case{"COM-1", -1, "/dev/ttyUSB0"}, Case{"COM0", 0, "/dev/ttyUSB0"}, Case{"COM256", 256, "/dev/ttyUSB0"}}) {
        EXPECT_EQ(modbus_setComPortPath(refused.comPort, refused.path.c_str()), FENNICK_INVALID_CONNECTION)
            << refused.what;
    }
    const ModbusRtuSettings settings{6, 19200, 0, 0, 100, 2};
    const int id = modbus_openRtuConnection(&settings);
    EXPECT_GT(id, 0) << "COM6 still opens the device chosen first";
    modbus_closeConnection(id);
    // A choice outlives the connection, so it is put back before the next test runs.
    EXPECT_EQ(modbus_setComPortPath(6, nullptr), FENNICK_OK);
    EXPECT_EQ(modbus_setComPortPath(255, "/dev/ttyUSB0"), FENNICK_OK) << "the highest COM number";
    EXPECT_EQ(modbus_setComPortPath(255, nullptr), FENNICK_OK);
    EXPECT_EQ(modbus_setComPortPath(1, "/dev/ttyUSB0"), FENNICK_OK) << "the lowest COM number";
    EXPECT_EQ(modbus_setComPortPath(1, nullptr), FENNICK_OK);
    // The port number is checked even when the call would only restore the default.
    EXPECT_EQ(modbus_setComPortPath(0, nullptr), FENNICK_INVALID_CONNECTION) << "there is no COM0";
}

// Choosing a port while another thread opens and closes connections (run
// under ThreadSanitizer too).
TEST(PortMapping, ChoicesMayComeWhileAnotherThreadOpensPorts)
{
    // Two lines, so that each new choice really changes the path the other thread may be reading.
    fennick_test::PtyResponder first;
    fennick_test::PtyResponder second;
    std::atomic<bool> done{false};
    std::atomic<int> opened{0};
    std::thread opener([&] {
        const ModbusRtuSettings settings{8, 19200, 0, 0, 100, 2};
        while (!done) {
            if (const int id = modbus_openRtuConnection(&settings); id > 0) {
                ++opened;
                modbus_closeConnection(id);
            }
        }
    });
    // Even rounds choose the first line and odd ones the second; round 199 leaves COM8 on the
    // second, so later opens have a device.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(modbus_setComPortPath(8, (i % 2 == 0 ? first : second).slavePath().c_str()), FENNICK_OK);
    // The 200 choices may be over before the thread has opened anything, so wait for one success
    // before stopping it.
    while (opened == 0)
        std::this_thread::yield();
    done = true;
    // Joined before the choice is cleared and before the locals the thread captured by reference
    // go away.
    opener.join();
    EXPECT_EQ(modbus_setComPortPath(8, nullptr), FENNICK_OK);
}

} // namespace
