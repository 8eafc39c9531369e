#include "modbus_irda_data_link.h"

#include <chrono>

#include "irda_device_search.h"

namespace comm {

namespace {

// The meter sleeps until something reaches it: a read of one float32 of
// slave 1, whose answer does not matter, wakes it.
constexpr std::int32_t kWakeUpSlave = 1;
constexpr std::int32_t kWakeUpAddress = 167;

} // namespace

CModbusIrdaDataLink::CModbusIrdaDataLink(int discoveryTimeoutMs) : discoveryTimeoutMs_(discoveryTimeoutMs) {}

void CModbusIrdaDataLink::open(std::stop_token stop)
{
    if (connectionId_ == -1) {
        findIrdaDevice(deviceList_, std::chrono::milliseconds(discoveryTimeoutMs_), stop);
        if (deviceList_.deviceCount != 0 && !stop.stop_requested())
            setConnectionId(modbus_openIrdaConnection(&deviceList_, 0));
    }
    if (connectionId_ != -1) {
        float scratch = 0;
        modbus_readFloat32(connectionId_, kWakeUpSlave, kWakeUpAddress, &scratch);
    }
}

} // namespace comm
