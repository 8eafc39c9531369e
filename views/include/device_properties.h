#pragma once

#include <functional>

namespace gui {

class CProjectDriveFolder;

/// Shows the properties of a device folder (the new-flow-meter dialog in its
/// properties mode, filled from the folder, nothing taken back). The dialog
/// installs its handler; while none is installed "Properties" is disabled.
using DevicePropertiesHandler = std::function<void(CProjectDriveFolder& folder)>;

void setDevicePropertiesHandler(DevicePropertiesHandler handler);
const DevicePropertiesHandler& devicePropertiesHandler();

} // namespace gui
