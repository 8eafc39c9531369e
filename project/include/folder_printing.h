#pragma once

namespace gui {

class CEasyReport;
class IFolder;

/// Prints `folder` and every folder below it, in pre-order, into `report`:
/// each folder that prints itself (IPrintReport) does so with `firstDevice`.
/// Once a device folder has printed with it true, it turns false, so every
/// later device starts on a new page.
void printFolders(IFolder& folder, CEasyReport& report, bool& firstDevice);

/// Prints the one folder the user chose: a parameter folder with its row
/// filter switched off for the print (so "All Parameters" prints every row),
/// the filter restored afterwards even when printing throws; with the
/// report's all-subfolders option, the folders below it too.
void printSelectedFolder(IFolder& folder, CEasyReport& report);

} // namespace gui
