#pragma once

#include <string>
#include <vector>

namespace gui {

/// Finds the serial ports that can be used right now: COM0 to COM9 at the
/// paths the Modbus library opens ($FENNICK_COM<n>, else /dev/ttyS<n-1>).
/// A port counts when it opens for reading and writing and answers as a
/// terminal; it is closed again at once and never reconfigured. A port that
/// another program holds exclusively does not open and is not offered.
class CSerialPortProber {
public:
    /// The numbers n of the usable ports COM<n>, in ascending order.
    static std::vector<int> usablePorts();
    /// The device path of COM<n>.
    static std::string pathOfComPort(int comPort);
    /// True when the device at path opens and answers as a terminal.
    static bool isUsable(const std::string& path);
};

} // namespace gui
