#pragma once

#include <functional>
#include <memory>

#include "fieldbus_driver_folder.h"
#include "progress_window.h"
#include "receiver_handle.h"

namespace comm {
class CMessageScanDriveFound;
class CModbusDriver;
class IRtuSettingsDialog;
} // namespace comm

namespace gui {

/// The folder that stands for the Modbus RTU bus. A project gets one only
/// from its project file; no command creates it.
///
/// Its commands (CModbusDriverFolderCommandHandler) scan the bus for devices
/// with a progress window and set up the driver. The driver is the driver
/// manager's RTU driver (driver 0) unless setDriver chose another Modbus
/// driver: while none was chosen the folder looks the manager's driver up
/// each time it needs it (so a manager made later, or made anew, is the one
/// used), and a command makes the manager when it does not exist yet.
///
/// The folder is a receiver of the scan's messages under its own handle in
/// the receiver registry, from construction to destruction; results that
/// arrive after it was destroyed are dropped by the registry.
///
/// Record: "CModbusDriverFolder", name, expanded flag, each followed by a
/// TAB.
///
/// User-interface thread only.
class CModbusDriverFolder : public IFieldbusDriverFolder {
public:
    static constexpr const char* kClassName = "CModbusDriverFolder";
    static constexpr const char* kSettingsSection = "Modbus Driver";
    static constexpr const char* kScanRangeLowKey = "Scan Range Low";
    static constexpr const char* kScanRangeHighKey = "Scan Range High";

    /// Makes the serial-settings dialog that Configure Driver shows.
    using RtuSettingsDialogFactory = std::function<std::unique_ptr<comm::IRtuSettingsDialog>()>;

    CModbusDriverFolder();
    /// Deletes the children, the command target and the progress window, then
    /// withdraws the receiver handle.
    ~CModbusDriverFolder() override;

    FolderIconIds getIconIds() const override { return {400, 399}; }
    std::string_view getClassName() const override { return kClassName; }

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the record into the folder; a truncated or malformed one throws
    /// std::runtime_error "CModbusDriverFolder::load -- <reason>" and changes
    /// nothing. The children are left alone.
    void load(std::istream& is, std::locale loc) override;

    /// Accepts exactly a CModbusDriverFolder, else std::logic_error
    /// "CModbusDriverFolder::shallowCopy -- Invalid folder type argument".
    void shallowCopy(const IFolder& source) override;
    /// visitModbusDriverFolder.
    void accept(IFolderVisitor& visitor) override;

    /// The chosen driver, else the existing manager's RTU driver; null only
    /// while no driver was chosen and no manager exists.
    comm::IFieldbusDriver* getDriver() const override;
    /// Keeps driver when it is a Modbus driver; anything else (null included)
    /// leaves the choice as it was.
    void setDriver(comm::IFieldbusDriver* driver) override;

    /// Opens a new progress window (replacing the one of the last scan) over
    /// the driver's scan range, forgets the devices of the last scan, deletes
    /// the folder's children through the program's folder tree and starts
    /// the driver's scan for this folder.
    void scanNetwork() override;
    const std::vector<FoundDevice>& getFoundDevices() const override { return m_foundDevices; }
    /// Sets the driver's scan range from the settings ("Modbus Driver" /
    /// "Scan Range Low", default 1, and "Scan Range High", default 10, low 8
    /// bits of each), runs the RTU driver's serial-settings dialog and writes
    /// the range back. Does nothing when the driver is not an RTU driver.
    void configureDriver();

    /// The scan's messages: a found device is added to the found devices
    /// (replacing an earlier answer of its address) and refreshes the views,
    /// a missing one adds a warning line; both move the progress position to the address.
    /// When the user pressed Stop the scan is stopped. The window is finished
    /// at the upper end of the range.
    void receive(const IMessage& message) override;

    comm::ReceiverHandle getReceiverHandle() const { return m_handle; }
    /// The progress window of the last scan while it is open; null once it
    /// closed, when it could not be made, or before the first scan. A window
    /// that closed is deleted at the folder's next scan result or command, or
    /// with the folder.
    IProgressWindow* getProgressWindow() const { return m_progressClosed ? nullptr : m_progress.get(); }

    /// Installs the serial-settings dialog of Configure Driver (the main
    /// window installs the real one, tests a fake); an empty factory removes it.
    static void setRtuSettingsDialogFactory(RtuSettingsDialogFactory factory);

private:
    /// The driver to use now, making the driver manager when needed.
    comm::CModbusDriver& driverInUse();
    void openProgressWindow(int lower, int upper);
    void deleteChildrenThroughTree();
    /// Deletes a progress window the user has closed.
    void dropClosedProgressWindow();
    void afterScanResult();
    void rememberFoundDevice(const comm::CMessageScanDriveFound& found);

    comm::ReceiverHandle m_handle;
    std::unique_ptr<IProgressWindow> m_progress;
    bool m_progressClosed = false;
    int m_progressUpper = 0;
    int m_progressPosition = 0;
    comm::CModbusDriver* m_pChosenDriver = nullptr;
    std::vector<FoundDevice> m_foundDevices;
};

} // namespace gui
