#pragma once

#include <string>

namespace gui {

class CFolderTree;
class CParameterFolder;
class IFolder;

/// Writes the parameters of `folder` to the text file `path`: a header line
/// ("ID" in double quotes, "Name", "Setup 1", "Unit", TAB separated) and one
/// line per parameter that is not hidden (one without "Hide" is shown, as
/// in the grid and the printed report), with its ID, name, "Setup 1" value
/// ("N/A" when it has none) and unit (empty when it has none), each line
/// ending in CR LF. A meter's password parameter is written as "********"; a
/// proxy whose parameter cannot be reached is left out. The file is replaced
/// only when the whole text was written; a failure throws std::runtime_error
/// "Could not write "<path>": <reason>" and leaves an existing file as it was.
void exportParameters(CParameterFolder& folder, const std::string& path);

/// Whether the export command applies to `folder`: exactly a project or a
/// custom parameter folder.
bool canExportParameters(const IFolder* folder);

} // namespace gui
