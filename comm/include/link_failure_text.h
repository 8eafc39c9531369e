#pragma once

#include <optional>
#include <string>

namespace comm {

/// The line that says where a transfer failed and why, shown after the
/// program's own failure text: the port (its COM name and the device that
/// name opens) or the infrared link, the meter's address, and the reason,
/// for example "Port COM1 (/dev/ttyUSB0), address 5: Time out" or "Port COM1
/// (/dev/ttyUSB0), address 5: the device file /dev/ttyUSB0 does not exist".
/// resultCode is the library's code of the failure; a code without a text
/// (a port that could not be opened) is said as such. The RTU port is the
/// one the program's RTU driver uses (CDriverManager). User-interface thread.
std::string linkFailureText(int driverId, int deviceAddress, int resultCode);

/// The serial port a COM name opens: "Port COM1 (/dev/ttyUSB0)".
std::string rtuPortText(int comPort);

/// Why the device COM<comPort> opens can serve no request at all, or nothing
/// when it may (see portFailureReason).
std::optional<std::string> rtuPortFailure(int comPort);

/// Where a driver reaches a meter: "Port COM1 (/dev/ttyUSB0), address 5" or
/// "The infrared link, address 5".
std::string linkPlaceText(int driverId, int deviceAddress);

/// Why the driver's port can serve no request at all, or nothing when it
/// may: its device file does not exist ("the device file /dev/ttyUSB0 does
/// not exist") or cannot be opened for writing ("the device file
/// /dev/ttyUSB0 cannot be written: Permission denied"). A serial line gone
/// dead answers like a silent meter (a time-out); this tells the two apart.
/// The infrared link has no device file: nothing.
std::optional<std::string> portFailureReason(int driverId);

} // namespace comm
