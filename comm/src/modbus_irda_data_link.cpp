#include "modbus_irda_data_link.h"

namespace comm {

namespace {

constexpr std::int32_t kWakeUpSlave = 1;
constexpr std::int32_t kWakeUpAddress = 167;

} // namespace

CModbusIrdaDataLink::CModbusIrdaDataLink(int discoveryTimeoutMs) : discoveryTimeoutMs_(discoveryTimeoutMs) {}

void CModbusIrdaDataLink::open()
{
    if (connectionId_ == -1) {
        // Only the list matters: a time-out still leaves what was found.
        modbus_getIrdaDeviceList(&deviceList_, 1, discoveryTimeoutMs_);
        if (deviceList_.deviceCount != 0)
            connectionId_ = modbus_openIrdaConnection(&deviceList_, 0);
    }
    if (connectionId_ != -1) {
        float scratch = 0;
        modbus_readFloat32(connectionId_, kWakeUpSlave, kWakeUpAddress, &scratch);
    }
}

} // namespace comm
