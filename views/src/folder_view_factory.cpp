/*
 * Chooses the window that shows a folder by the folder's class name, using one table that both
 * public functions search from the top. makeFolderView creates the window and throws when no row
 * matches; hasFolderView answers the same question without creating one, so asking it first avoids
 * the exception.
 */
#include "folder_view_factory.h"

#include <stdexcept>

#include "custom_parameter_folder.h"
#include "custom_parameter_folder_window.h"
#include "driver_folder_window.h"
#include "file_folder.h"
#include "file_folder_window.h"
#include "generic_folder.h"
#include "generic_folder_window.h"
#include "modbus_driver_folder.h"
#include "project_drive_folder.h"
#include "project_drive_folder_window.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "project_parameter_folder_window.h"

namespace gui {
namespace {

// Gives the window classes creating functions of one common signature, so the table can hold plain
// pointers to them.
template <class Window>
std::unique_ptr<IFolderView> make()
{
    return std::make_unique<Window>();
}

struct FolderViewEntry {
    std::string_view folderClass;
    std::unique_ptr<IFolderView> (*make)();
};

// One row per folder class, in the order the classes are tested.
constexpr FolderViewEntry kFolderViews[] = {
    {CGenericFolder::kClassName, make<CGenericFolderWindow>},
    {CProjectParameterFolder::kClassName, make<CProjectParameterFolderWindow>},
    {CFileFolder::kClassName, make<CFileFolderWindow>},
    {CModbusDriverFolder::kClassName, make<CDriverFolderWindow>},
    {CProjectDriveFolder::kClassName, make<CProjectDriveFolderWindow>},
    {CProjectFolder::kClassName, make<CGenericFolderWindow>},
    {CCustomParameterFolder::kClassName, make<CCustomParameterFolderWindow>},
};

} // namespace

// The caller owns the new window. The folder is read for its class name only, so the window is not
// yet tied to it.
std::unique_ptr<IFolderView> makeFolderView(const IFolder& folder)
{
    for (const FolderViewEntry& entry : kFolderViews)
        if (entry.folderClass == folder.getClassName())
            return entry.make();
    throw std::runtime_error("CRightView::createActiveView -- Folder not associated with a view type.");
}

// Searches the same table as makeFolderView, so a new row there serves both functions.
bool hasFolderView(std::string_view folderClassName)
{
    for (const FolderViewEntry& entry : kFolderViews)
        if (entry.folderClass == folderClassName)
            return true;
    return false;
}

} // namespace gui
