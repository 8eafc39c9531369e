#include "irda_discovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "irda_medium.h"
#include "irda_result_code.h"

namespace fennick {
namespace {

using Clock = std::chrono::steady_clock;

// One query of the medium into the list; the list changes only when the
// query succeeds.
int poll(const IrdaMedium& medium, ModbusIrdaDeviceList& list)
{
    std::vector<IrdaMedium::Device> devices;
    const int error = medium.listDevices(devices);
    if (error != 0) {
        return error;
    }
    const std::size_t count = std::min<std::size_t>(devices.size(), FENNICK_IRDA_MAX_DEVICES);
    list.deviceCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        ModbusIrdaDeviceInfo& entry = list.device[i];
        std::memset(&entry, 0, sizeof entry);
        std::copy(devices[i].id.begin(), devices[i].id.end(), entry.deviceId);
        std::memcpy(entry.deviceName, devices[i].name.data(),
                    std::min(devices[i].name.size(), sizeof entry.deviceName - 1));
    }
    return 0;
}

} // namespace

int discoverIrdaDevices(ModbusIrdaDeviceList* list, int minimumDevices, std::chrono::milliseconds timeout)
{
    if (list == nullptr) {
        return irdaResultCode(EFAULT);
    }
    list->deviceCount = 0;
    const std::optional<IrdaMedium> medium = IrdaMedium::locate();
    if (!medium) {
        return FENNICK_IRDA_NO_SOCKET;
    }
    timeout = std::max(timeout, std::chrono::milliseconds(0));
    const Clock::time_point start = Clock::now();
    // "More than the time-out" is true from this point on.
    const Clock::time_point lastPoll = start + timeout + std::chrono::milliseconds(1);
    for (;;) {
        const int error = poll(*medium, *list);
        if (error != 0) {
            return irdaResultCode(error);
        }
        // Enough devices is success, also when this poll ended after the
        // time-out: 1000 says that fewer devices answered.
        if (static_cast<std::int64_t>(list->deviceCount) >= minimumDevices) {
            return FENNICK_OK;
        }
        const Clock::time_point now = Clock::now();
        // Whole milliseconds, as the time-out is given.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - start) > timeout) {
            return FENNICK_TIMEOUT;
        }
        std::this_thread::sleep_until(std::min(now + kIrdaPollInterval, lastPoll));
    }
}

} // namespace fennick
