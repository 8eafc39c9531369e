#include "driver_folder_window.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <stdexcept>

#include "command_ids.h"
#include "fieldbus_driver.h"
#include "fieldbus_driver_folder.h"
#include "receiver_registry.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
CDriverFolderWindow::CDriverFolderWindow()
{
    setObjectName("driverFolderWindow");
    handle_ = comm::CReceiverRegistry::instance().registerReceiver(this);
}

// The right pane retires the window before it deletes it, and the folder
// may be gone by then: the scan was stopped at the retirement.
CDriverFolderWindow::~CDriverFolderWindow()
{
    comm::CReceiverRegistry::instance().unregisterReceiver(handle_);
}

void CDriverFolderWindow::releaseFolder()
{
    try {
        if (folder_ != nullptr && folder_->getDriver() != nullptr)
            folder_->getDriver()->stopScan(handle_);
    } catch (...) {
        // Let go of regardless.
    }
    folder_ = nullptr;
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
        QString::fromStdString(loadResourceString(str::kAddressText) + "/" + loadResourceString(str::kDeviceTypeText));
    const int width = parent != nullptr ? parent->width() * 4 / 10 : 200;
    setColumns({first, QString::fromStdString(loadResourceString(str::kSoftwareVersionText))}, {width, width});
    // Always a report list, whatever the View menu chose.
    setListMode(1);
    return this;
}

void CDriverFolderWindow::refreshView()
{
    model().removeRows(0, model().rowCount());
    if (folder_ == nullptr)
        return;
    for (const IFieldbusDriverFolder::FoundDevice& device : folder_->getFoundDevices()) {
        auto* addressAndType =
            new QStandardItem(QString::number(device.address) + "/" + QString::fromStdString(device.deviceType));
        auto* version = new QStandardItem(QString::fromStdString(device.softwareVersion));
        for (QStandardItem* item : {addressAndType, version})
            item->setEditable(false);
        model().appendRow({addressAndType, version});
    }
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
        // Copy takes the folders of the selected entries, and the devices a
        // scan found are no folders.
        state.enable(false);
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
