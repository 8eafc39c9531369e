/*
 * Runs reads from the device and takes in the answers. A command picks the requests for the
 * visited folder, and runTransfer gives them to queueRead, which passes them to the driver.
 * Answers come back through receive, which forwards them to the shown grid or, without one, has
 * them stored in the parameters. Failures are noted in readFailed_, which is cleared before a run
 * and read after a device-wide one to decide whether the meter's limits count as read.
 */
#include "read_parameter_visitor.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>
#include <string>

#include "command_ids.h"
#include "custom_parameter_folder.h"
#include "document_modified.h"
#include "fieldbus_driver.h"
#include "message_service.h"
#include "parameter_read_response.h"
#include "parameter_updater.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "settings_store.h"
#include "shown_grid_receiver.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

int failureCountSetting()
{
    return settingsStore()->getProfileInt(loadResourceString(str::kOptionsSection),
                                          loadResourceString(str::kFailureCountEntry), 0);
}

// The resource text serves as the printf format, so it has to take two ints, the number first and
// then the address. Results longer than 511 characters are cut.
std::string formatLine(unsigned int id, int number, int address)
{
    const std::string format = loadResourceString(id);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), number, address);
    return buffer;
}

bool isParameterFolder(const IFolder* folder)
{
    return folder != nullptr && (folder->getClassName() == CProjectParameterFolder::kClassName ||
                                 folder->getClassName() == CCustomParameterFolder::kClassName);
}

// The folder is recognised by its class and by its name in the current language; the result is
// null when no direct child has both.
CProjectParameterFolder* allParametersFolder(CProjectDriveFolder& device)
{
    const std::string name = loadResourceString(str::kAllParameters);
    for (IFolder* child : device.getChildren())
        if (child->getClassName() == CProjectParameterFolder::kClassName && child->getName() == name)
            return static_cast<CProjectParameterFolder*>(child);
    return nullptr;
}

} // namespace

bool CReadParameterVisitor::onCommand(CommandId id)
{
    if (id == cmd::kReadFromDevice) {
        onReadFromDevice();
        return true;
    }
    if (id == cmd::kReadValueLimits) {
        onReadValueLimits();
        return true;
    }
    return false;
}

bool CReadParameterVisitor::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kReadFromDevice && id != cmd::kReadValueLimits)
        return false;
    state.enable(isTransferAllowed() && !isTransferUnderWay());
    return true;
}

void CReadParameterVisitor::onReadFromDevice()
{
    IFolder* folder = visitedFolder();
    if (isTransferUnderWay() || folder == nullptr)
        return;
    failuresLeft_ = failureCountSetting();
    // Lives until the method returns, so it spans both the identification check and the transfer.
    const CHandOverScope handOver;
    if (!checkIdentification(folder, str::kReadingFromDevice))
        return;
    std::vector<CSetupParameter> requests;
    // Both 0 and false ask for the read direction. Another kind of folder ends the command here,
    // before the document is marked as modified.
    if (folder->getClassName() == CProjectDriveFolder::kClassName)
        requests = static_cast<CProjectDriveFolder*>(folder)->getParameters(0);
    else if (isParameterFolder(folder))
        requests = static_cast<CProjectParameterFolder*>(folder)->getParameters(false);
    else
        return;
    // Marked before the run, because answers can change values as they arrive, even if the run is
    // stopped later.
    markDocumentModified();
    readFailed_ = false;
    bool stopped = false;
    runTransfer(
        str::kReadingFromDevice, std::move(requests), str::kInvalidReadAddress,
        [this](const CSetupParameter& request) { return queueRead(request); }, stopped);
}

void CReadParameterVisitor::onReadValueLimits()
{
    readDeviceWide(true);
}

void CReadParameterVisitor::readAllParameters()
{
    readDeviceWide(false);
}

// Works from the device's folder of all parameters, whichever folder below the device was visited.
// Nothing happens while a transfer is under way or when the device or that folder is not found.
void CReadParameterVisitor::readDeviceWide(bool limitsOnly)
{
    CProjectDriveFolder* device = deviceFolderOf(visitedFolder());
    if (isTransferUnderWay() || device == nullptr)
        return;
    CProjectParameterFolder* all = allParametersFolder(*device);
    if (all == nullptr)
        return;
    // The visited folder is switched for the transfer and is not switched back here.
    setVisitedFolder(all);
    failuresLeft_ = failureCountSetting();
    const CHandOverScope handOver;
    if (!checkIdentification(all, str::kReadingFromDevice))
        return;
    // Both lists can include limits: collectAllParameters takes the reachable entries with IDs
    // from 10000 up as well. That is why either kind of run may set the flag below.
    auto requests = limitsOnly ? all->getValueLimitRequests() : all->collectAllParameters(false);
    markDocumentModified();
    readFailed_ = false;
    bool stopped = false;
    const bool ran = runTransfer(
        str::kReadingFromDevice, std::move(requests), str::kInvalidReadAddress,
        [this](const CSetupParameter& request) { return queueRead(request); }, stopped);
    // One failed read, or a stop by the user or the run itself, leaves the flag as it was.
    if (ran && !stopped && !readFailed_)
        device->getPersona().setLimitsRead(true);
}

// The driver is looked up for each request by the parameter's own driver ID. The address is passed
// as one byte and so has to lie in 0 to 255; the answer is directed to getHandle().
bool CReadParameterVisitor::queueRead(const CSetupParameter& request)
{
    const CParameter& parameter = request.getParameter();
    transferDriver(parameter.getDriverId())
        .readParameter(static_cast<std::uint8_t>(parameter.getDeviceAddress()), getHandle(), request);
    return true;
}

void CReadParameterVisitor::receive(const IMessage& message)
{
    // The grid gets the message before its type is tested, so it also sees messages that are not
    // read responses.
    comm::CMessageReceiver* grid = getShownGridReceiver();
    if (grid != nullptr)
        grid->receive(message);
    const auto* response = dynamic_cast<const comm::CParameterReadResponse*>(&message);
    if (response == nullptr)
        return;
    // Kept apart from the window test below, so a failure counts even when no progress window is
    // open.
    if (!response->succeeded())
        readFailed_ = true;
    IProgressWindow* window = progressWindow();
    if (!response->succeeded() && window != nullptr) {
        const std::optional<std::string> line =
            failureLine(formatLine(str::kReadFailedLine, response->getParameterNumber(), response->getDeviceAddress()),
                        response->getErrorText());
        if (line)
            window->addMessage(*line);
        // Counts down and starts again from the setting. With a setting of 3, two failures bring
        // it to 2 and 1, and the third brings it to 0 and so back to 3.
        if (--failuresLeft_ < 1)
            failuresLeft_ = failureCountSetting();
    } else if (grid == nullptr) {
        // Reached only without a shown grid, which would already have had the message above. A
        // failed answer comes here too when there is no progress window, so the updater can report
        // it in a message box.
        const auto showBox = [](const std::string& text, const std::string& caption) {
            showMessage(text, MessageIcon::Error, MessageButtons::Ok, caption);
        };
        // A value the parameter cannot hold is a failed read of it.
        CParameterUpdater::update(*response, showBox, [this, window, &showBox](const std::string& reason) {
            readFailed_ = true;
            if (window != nullptr)
                window->addMessage(reason);
            else
                showBox(reason, {});
        });
    }
    // Comes last, so that readFailed_ and the window's lines already reflect this answer.
    responseArrived(response->succeeded());
}

bool CReadParameterVisitor::reportRunOver(IProgressWindow& window, const RunOutcome& outcome)
{
    const std::vector<std::string> lines = interruptedRunLines(outcome, false, std::nullopt);
    for (const std::string& line : lines)
        window.addMessage(line);
    // True means lines were added to the window; an outcome that yields no lines gives false.
    return !lines.empty();
}

} // namespace gui
