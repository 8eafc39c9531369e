/*
 * Keeps one process-wide handler in a function-local static, created on first use; installing
 * another replaces it for all callers.
 */
#include "device_properties.h"

namespace gui {
namespace {
DevicePropertiesHandler& installedHandler()
{
    static DevicePropertiesHandler handler;
    return handler;
}
} // namespace

void setDevicePropertiesHandler(DevicePropertiesHandler handler)
{
    installedHandler() = std::move(handler);
}

const DevicePropertiesHandler& devicePropertiesHandler()
{
    return installedHandler();
}

} // namespace gui
