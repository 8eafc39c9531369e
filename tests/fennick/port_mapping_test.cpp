// Which device a COM port number names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "serial_port.h"

namespace {

using fennick::SerialPort;

TEST(PortMapping, ComPortIsTheDevicePathOfItsVariableElseTheTtySOneBelow)
{
    ::unsetenv("FENNICK_COM7");
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/dev/ttyS6");
    ::setenv("FENNICK_COM7", "/tmp/some-line", 1);
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/tmp/some-line");
    ::setenv("FENNICK_COM7", "", 1);
    EXPECT_EQ(SerialPort::pathOfComPort(7), "/dev/ttyS6") << "an empty variable names no device";
    ::unsetenv("FENNICK_COM7");
    ::unsetenv("FENNICK_COM12");
    EXPECT_EQ(SerialPort::pathOfComPort(12), "/dev/ttyS11");
}

} // namespace
