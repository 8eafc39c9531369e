#pragma once

#include <vector>

#include "receiver_handle.h"
#include "setup_parameter.h"

namespace gui {

/// Where a device folder hands its request lists: the open document, which
/// checks the address and queues the requests with the meter's driver. The
/// document installs itself with setDeviceTransfer; tests install a
/// recorder.
class IDeviceTransfer {
public:
    virtual ~IDeviceTransfer() = default;
    virtual void readFromDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) = 0;
    virtual void writeToDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) = 0;

protected:
    IDeviceTransfer() = default;
    IDeviceTransfer(const IDeviceTransfer&) = default;
    IDeviceTransfer& operator=(const IDeviceTransfer&) = default;
};

/// The installed transfer, or null (no document open).
IDeviceTransfer* getDeviceTransfer();
void setDeviceTransfer(IDeviceTransfer* transfer);

} // namespace gui
