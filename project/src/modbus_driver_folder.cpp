/*
 * Scans a range of device addresses through a Modbus driver and collects the devices that answer.
 * scanNetwork opens a progress window, clears the earlier results and children, and starts the
 * driver with this folder's receiver handle. The results come back as messages to receive, which
 * updates the sorted device list and the window, then checks for a stop request or the end of the
 * range. The scan also works without a window, so each use of m_progress is guarded. The driver is
 * the one chosen with setDriver, or else the driver manager's RTU driver.
 */
#include "modbus_driver_folder.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "document.h"
#include "driver_manager.h"
#include "folder_record.h"
#include "ifolder_visitor.h"
#include "message_delete_folder.h"
#include "message_scan_drive_found.h"
#include "message_scan_drive_not_found.h"
#include "message_scan_port_failed.h"
#include "message_update_folder.h"
#include "modbus_driver_folder_command_handler.h"
#include "modbus_rtu_driver.h"
#include "receiver_registry.h"
#include "rtu_settings_dialog.h"
#include "settings_store.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

// A local static exists from the first call on, whatever the order of static initialization. While
// it holds no factory, configureDriver shows no dialog.
CModbusDriverFolder::RtuSettingsDialogFactory& installedDialogFactory()
{
    static CModbusDriverFolder::RtuSettingsDialogFactory factory;
    return factory;
}

// The resource text is the format string, so it must hold exactly one integer conversion. Longer
// lines are cut to 127 characters.
std::string notPresentLine(int address)
{
    const std::string format = loadResourceString(str::kNotPresentText);
    char line[128];
    std::snprintf(line, sizeof line, format.c_str(), address);
    return line;
}

// The resource text must take the reason as a string first and the address as an integer second.
// Longer lines are cut to 1023 characters.
std::string portFailedLine(const comm::CMessageScanPortFailed& failed)
{
    const std::string format = loadResourceString(str::kScanPortFailedLine);
    char line[1024];
    std::snprintf(line, sizeof line, format.c_str(), failed.getReason().c_str(), failed.getDeviceAddress());
    return line;
}

} // namespace

// The handle received here is what startScan and stopScan are given to identify this folder.
CModbusDriverFolder::CModbusDriverFolder() : m_handle(comm::CReceiverRegistry::instance().registerReceiver(this))
{
    setCommandHandler(std::make_unique<CModbusDriverFolderCommandHandler>(*this));
}

CModbusDriverFolder::~CModbusDriverFolder()
{
    // Done here and not left to the base destructor, so the children go while this object is still
    // a complete CModbusDriverFolder. The command handler follows, as it refers to this folder.
    destroyChildren(this);
    setCommandHandler(nullptr);
    // The window's closed handler writes m_progressClosed through this, so the window goes while
    // that member still exists.
    m_progress.reset();
    comm::CReceiverRegistry::instance().unregisterReceiver(m_handle);
}

// Only the record head is written; the chosen driver and the found devices are not part of the
// record.
void CModbusDriverFolder::store(std::ostream& os, std::locale)
{
    storeFolderRecordHead(os, *this);
}

void CModbusDriverFolder::load(std::istream& is, std::locale)
{
    const FolderRecordHead head = loadFolderRecordHead(is, kClassName);
    setName(head.name);
    setExpanded(head.expanded);
}

void CModbusDriverFolder::shallowCopy(const IFolder& source)
{
    if (typeid(source) != typeid(CModbusDriverFolder))
        throw std::logic_error("CModbusDriverFolder::shallowCopy -- Invalid folder type argument");
    copyFolderData(source);
}

void CModbusDriverFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitModbusDriverFolder(*this);
}

// Unlike driverInUse, this asks only for an existing manager, so the result can be null.
comm::IFieldbusDriver* CModbusDriverFolder::getDriver() const
{
    if (m_pChosenDriver != nullptr)
        return m_pChosenDriver;
    comm::CDriverManager* manager = comm::CDriverManager::existingInstance();
    return manager != nullptr ? &manager->getRtuDriver() : nullptr;
}

// A null pointer or a driver of another kind leaves the earlier choice in place. The chosen driver
// is not owned and must outlive its use here.
void CModbusDriverFolder::setDriver(comm::IFieldbusDriver* driver)
{
    if (auto* modbus = dynamic_cast<comm::CModbusDriver*>(driver))
        m_pChosenDriver = modbus;
}

comm::CModbusDriver& CModbusDriverFolder::driverInUse()
{
    if (m_pChosenDriver != nullptr)
        return *m_pChosenDriver;
    return comm::CDriverManager::instance().getRtuDriver();
}

void CModbusDriverFolder::scanNetwork()
{
    comm::CModbusDriver& driver = driverInUse();
    int low = 0;
    int high = 0;
    driver.getScanRange(low, high);
    // The range begins one below the first address, so that address already counts as a step: 1 to
    // 10 gives a window range of 0 to 10, starting at position 1.
    openProgressWindow(low - 1, high);
    if (!m_foundDevices.empty()) {
        // The pages that list them show them no more.
        m_foundDevices.clear();
        getDocument().getFolderTree().notify(CMessageUpdateFolder(typeid(CModbusDriverFolder)));
    }
    deleteChildrenThroughTree();
    // Started last, so the first result meets an open window and an emptied device list.
    driver.startScan(m_handle);
}

void CModbusDriverFolder::openProgressWindow(int lower, int upper)
{
    m_progress.reset();
    m_progressClosed = false;
    std::unique_ptr<IProgressWindow> window = makeProgressWindow();
    // Without a window the scan still runs, but there is no progress and no way to request a stop.
    if (!window || !window->create())
        return;
    window->setClosedHandler([this] { m_progressClosed = true; });
    window->setTitle(loadResourceString(str::kScanTitleText));
    window->setRange(lower, upper);
    window->setPosition(lower + 1);
    m_progress = std::move(window);
    m_progressUpper = upper;
    m_progressPosition = lower + 1;
}

// Each child is deleted by a message to the tree that carries its path. If the child count has not
// dropped afterwards, the child is destroyed directly, so every pass removes at least one and the
// loop ends.
void CModbusDriverFolder::deleteChildrenThroughTree()
{
    CFolderTree& tree = getDocument().getFolderTree();
    while (!getChildren().empty()) {
        const std::size_t before = getChildren().size();
        tree.notify(aimedAt(getChildren().front(),
                            CMessageDeleteFolder(typeid(CModbusDriverFolder), getPath(getChildren().front()))));
        if (getChildren().size() >= before) // a child the tree cannot reach by its path
            destroyChild(this, getChildren().front());
    }
}

// A window the user closed is dropped before it could be updated, and again at the end in case it
// was closed meanwhile. Messages of other types leave the progress state alone.
void CModbusDriverFolder::receive(const IMessage& message)
{
    dropClosedProgressWindow();
    if (const auto* found = dynamic_cast<const comm::CMessageScanDriveFound*>(&message)) {
        // Stored before the tree is notified, so whoever reads the list on that update finds the
        // new device in it.
        rememberFoundDevice(*found);
        getDocument().getFolderTree().notify(CMessageUpdateFolder(typeid(CModbusDriverFolder)));
        if (m_progress) {
            m_progressPosition = found->getDeviceAddress();
            m_progress->setPosition(m_progressPosition);
        }
    } else if (const auto* missing = dynamic_cast<const comm::CMessageScanDriveNotFound*>(&message)) {
        if (m_progress) {
            m_progressPosition = missing->getDeviceAddress();
            m_progress->setPosition(m_progressPosition);
            m_progress->addMessage(notPresentLine(missing->getDeviceAddress()));
        }
    } else if (const auto* failed = dynamic_cast<const comm::CMessageScanPortFailed*>(&message)) {
        // The scan ended: nothing after this address was tried.
        if (m_progress) {
            m_progress->addMessage(portFailedLine(*failed));
            // Jumping to the upper end makes afterScanResult finish the window, as no further
            // address will report.
            m_progressPosition = m_progressUpper;
            m_progress->setPosition(m_progressPosition);
        }
    } else {
        return;
    }
    afterScanResult();
    dropClosedProgressWindow();
}

void CModbusDriverFolder::rememberFoundDevice(const comm::CMessageScanDriveFound& found)
{
    FoundDevice device{found.getDeviceAddress(), found.getText1(), found.getText2()};
    // Keeps the list sorted with one entry per address: with 3 and 7 known, 5 goes between them,
    // while another 7 replaces the old entry.
    const auto at = std::lower_bound(m_foundDevices.begin(), m_foundDevices.end(), device.address,
                                     [](const FoundDevice& known, int address) { return known.address < address; });
    if (at != m_foundDevices.end() && at->address == device.address)
        *at = std::move(device);
    else
        m_foundDevices.insert(at, std::move(device));
}

void CModbusDriverFolder::afterScanResult()
{
    if (!m_progress)
        return;
    // A stop request is noticed only when a result arrives. Moving the position to the upper end
    // then leads into the finish below.
    if (m_progress->isStopRequested()) {
        driverInUse().stopScan(m_handle);
        m_progressPosition = m_progressUpper;
        m_progress->setPosition(m_progressPosition);
    }
    if (m_progressPosition == m_progressUpper)
        m_progress->finish();
}

// The closed handler only sets a flag, because deleting the window there would destroy the handler
// while it runs. The deletion happens here, outside that call.
void CModbusDriverFolder::dropClosedProgressWindow()
{
    if (m_progressClosed) {
        m_progress.reset();
        m_progressClosed = false;
    }
}

void CModbusDriverFolder::configureDriver()
{
    dropClosedProgressWindow();
    auto* rtuDriver = dynamic_cast<comm::CModbusRtuDriver*>(&driverInUse());
    // The settings below are for an RTU driver; with any other kind chosen, nothing is read or
    // written.
    if (rtuDriver == nullptr)
        return;
    const std::shared_ptr<ISettingsStore> store = settingsStore();
    // The mask keeps the low eight bits, so both limits lie in 0 to 255; a stored 300 becomes 44.
    const int low = store->getProfileInt(kSettingsSection, kScanRangeLowKey, 1) & 0xFF;
    const int high = store->getProfileInt(kSettingsSection, kScanRangeHighKey, 10) & 0xFF;
    rtuDriver->setScanRange(low, high);
    if (const RtuSettingsDialogFactory& factory = installedDialogFactory()) {
        if (std::unique_ptr<comm::IRtuSettingsDialog> dialog = factory())
            rtuDriver->configure(*dialog);
    }
    store->writeProfileInt(kSettingsSection, kScanRangeLowKey, low);
    store->writeProfileInt(kSettingsSection, kScanRangeHighKey, high);
}

void CModbusDriverFolder::setRtuSettingsDialogFactory(RtuSettingsDialogFactory factory)
{
    installedDialogFactory() = std::move(factory);
}

} // namespace gui
