#pragma once

#include <string>
#include <vector>

#include "ifolder.h"
#include "message_receiver.h"

namespace comm {
class IFieldbusDriver;
}

namespace gui {

/// A folder that stands for a field bus: it works with the bus's driver,
/// scans the bus and receives the scan's messages.
class IFieldbusDriverFolder : public IFolder, public comm::CMessageReceiver {
public:
    /// A device that answered the scan: its bus address and the two texts
    /// the scan read from it.
    struct FoundDevice {
        int address = 0;
        std::string deviceType;
        std::string softwareVersion;
    };

    /// The driver the folder works with; null when none is at hand.
    virtual comm::IFieldbusDriver* getDriver() const = 0;
    virtual void setDriver(comm::IFieldbusDriver* driver) = 0;
    /// Scans the bus for devices.
    virtual void scanNetwork() = 0;
    /// The devices the last scan found so far, in ascending address order.
    /// They live in memory only, never in the project file.
    virtual const std::vector<FoundDevice>& getFoundDevices() const = 0;
};

} // namespace gui
