#include "driver_folder_window.h"

#include <QHeaderView>
#include <QTreeView>

#include <stdexcept>

#include "command_ids.h"
#include "fieldbus_driver.h"
#include "fieldbus_driver_folder.h"
#include "receiver_registry.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr unsigned int kAddressText = 33197;
constexpr unsigned int kDeviceTypeText = 33198;
constexpr unsigned int kSoftwareVersionText = 33055;

} // namespace

CDriverFolderWindow::CDriverFolderWindow()
{
    setObjectName("driverFolderWindow");
    handle_ = comm::CReceiverRegistry::instance().registerReceiver(this);
}

CDriverFolderWindow::~CDriverFolderWindow()
{
    try {
        if (folder_ != nullptr && folder_->getDriver() != nullptr)
            folder_->getDriver()->stopScan(handle_);
    } catch (...) {
        // Going away regardless.
    }
    comm::CReceiverRegistry::instance().unregisterReceiver(handle_);
}

QWidget* CDriverFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    if (folder == nullptr)
        throw std::logic_error("CDriverFolderWindow::createView -- folder is NULL");
    auto* driverFolder = dynamic_cast<IFieldbusDriverFolder*>(folder);
    if (driverFolder == nullptr)
        throw std::logic_error("CDriverFolderWindow::createView -- folder invalid");
    folder_ = driverFolder;
    setParent(parent);
    const QString first =
        QString::fromStdString(loadResourceString(kAddressText) + "/" + loadResourceString(kDeviceTypeText));
    const int width = parent != nullptr ? parent->width() * 4 / 10 : 200;
    setColumns({first, QString::fromStdString(loadResourceString(kSoftwareVersionText))}, {width, width});
    // Always a report list, whatever the View menu chose.
    setListMode(1);
    return this;
}

bool CDriverFolderWindow::onCommand(CommandId id)
{
    if (id == cmd::kScanNetwork) {
        onScanNetwork();
        return true;
    }
    return false;
}

bool CDriverFolderWindow::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id == cmd::kScanNetwork) {
        state.enable(folder_ != nullptr);
        return true;
    }
    if (id == cmd::kCopy) {
        // Copy takes selected entries, and this page has none.
        state.enable(!getSelectedRows().empty());
        return true;
    }
    return false;
}

void CDriverFolderWindow::onScanNetwork()
{
    if (folder_ == nullptr)
        return;
    if (comm::IFieldbusDriver* driver = folder_->getDriver())
        driver->onScanNetwork();
    // The scan deletes the folder's children through the tree; the window
    // is not touched afterwards.
    folder_->scanNetwork();
}

bool CDriverFolderWindow::onKey(int key)
{
    if (key == Qt::Key_Tab) {
        tabToTree(typeid(CDriverFolderWindow));
        return true;
    }
    return false;
}

} // namespace gui
