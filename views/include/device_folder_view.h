#pragma once

namespace gui {

class CProjectDriveFolder;

/// A folder window that shows one device (the device page): the main window
/// asks it which device it shows.
class IDeviceFolderView {
public:
    virtual ~IDeviceFolderView() = default;

    /// The device shown, or null before the window is bound to one.
    virtual CProjectDriveFolder* getDeviceFolder() const = 0;

protected:
    IDeviceFolderView() = default;
    IDeviceFolderView(const IDeviceFolderView&) = default;
    IDeviceFolderView& operator=(const IDeviceFolderView&) = default;
};

} // namespace gui
