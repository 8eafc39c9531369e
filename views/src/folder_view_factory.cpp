#include "folder_view_factory.h"

#include <stdexcept>

#include "custom_parameter_folder.h"
#include "driver_folder_window.h"
#include "file_folder.h"
#include "file_folder_window.h"
#include "generic_folder.h"
#include "generic_folder_window.h"
#include "modbus_driver_folder.h"
#include "parameter_folder.h"
#include "parameter_folder_window.h"
#include "project_drive_folder.h"
#include "project_drive_folder_window.h"
#include "project_folder.h"
#include "project_parameter_folder.h"

namespace gui {
namespace {

/// The grid base over any parameter folder, until the project and custom
/// grid windows take their rows in the table below. It shows the folder; an
/// edited cell is filled again from the folder, so a value is never shown
/// that the parameter does not hold.
class CParameterFolderGrid : public CParameterFolderWindow {
public:
    CParameterFolder* getFolder() const override { return folder_; }
    void onCellEdited(int, int) override { populateGrid(); }
    QWidget* createView(QWidget* parent, IFolder* folder) override
    {
        folder_ = dynamic_cast<CParameterFolder*>(folder);
        if (folder_ == nullptr)
            throw std::logic_error("Invalid folder passed to updateView");
        setParent(parent);
        return this;
    }
    void refreshView() override { populateGrid(); }

private:
    CParameterFolder* folder_ = nullptr;
};

template <class Window>
std::unique_ptr<IFolderView> make()
{
    return std::make_unique<Window>();
}

struct FolderViewEntry {
    std::string_view folderClass;
    std::unique_ptr<IFolderView> (*make)();
};

// One row per folder class, in the order the classes are tested. A grid
// window of its own for a parameter folder class replaces its row's maker.
constexpr FolderViewEntry kFolderViews[] = {
    {CGenericFolder::kClassName, make<CGenericFolderWindow>},
    {CProjectParameterFolder::kClassName, make<CParameterFolderGrid>},
    {CFileFolder::kClassName, make<CFileFolderWindow>},
    {CModbusDriverFolder::kClassName, make<CDriverFolderWindow>},
    {CProjectDriveFolder::kClassName, make<CProjectDriveFolderWindow>},
    {CProjectFolder::kClassName, make<CGenericFolderWindow>},
    {CCustomParameterFolder::kClassName, make<CParameterFolderGrid>},
};

} // namespace

std::unique_ptr<IFolderView> makeFolderView(const IFolder& folder)
{
    for (const FolderViewEntry& entry : kFolderViews)
        if (entry.folderClass == folder.getClassName())
            return entry.make();
    throw std::runtime_error("CRightView::createActiveView -- Folder not associated with a view type.");
}

bool hasFolderView(std::string_view folderClassName)
{
    for (const FolderViewEntry& entry : kFolderViews)
        if (entry.folderClass == folderClassName)
            return true;
    return false;
}

} // namespace gui
