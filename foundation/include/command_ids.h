#pragma once

#include "command_target.h"

// Every command of the program by its number: the menu item, toolbar button
// and accelerator of a command share it, and the command router makes one
// QAction per number. The comment after each is the command's menu text (or
// where it is offered when no menu names it).
//
// Numbers here are commands only. The string table reuses some of the same
// numbers for its own texts (string 32956 "Copy", 32958 "Reading from device
// . . .", 32959 "Writing to device . . ."): 32958 is both the export command
// below and that progress title, so ids and string numbers must never be
// mixed up or looked up in one table.

namespace gui::cmd {

// Folder lists and the tree.
constexpr CommandId kExplore = 32773;           // "Explore"
constexpr CommandId kCut = 32775;               // "Cut" (list menu; no handler)
constexpr CommandId kCopy = 32776;              // "Copy", "Copy Params" (Ctrl+C)
constexpr CommandId kRename = 32778;            // "Rename"
constexpr CommandId kShowDeviceAliases = 32780; // "Show Device Aliases"
constexpr CommandId kInsertLink = 32794;        // "Insert &Link..."
constexpr CommandId kInsertFile = 32795;        // "Insert &File..." (always greyed)
constexpr CommandId kSortAscending = 32796;     // "Sort Ascending" (no handler: always disabled)
constexpr CommandId kSortDescending = 32797;    // "Sort Descending" (no handler: always disabled)
constexpr CommandId kRemoveColumn = 32798;      // "Remove Column"
constexpr CommandId kCustomizeColumns = 32799;  // "Customize Columns ..."
constexpr CommandId kOpenLink = 32800;          // "&Open"
constexpr CommandId kPrintLink = 32801;         // "&Print"
constexpr CommandId kScanNetwork = 32814;       // "Scan Network"
constexpr CommandId kConfigureDriver = 32815;   // "Configure Driver"
constexpr CommandId kDeleteLink = 32816;        // "&Delete" (file links)
constexpr CommandId kFilterParameter = 32817;   // "&Filter Parameter ..."
constexpr CommandId kFileArchive = 32818;       // archive (reports that it is not provided)
constexpr CommandId kReadFromDevice = 32819;    // "Read from Device"
constexpr CommandId kWriteToDevice = 32820;     // "Write to Device"
constexpr CommandId kNew = 32823;               // "New" (replaced by the "&New" popup of folder kinds)

// New folder kinds: the range 32850..32890 goes to the document's new-folder
// command; the ids below are the ones it acts on.
constexpr CommandId kNewFolderFirst = 32850;
constexpr CommandId kNewDeviceFolder = 32850;           // "Device Folder"
constexpr CommandId kNewFileFolder = 32851;             // "File Folder"
constexpr CommandId kNewProjectParameterFolder = 32852; // project parameter folder
constexpr CommandId kNewParameterFolder = 32855;        // "Parameter Folder"
constexpr CommandId kNewFlowMeter = 32856;              // "Flow Meter"
constexpr CommandId kNewFolderLast = 32890;

constexpr CommandId kReadSelectedParams = 32900;    // "Read Selected Params ..."
constexpr CommandId kWriteSelectedParams = 32901;   // "Write Selected Params ..."
constexpr CommandId kProperties = 32902;            // "Properties"
constexpr CommandId kNewProjectFromNetwork = 32906; // (reports that it is not implemented)
constexpr CommandId kDelete = 32915;                // "Delete"
constexpr CommandId kUnarchive = 32916;             // (reports that it is not provided)
constexpr CommandId kStopPolling = 32920;           // "Stop Polling" (in no menu)
constexpr CommandId kResumePolling = 32921;         // "Resume Polling" (in no menu)
constexpr CommandId kImport = 32922;                // import of a project file
constexpr CommandId kPrintSelected = 32932;         // "Print selected parameters"
constexpr CommandId kPrintProject = 32933;          // "Print project"
constexpr CommandId kPaste = 32936;                 // "Paste", "Paste Params" (Ctrl+V)
constexpr CommandId kWriteOptions = 32937;          // write options dialog (in no menu)
constexpr CommandId kReadOptions = 32938;           // read options dialog (in no menu)
constexpr CommandId kCommTolerance = 32939;         // fault tolerance dialog (in no menu)
constexpr CommandId kInlineEdit = 32940;            // inline editing on or off (check mark)
constexpr CommandId kConfigureRtuDriver = 32944;    // scan range and serial settings (in no menu)
constexpr CommandId kEnterPassword = 32950;         // "Enter Password..."
constexpr CommandId kPrintProjectButton = 32951;    // print project (toolbar)
constexpr CommandId kReadValueLimits = 32955;       // "Read value limits"
constexpr CommandId kChangePassword = 32957;        // "Change password"
constexpr CommandId kExportParameters = 32958;      // "Export parameters to file" (also a string number)

// The progress window's copy of its messages (no control carries it).
constexpr CommandId kCopyMessages = 1177;

// Commands of the application framework.
constexpr CommandId kFileNew = 57600;        // "New Project"
constexpr CommandId kFileOpen = 57601;       // "Open..."
constexpr CommandId kFileSave = 57603;       // "Save"
constexpr CommandId kEditUndo = 57643;       // Undo (always disabled)
constexpr CommandId kAppAbout = 57664;       // "About..."
constexpr CommandId kAppExit = 57665;        // "Exit"
constexpr CommandId kHelpIndex = 57667;      // help (always disabled)
constexpr CommandId kHelpContext = 57669;    // context help (always disabled)
constexpr CommandId kHelp = 57670;           // help (always disabled)
constexpr CommandId kHelpTopics = 57671;     // help topics (always disabled)
constexpr CommandId kViewLargeIcons = 59409; // "Large Icons"
constexpr CommandId kViewList = 59410;       // "List"
constexpr CommandId kViewDetails = 59411;    // "Details"

} // namespace gui::cmd
