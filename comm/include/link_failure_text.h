#pragma once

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

} // namespace comm
