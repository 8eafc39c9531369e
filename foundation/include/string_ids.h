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
// Closing lines of a transfer that was stopped or lost its port, and of
// Write Changed Parameters.
constexpr unsigned int kReadCountLine = 34600;      // "%d" read, "%d" not read
constexpr unsigned int kWriteCountLine = 34601;     // "%d" written, "%d" not written
constexpr unsigned int kCodeSentLine = 34602;       // the configuration code reached the meter
constexpr unsigned int kCodeNotSentLine = 34603;    // the configuration code did not
constexpr unsigned int kChangedCountLine = 34604;   // Write Changed: "%d" written, "%d" not written
constexpr unsigned int kChangedLeftOutBoth = 34605; // Write Changed: no password, no code sent
constexpr unsigned int kChangedLeftOutPassword = 34606;
constexpr unsigned int kChangedLeftOutCode = 34607;
constexpr unsigned int kChangedFactoryUnread = 34608; // "%d" parameters without a factory setup read
constexpr unsigned int kChangedNoneDiffers = 34609;   // Write Changed found nothing to write
constexpr unsigned int kNothingWritten = 34610;       // a write whose list held nothing to send
constexpr unsigned int kLimitsQuestionMeter = 34611;  // "%s" meter name, "%d" address: heads the limits question

// Document: projects, their files and the import.
constexpr unsigned int kProjectFolderName = 33123;
constexpr unsigned int kProjectLoadFailed = 33114;
constexpr unsigned int kImportFilesFilter = 33126;
constexpr unsigned int kImportTitle = 33125;
constexpr unsigned int kImportFailed = 33127;
constexpr unsigned int kNotAProjectFile = 34650; // the second line of the refusal of a pipe or a device

// The program's own texts: folders and their parameters.
constexpr unsigned int kPasteNeedsAMeter = 34651;              // "%s" the folder's name
constexpr unsigned int kPastedAcrossDeviceTypes = 34652;       // "%s" the copied meter's type, "%s" the target's
constexpr unsigned int kDeleteFileFolderQuestion = 34653;      // "%s" the folder's name, "%s" "link" or "N links"
constexpr unsigned int kDeleteParameterFolderQuestion = 34654; // "%s" the folder's name
constexpr unsigned int kPrintCommandFailed = 34655;            // "%s" the printing command, "%s" what it reported

// Opening and printing linked files.
constexpr unsigned int kFileNotFound = 33132;
constexpr unsigned int kFileAccessDenied = 33133;
constexpr unsigned int kFileCannotBeLaunched = 33135;

// The program and its language.
constexpr unsigned int kProgramTitle = 57344;        // the program's name, in titles
constexpr unsigned int kApplicationLanguage = 33167; // the locale name of the program's texts

// Column words of the parameter grids, the export and the report.
constexpr unsigned int kNameColumn = 33168;
constexpr unsigned int kIdColumn = 33169;
constexpr unsigned int kSetupColumn = 33170; // also the "Setup" of "Setup 1" property names
constexpr unsigned int kFactorySetupColumn = 33171;
constexpr unsigned int kUnitColumn = 33172;
constexpr unsigned int kNotAvailable = 33062; // a value no setup holds

// Meters as the tree shows them.
constexpr unsigned int kManufacturerName = 33115;      // "Manufacturer name: "
constexpr unsigned int kDeviceName = 33191;            // "Device name: "
constexpr unsigned int kDeviceVersion = 33192;         // "Device version: "
constexpr unsigned int kCommunicationOption = 33079;   // "Communication Option:"
constexpr unsigned int kOptionalModuleVersion = 33159; // "Optional module version: "
constexpr unsigned int kNoDeviceAddress = 33193;       // "Device Address: None"
constexpr unsigned int kDeviceAddressLine = 33194;     // "%d" device address

// The tree's New menu and context menu.
constexpr unsigned int kNewMenu = 33154;
constexpr unsigned int kNewFlowMeterItem = 33174;
constexpr unsigned int kNewDeviceFolderItem = 33184;
constexpr unsigned int kNewFileFolderItem = 33150;
constexpr unsigned int kNewParameterFolderItem = 33153;
constexpr unsigned int kShowDeviceAliasesItem = 33155;
constexpr unsigned int kCopyWord = 32956; // names of pasted copies

// Printing.
constexpr unsigned int kNoDeviceContext = 33138; // no printer to draw on
constexpr unsigned int kPageWord = 33165;        // "Page" of the page numbers

// Editing a value.
constexpr unsigned int kErrorSettingValue = 33072;

// Refusals of a typed text; each "%s" is filled in by formatResourceString.
constexpr unsigned int kNotNumeric = 39620;          // a number holding other signs
constexpr unsigned int kOutsideLimits = 39621;       // a number beyond its limits or its kind
constexpr unsigned int kUseDecimalPoint = 39622;     // the line after kNotNumeric for a ","
constexpr unsigned int kControlCharacter = 39623;    // a text holding a tab or a line end
constexpr unsigned int kDateOutsideYears = 39624;    // a date the meter's registers cannot hold
constexpr unsigned int kTextTooLong = 39625;         // "%s" how many characters the text takes
constexpr unsigned int kLimitsLine = 39626;          // "%s" minimum, "%s" maximum
constexpr unsigned int kSettlingDateNotSent = 39627; // "%s" parameter ID: a settling date naming no day

// Values a scaled integer cannot hold, and settling dates; each "%s" is
// filled in by formatResourceString (string_table.h).
constexpr unsigned int kZeroScaleCell = 39591;    // a cell of a value whose scale factor is 0
constexpr unsigned int kZeroScaleEdit = 39592;    // "%s" where the scale factor comes from
constexpr unsigned int kNotHeldExactly = 39593;   // "%s" the number, "%s" the numbers next to it
constexpr unsigned int kZeroScaleRead = 39594;    // "%s" parameter ID, "%s" scale source
constexpr unsigned int kReadOffStep = 39595;      // "%s" ID, "%s" value, "%s" step, "%s" nearest
constexpr unsigned int kZeroScaleWrite = 39596;   // "%s" parameter ID, "%s" scale source
constexpr unsigned int kSettlingDateForm = 39597; // a settling date that names no day of the year

// Export parameters command.
constexpr unsigned int kNoFolderToExport = 33204;

// Modbus driver folder.
constexpr unsigned int kScanTitleText = 33052;
constexpr unsigned int kNotPresentText = 33183;
constexpr unsigned int kScanPortFailedLine = 34612; // "%s" port and reason, "%d" address: the scan ended

// Bus scan: the type text a meter of ours answers with ("None" is kNoneString).
constexpr unsigned int kExpectedTypeText = 33187;

// Parameter folder report.
constexpr unsigned int kGroupCaptionString = 33085;
constexpr unsigned int kNoneString = 33051;

// About dialog.
constexpr unsigned int kVersionTextId = 33058;

// Main frame.
constexpr unsigned int kPageHeaderText = 33139;
constexpr unsigned int kPrinterWouldNotStartText = 33140;
constexpr unsigned int kPageWouldNotStartText = 33141;
constexpr unsigned int kNoFolderToPrint = 33142;

// Drives aliases dialog.
constexpr unsigned int kNumberHeader = 33097;
constexpr unsigned int kDeviceNameHeader = 33185;
constexpr unsigned int kDriverNameHeader = 33099;
constexpr unsigned int kAddressHeader = 33100;
constexpr unsigned int kDevicePathHeader = 33186;

// New flow meter dialog.
constexpr unsigned int kNewFlowMeterTitle = 33175;
constexpr unsigned int kEmptyNameText = 33176;
constexpr unsigned int kPropertiesTitle = 33200;

// Read write option dialog.
constexpr unsigned int kReadCaption = 33090;
constexpr unsigned int kReadGroup = 33091;
constexpr unsigned int kReadFactorySetup = 33092;
constexpr unsigned int kReadAll = 33093;

// Driver folder window.
constexpr unsigned int kAddressText = 33197;
constexpr unsigned int kDeviceTypeText = 33198;
constexpr unsigned int kSoftwareVersionText = 33055;

// File folder window.
constexpr unsigned int kFileNameText = 33160;
constexpr unsigned int kTypeText = 33161;
constexpr unsigned int kSizeText = 33162;
constexpr unsigned int kLocationText = 33163;

// Folder rename.
constexpr unsigned int kCannotRenameTypeText = 33063;
constexpr unsigned int kEnterValidNameText = 33064;
constexpr unsigned int kNameExistsText = 33065;

// Grid editor launcher.
constexpr unsigned int kMinutesUnitText = 117;

// Insert link command.
constexpr unsigned int kInsertLinkTitleText = 33066;
constexpr unsigned int kAlreadyLinkedText = 33068;
constexpr unsigned int kShortcutText = 33069;
constexpr unsigned int kCannotLinkText = 33070;
constexpr unsigned int kAllFilesText = 33164;

// New flow meter command.
constexpr unsigned int kNameTakenText = 33073;

// Parameter folder window.
constexpr unsigned int kReadFailedText = 33094;
constexpr unsigned int kWriteFailedText = 33199;

// Project drive folder window.
constexpr unsigned int kOptionNameText = 33056;

// Project parameter folder window.
constexpr unsigned int kReadingTitle = 33180;

// Transfer grid window.
constexpr unsigned int kWritingTitle = 33179;
constexpr unsigned int kReadingDone = 33181;
constexpr unsigned int kWritingDone = 33182;
constexpr unsigned int kCancelledByUser = 33105;
// Rows of meters that share a driver and an address: "%s" the meters, "%d"
// the address, "%s" the link (one of the two link names).
constexpr unsigned int kSharedAddressRead = 34591;
constexpr unsigned int kSharedAddressWrite = 34592;
constexpr unsigned int kInfraredLinkName = 34593;
constexpr unsigned int kRtuLinkName = 34594;
// A value for every setup that one setup refuses: "%s" the setup, then the
// refusal on the lines below.
constexpr unsigned int kSetupRefusesSharedValue = 34595;

} // namespace gui::str
