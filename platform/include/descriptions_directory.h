#pragma once

#include <string>

namespace gui {

/// Where the device-description files live, or why that is not known.
struct DescriptionsDirectoryLookup {
    /// The directory as stored, used as a prefix to which file names are
    /// appended; empty when it could not be read.
    std::string directory;
    /// Empty on success; else why there is none, naming the folder looked in
    /// (the installed samples) and the user's settings file that could name
    /// one.
    std::string error;

    bool found() const { return error.empty(); }
};

/// Reads "1.0/DeviceDescriptionsDirectory" from the settings of organisation
/// "VORLUND", application "Calvora": the user's own file when it holds the
/// value, else the machine-wide file under the system configuration
/// directories. When neither holds it, the installed sample directory (see
/// setInstalledDescriptionsDirectory) stands in for it, as an installer's
/// setting would, provided that directory exists; else the error says where
/// the program looked.
DescriptionsDirectoryLookup readDescriptionsDirectory();

/// The description directory installed with the program (the application
/// sets it at start-up; empty: none). Stored as a prefix ending with "/".
void setInstalledDescriptionsDirectory(const std::string& directory);

} // namespace gui
