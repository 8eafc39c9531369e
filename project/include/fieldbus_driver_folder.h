#pragma once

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
    /// The driver the folder works with; null when none is at hand.
    virtual comm::IFieldbusDriver* getDriver() const = 0;
    virtual void setDriver(comm::IFieldbusDriver* driver) = 0;
    /// Scans the bus for devices.
    virtual void scanNetwork() = 0;
};

} // namespace gui
