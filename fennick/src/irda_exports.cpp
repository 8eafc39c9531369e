// The exported functions of the infrared link: device discovery and the open
// of a connection to one listed device.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "connection_table.h"
#include "fennick.h"
#include "irda_discovery.h"
#include "irda_medium.h"
#include "irda_result_code.h"
#include "irda_transport.h"

extern "C" {

// An exception must not cross the C boundary, so a failed allocation becomes a result code; ENOMEM
// has no code of its own and comes back as 1101. A negative timeoutMs counts as 0, and a
// minimumDevices of 0 or less succeeds with the first poll that works.
int32_t modbus_getIrdaDeviceList(ModbusIrdaDeviceList* list, int32_t minimumDevices, int32_t timeoutMs)
{
    try {
        return fennick::discoverIrdaDevices(list, minimumDevices, std::chrono::milliseconds(timeoutMs));
    } catch (const std::bad_alloc&) {
        return fennick::irdaResultCode(ENOMEM);
    }
}

int32_t modbus_getIrdaMediumDirectory(char* path, int32_t size)
{
    if (path == nullptr || size <= 0) {
        return FENNICK_READ_ERROR;
    }
    // From here on the buffer holds a terminated string, empty unless the call succeeds.
    path[0] = '\0';
    try {
        const std::optional<fennick::IrdaMedium> medium = fennick::IrdaMedium::locate();
        if (!medium) {
            return FENNICK_IRDA_NO_SOCKET;
        }
        const std::string& directory = medium->directory();
        // size includes the terminating NUL: a directory of 10 characters needs size 11, and size
        // 10 is refused rather than cut.
        if (directory.size() >= static_cast<std::size_t>(size)) {
            return FENNICK_READ_ERROR;
        }
        std::memcpy(path, directory.c_str(), directory.size() + 1);
        return FENNICK_OK;
    } catch (const std::bad_alloc&) {
        return FENNICK_READ_ERROR;
    }
}

int32_t modbus_openIrdaConnection(const ModbusIrdaDeviceList* list, int32_t index)
{
    // deviceCount comes from the caller and may exceed the array, so the index is also checked
    // against the array's capacity.
    if (list == nullptr || index < 0 || static_cast<uint32_t>(index) >= list->deviceCount ||
        index >= FENNICK_IRDA_MAX_DEVICES) {
        return FENNICK_INVALID_CONNECTION;
    }
    fennick::IrdaMedium::DeviceId id{};
    std::copy(std::begin(list->device[index].deviceId), std::end(list->device[index].deviceId), id.begin());
    // Only the id is taken from the list. The socket path is looked up afresh, so a device that
    // has since left the medium gives nullptr.
    return fennick::ConnectionTable::instance().open([&id]() -> std::unique_ptr<fennick::Transport> {
        const std::optional<fennick::IrdaMedium> medium = fennick::IrdaMedium::locate();
        if (!medium) {
            return nullptr;
        }
        const std::optional<fennick::IrdaMedium::Device> device = medium->findDevice(id);
        if (!device) {
            return nullptr;
        }
        return fennick::IrdaTransport::open(device->servicePath);
    });
}

} // extern "C"
