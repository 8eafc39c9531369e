#pragma once

// String-table ids by name; loadResourceString (string_table.h) gives their
// texts. String ids are not command ids (command_ids.h): some numbers are
// both, with different meanings.

namespace gui::str {

// Transfers of whole folders and devices (Read from Device, Write to Device).
constexpr unsigned int kReadingFromDevice = 32958;  // progress title of a read
constexpr unsigned int kWritingToDevice = 32959;    // progress title of a write
constexpr unsigned int kReadFailedLine = 33086;     // "%d" parameter number, "%d" device address
constexpr unsigned int kWriteFailedLine = 33156;    // "%d" parameter number, "%d" device address
constexpr unsigned int kFailureCountEntry = 33088;  // settings entry of the failure count
constexpr unsigned int kOptionsSection = 33089;     // settings section of the failure count
constexpr unsigned int kPasswordHint = 116;         // a write the meter refused
constexpr unsigned int kInvalidReadAddress = 33166; // a device address no read can reach
constexpr unsigned int kInvalidWriteAddress = 33102;
constexpr unsigned int kConnectionFailed = 33202;
constexpr unsigned int kAllParameters = 33054; // the folder of all a meter's parameters

// Document: projects, their files and the import.
constexpr unsigned int kProjectFolderName = 33123;
constexpr unsigned int kProjectLoadFailed = 33114;
constexpr unsigned int kImportFilesFilter = 33126;
constexpr unsigned int kImportTitle = 33125;
constexpr unsigned int kImportFailed = 33127;

// Opening and printing linked files.
constexpr unsigned int kFileNotFound = 33132;
constexpr unsigned int kFileAccessDenied = 33133;
constexpr unsigned int kFileCannotBeLaunched = 33135;

} // namespace gui::str
