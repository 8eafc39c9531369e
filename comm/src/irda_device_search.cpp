#include "irda_device_search.h"

#include <algorithm>
#include <cstdint>

namespace comm {

bool findIrdaDevice(ModbusIrdaDeviceList& list, std::chrono::milliseconds timeout, std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        list = ModbusIrdaDeviceList{};
        if (stop.stop_requested())
            return false;
        const auto left = std::max(std::chrono::milliseconds::zero(),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        const auto slice = std::min(left, kIrdaSearchSlice);
        // Only the list matters: a time-out still leaves what was found.
        const std::int32_t result = modbus_getIrdaDeviceList(&list, 1, static_cast<std::int32_t>(slice.count()));
        if (list.deviceCount != 0)
            return true;
        // A medium that cannot be read does not get better by asking again.
        if (result != FENNICK_OK && result != FENNICK_TIMEOUT)
            return false;
        if (left <= slice)
            return false;
    }
}

} // namespace comm
