#pragma once

#include <string>

#include "proxy_device_folder.h"

namespace gui {

/// The folder tree of the open project as parameter proxies see it. The
/// project's folder tree implements it and installs itself with
/// setProxyFolderTree while a project is open; tests install a fake.
class IProxyFolderTree {
public:
    virtual ~IProxyFolderTree() = default;

    /// The folder at `path` ("\root\Project\Meter 1"), searched from the root
    /// folder with folder names compared without regard to case.
    /// A path that names no folder throws std::logic_error
    /// "CFolderTree::findFolder -- Cannot find folder path specified.".
    /// Returns null when the folder found is not exactly a project device
    /// folder (a file folder, a custom folder, a class derived from it).
    virtual IProxyDeviceFolder* findDeviceFolder(const std::string& path) = 0;

protected:
    IProxyFolderTree() = default;
    IProxyFolderTree(const IProxyFolderTree&) = default;
    IProxyFolderTree& operator=(const IProxyFolderTree&) = default;
};

/// The tree that proxies resolve through; null when no project is open.
/// User-interface thread only.
IProxyFolderTree* getProxyFolderTree();

/// Installs the tree of the open project (null when it closes).
void setProxyFolderTree(IProxyFolderTree* tree);

} // namespace gui
