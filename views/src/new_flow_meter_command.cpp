/*
 * Runs the command that adds a flow meter below the current folder of the document's tree. The
 * dialog comes first and returns until the name is usable and, in automatic mode, a device has
 * been found. Then a descriptor is built from the dialog's model, the meter's folder goes into the
 * tree and, in automatic mode, its parameters are read from the device. The dialog, the status
 * window and the parent's path are shared by these steps as members of one run object. An
 * exception from a step ends the run and becomes a message box.
 */
#include "new_flow_meter_command.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "auto_conf_status_rep_dlg.h"
#include "busy_animation_scope.h"
#include "document.h"
#include "drive_folder.h"
#include "flow_meter_identification.h"
#include "flow_meter_persona_manager.h"
#include "irda_range.h"
#include "folder_name.h"
#include "folder_tree.h"
#include "message_add_folder.h"
#include "message_delete_folder.h"
#include "message_service.h"
#include "new_flow_meter_dlg.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "read_parameter_visitor.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr int kRtuDriverId = 0;
constexpr int kIrdaDriverId = 1;

/// The wait cursor while it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; a copy would
    // restore twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// What the meter said about itself, in the status window.
void reportIdentification(CAutoConfStatusRepDlg& status, int identified, const persona::CNewFlowMeterModel& model)
{
    if (identified == CNewFlowMeterDlg::RtuDevice)
        status.addLine("An Modbu-RTU device is found with following information:");
    else
        status.appendLine("An Modbus/IrDA device is found with following information:");
    status.appendLine("* The manufacturer name is: " + model.getManufacturerName());
    status.appendLine("* The device name is: " + model.getDeviceName());
    status.appendLine("* The device version is: " + model.getProductVersionText());
    const std::string& option = model.getOptionModuleName();
    // An empty name and the text kNone both mean that no option module was reported, so the
    // version line is left out too.
    if (option.empty() || option == persona::CNewFlowMeterModel::kNone) {
        status.appendLine("* No optional communication modules availible on the device");
    } else {
        status.appendLine("* The optional communication module name is: " + option);
        status.appendLine("* The optional communication module version is: " + model.getOptionVersionText());
    }
    status.appendLine("");
    status.appendLine("Parameters setup");
    status.repaintNow();
}

/// One run of the command; the function below catches what it throws.
class NewFlowMeterRun {
public:
    NewFlowMeterRun(CQuenfoldDoc& document, const persona::CFlowMeterPersonaManager& personas, QWidget* pParent)
        : document_(document), tree_(document.getFolderTree()), personas_(personas), parent_(pParent),
          dialog_(true, pParent)
    {
    }

    void run()
    {
        IFolder* current = tree_.getCurrentFolder();
        if (current == nullptr)
            return;
        parentPath_ = IFolder::getPath(current);
        // Refused before the dialog and the search: a meter here could not
        // be saved.
        if (!CFolderTree::hasRoomBelow(*current, CDriveFolder::kFolderLevels)) {
            showMessage(CFolderTree::nestingRefusal(), MessageIcon::Warning);
            return;
        }
        if (!askForMeter(*current))
            return;
        // Set only after the dialog has closed, and taken back by the destructor on each way out,
        // also when a step throws.
        WaitCursor waitCursor;
        persona::CNewFlowMeterModel& model = dialog_.model();
        const int driverId = model.isIrdaDriver() ? kIrdaDriverId : kRtuDriverId;
        const persona::CFlowMeterPersonaDescriptor descriptor = model.createDescriptor();
        // The status is asked after createDescriptor. Unless it is DescriptionsFound, the status
        // window closes, the model's own message is shown and the tree stays unchanged.
        if (model.getStatus() != persona::CNewFlowMeterModel::DescriptionsFound) {
            status_.reset();
            showMessage(model.getStatusMessage());
            return;
        }
        CProjectDriveFolder& meter = addMeter(descriptor, driverId);
        if (model.isAutomatic())
            readParameters(meter);
        status_.reset();
    }

private:
    // Shows the dialog until the user names a meter that may be made, or
    // cancels (false). The name is checked before the search for the meter,
    // so a name that cannot be used never costs the user the search.
    bool askForMeter(const IFolder& current)
    {
        // A refused name, a search without result and a cancelled search all lead back to the
        // dialog; only its own cancel ends the loop with false.
        for (;;) {
            status_.reset();
            if (dialog_.exec() != QDialog::Accepted)
                return false;
            const persona::CNewFlowMeterModel& model = dialog_.model();
            if (!isUsableName(current, model.getName()))
                continue;
            if (model.isAutomatic() && identify() == CNewFlowMeterDlg::NoDevice)
                continue;
            return true;
        }
    }

    // Says why a name cannot be the new meter's folder name.
    static bool isUsableName(const IFolder& current, const std::string& name)
    {
        // The name rules are reported by exception, whose text is the message; other exception
        // types pass through to runNewFlowMeterCommand.
        try {
            checkFolderName(name, false);
        } catch (const std::invalid_argument& refusal) {
            showMessage(refusal.what());
            return false;
        }
        if (!IFolder::isNameUnique(&current, name)) {
            showMessage(loadResourceString(str::kNameTakenText));
            return false;
        }
        return true;
    }

    // Searches for a device and returns its kind, or NoDevice, also after a cancel, so the caller
    // needs only one test. On success the identification is stored in the dialog's model, from
    // which run() later builds the descriptor.
    int identify()
    {
        status_ = std::make_unique<CAutoConfStatusRepDlg>(parent_);
        if (parent_ != nullptr)
            status_->setWindowModality(Qt::WindowModal); // no other command while the search runs
        status_->show();
        status_->addLine("Searching online devices ");
        status_->repaintNow();
        CFlowMeterIdentification identification;
        const int identified = dialog_.identifyDevice(identification, status_.get());
        status_->cancelButton()->setEnabled(false); // only the search can be cancelled here
        // Tested before the result, so a search the user cancelled ends without the message that
        // no device was found.
        if (dialog_.wasCancelled())
            return CNewFlowMeterDlg::NoDevice;
        if (identified == CNewFlowMeterDlg::NoDevice) {
            // Without a medium no meter can ever be found: say so, and how to
            // give the program one.
            showMessage(dialog_.foundNoIrdaMedium() ? "No device found \n" + comm::noIrdaMediumText()
                                                    : std::string("No device found "));
            return identified;
        }
        // The model must hold the identification before the report, because reportIdentification
        // reads the names and versions from the model.
        dialog_.model().setIdentification(identification.getIdentification());
        reportIdentification(*status_, identified, dialog_.model());
        return identified;
    }

    // Builds the meter's folder below the current folder. A folder that
    // could not be built completely leaves the tree again.
    CProjectDriveFolder& addMeter(const persona::CFlowMeterPersonaDescriptor& descriptor, int driverId)
    {
        const persona::CNewFlowMeterModel& model = dialog_.model();
        auto folder = std::make_unique<CProjectDriveFolder>(driverId);
        folder->setPersona(personas_.createPersona(descriptor));
        folder->setDeviceAddress(model.getBusAddress());
        folder->setDriverId(driverId);
        CProjectDriveFolder& meter = *folder;
        tree_.notify(CMessageAddFolder(typeid(CQuenfoldDoc), folder.get(), parentPath_, model.getName()));
        folder.release(); // the tree owns it now
        try {
            meter.createParameterFolders(typeid(CProjectParameterFolder), tree_);
        } catch (...) {
            // The rollback names the folder by its path, and the rethrow keeps the original
            // exception for the message box. Without it the tree would keep a meter whose
            // parameter folders are incomplete.
            tree_.notify(CMessageDeleteFolder(typeid(CQuenfoldDoc), IFolder::getPath(&meter)));
            throw;
        }
        return meter;
    }

    // Reads the new meter's parameters through the folder that holds them all. A failure here
    // leaves the meter in the tree, since only addMeter takes it out again.
    void readParameters(CProjectDriveFolder& meter)
    {
        if (status_) {
            status_->appendLine("Prepare reading parameters from device");
            status_->repaintNow();
        }
        const std::string path = IFolder::getPath(&meter) + "\\" + loadResourceString(str::kAllParameters);
        auto* allParameters = dynamic_cast<CProjectParameterFolder*>(tree_.findFolder(path));
        if (allParameters == nullptr)
            throw std::logic_error("The new meter has no folder of all its parameters");
        // Declared outside the test below so that the pointer to it stays valid; it serves when
        // the document's read visitor is not of this type.
        CReadParameterVisitor ownReader;
        auto* reader = dynamic_cast<CReadParameterVisitor*>(document_.getReadVisitor());
        if (reader == nullptr)
            reader = &ownReader;
        allParameters->accept(*reader);
        if (dialog_.model().getSkipValueLimits())
            reader->onReadFromDevice();
        else
            reader->readAllParameters();
    }

    CQuenfoldDoc& document_;
    CFolderTree& tree_;
    const persona::CFlowMeterPersonaManager& personas_;
    QWidget* parent_;
    CNewFlowMeterDlg dialog_;
    // Null until identify() creates it, and reset before each showing of the dialog, so no report
    // of an earlier search stays open.
    std::unique_ptr<CAutoConfStatusRepDlg> status_;
    std::string parentPath_;
};

} // namespace

void runNewFlowMeterCommand(CQuenfoldDoc& document, const persona::CFlowMeterPersonaManager& personas, QWidget* pParent)
{
    CBusyAnimationScope busy;
    try {
        // The run is a temporary, so its dialog and status window are destroyed before a handler
        // below shows its message.
        NewFlowMeterRun(document, personas, pParent).run();
    } catch (const std::exception& error) {
        showMessage(error.what(), MessageIcon::Error);
    } catch (...) {
        showMessage("The new flow meter could not be made.", MessageIcon::Error);
    }
}

} // namespace gui
