#include "modbus_irda_data_link.h"

#include <algorithm>
#include <chrono>

namespace comm {

namespace {

constexpr std::int32_t kWakeUpSlave = 1;
constexpr std::int32_t kWakeUpAddress = 167;

} // namespace

CModbusIrdaDataLink::CModbusIrdaDataLink(int discoveryTimeoutMs) : discoveryTimeoutMs_(discoveryTimeoutMs) {}

void CModbusIrdaDataLink::discover(std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(discoveryTimeoutMs_);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int slice = static_cast<int>(std::clamp<long long>(left, 0, kDiscoverySliceMs));
        // Only the list matters: a time-out still leaves what was found.
        const int result = modbus_getIrdaDeviceList(&deviceList_, 1, slice);
        if (deviceList_.deviceCount != 0)
            return;
        // A medium that cannot be read does not get better by asking again.
        if (result != FENNICK_OK && result != FENNICK_TIMEOUT)
            return;
        if (left <= slice || stop.stop_requested())
            return;
    }
}

void CModbusIrdaDataLink::open(std::stop_token stop)
{
    if (connectionId_ == -1) {
        discover(stop);
        if (deviceList_.deviceCount != 0 && !stop.stop_requested())
            setConnectionId(modbus_openIrdaConnection(&deviceList_, 0));
    }
    if (connectionId_ != -1) {
        float scratch = 0;
        modbus_readFloat32(connectionId_, kWakeUpSlave, kWakeUpAddress, &scratch);
    }
}

} // namespace comm
