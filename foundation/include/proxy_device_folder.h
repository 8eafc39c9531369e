#pragma once

#include <string>

namespace gui {

class IParameter;

/// A project device folder as a parameter proxy sees it: the owner of the
/// parameters that proxies stand for. The project's device folder class
/// implements it.
class IProxyDeviceFolder {
public:
    virtual ~IProxyDeviceFolder() = default;

    /// The folder's first parameter whose "ID" text (with the application
    /// locale) equals `id` exactly. Never null: an ID the folder does not hold
    /// throws std::range_error
    /// "CProjectDriveFolder::findParameterID -- Parameter ID not found".
    virtual IParameter* findParameterID(std::string id) = 0;

protected:
    IProxyDeviceFolder() = default;
    IProxyDeviceFolder(const IProxyDeviceFolder&) = default;
    IProxyDeviceFolder& operator=(const IProxyDeviceFolder&) = default;
};

} // namespace gui
