#pragma once

#include "command_target.h"

// The command numbers the document and its visitors handle. The names and
// numbers are those of the program's full command list (command_ids.h in
// foundation); when that list is present this header is to become a plain
// include of it.

namespace gui::cmd {

constexpr CommandId kShowDeviceAliases = 32780; // "Show Device Aliases"
constexpr CommandId kFileArchive = 32818;       // archive (reports that it is not provided)
constexpr CommandId kNew = 32823;               // "New" (replaced by the "&New" popup of folder kinds)

constexpr CommandId kNewFolderFirst = 32850;
constexpr CommandId kNewDeviceFolder = 32850;           // "Device Folder"
constexpr CommandId kNewFileFolder = 32851;             // "File Folder"
constexpr CommandId kNewProjectParameterFolder = 32852; // project parameter folder
constexpr CommandId kNewParameterFolder = 32855;        // "Parameter Folder"
constexpr CommandId kNewFlowMeter = 32856;              // "Flow Meter"
constexpr CommandId kNewFolderLast = 32890;

constexpr CommandId kNewProjectFromNetwork = 32906; // (reports that it is not implemented)
constexpr CommandId kDelete = 32915;                // "Delete"
constexpr CommandId kUnarchive = 32916;             // (reports that it is not provided)
constexpr CommandId kImport = 32922;                // import of a project file
constexpr CommandId kInlineEdit = 32940;            // inline editing on or off (check mark)

constexpr CommandId kFileNew = 57600;     // "New Project"
constexpr CommandId kEditUndo = 57643;    // Undo (always disabled)
constexpr CommandId kHelpIndex = 57667;   // help (always disabled)
constexpr CommandId kHelpContext = 57669; // context help (always disabled)
constexpr CommandId kHelp = 57670;        // help (always disabled)

} // namespace gui::cmd
