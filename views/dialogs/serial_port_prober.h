#pragma once

#include <string>
#include <vector>

namespace gui {

/// Finds the serial devices of the machine and which of them can be used
/// right now. A device counts as usable when it opens for reading and
/// writing and answers as a terminal; it is closed again at once and never
/// reconfigured. A device that another program holds exclusively does not
/// open.
class CSerialPortProber {
public:
    /// True when the device at path opens and answers as a terminal.
    static bool isUsable(const std::string& path);
    /// The serial devices present, sorted by kind and number: the on-board
    /// ports (ttyS<n>, whose nodes always exist) that are usable, and every
    /// USB and board adapter (ttyUSB<n>, ttyACM<n>, ttyAMA<n>) that is
    /// plugged in, usable or not (the user may lack the right to open it).
    static std::vector<std::string> presentDevices();
    /// Where presentDevices looks ("/dev"); tests name another.
    static void setDeviceDirectory(std::string directory);
};

} // namespace gui
