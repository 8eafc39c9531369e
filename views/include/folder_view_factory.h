#pragma once

#include <memory>
#include <string_view>

#include "folder_view.h"

namespace gui {

class IFolder;

/// Makes the right pane's window for a folder, chosen by the folder's exact
/// class (getClassName; a class derived from a served one does not match).
/// A folder of a class no window serves throws std::runtime_error
/// "CRightView::createActiveView -- Folder not associated with a view type.".
std::unique_ptr<IFolderView> makeFolderView(const IFolder& folder);

/// Whether makeFolderView serves the class.
bool hasFolderView(std::string_view folderClassName);

} // namespace gui
