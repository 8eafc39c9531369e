/*
 * Writes a folder's parameters to its meter. onWriteToDevice goes in a fixed order: ask about
 * unread limits, identify the meter, collect the requests, put the password first and the code
 * last, filter by the write mode, then start runTransfer, which queues through queueWrite. The
 * answers reach receive, which updates the project or logs the failure before it lets the run go
 * on; reportRunOver adds the closing lines. Both read flags set while the requests were collected
 * and chosen, so these must stay unchanged during the run.
 */
#include "write_parameter_visitor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <utility>

#include "command_ids.h"
#include "custom_parameter_folder.h"
#include "document_modified.h"
#include "fieldbus_driver.h"
#include "message_service.h"
#include "parameter_updater.h"
#include "parameter_write_response.h"
#include "password_entry.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "selected_write.h"
#include "settings_store.h"
#include "shown_grid_receiver.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// The result code on which receive shows the password hint.
constexpr int kIllegalDataAddress = 2;

// The table's text is the printf format and must take two ints in this order; the result is cut at
// 511 bytes.
std::string formatLine(unsigned int id, int number, int address)
{
    const std::string format = loadResourceString(id);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), number, address);
    return buffer;
}

// Gives the name under which a setup's property is looked up: 0 gives "Factory Setup", 2 gives
// "Setup 2".
std::string setupName(int setup)
{
    return setup == 0 ? std::string("Factory Setup") : "Setup " + std::to_string(setup);
}

// The request records these read are copies, whose values already hear
// their property's locale; a lookup copies nothing.
bool hasProperty(const CParameter& parameter, const std::string& name)
{
    return parameter.findProperty(name) != nullptr;
}

std::string propertyText(const CParameter& parameter, const std::string& name)
{
    const CProperty* found = parameter.findProperty(name);
    return found == nullptr ? std::string() : found->getString();
}

int propertyInt(const CParameter& parameter, const std::string& name)
{
    const CProperty* found = parameter.findProperty(name);
    // A missing property reads as 0, so isChosen takes a parameter without "Factory Default Read"
    // as one whose factory setup was not read.
    return found == nullptr ? 0 : found->getInt();
}

// A setup whose value must be read first (its dependency flag) is never
// written: the project holds no valid value for it.
bool isMasked(const CParameter& parameter, int setup)
{
    const CParameterDependencies* found = parameter.findDependencies(setup);
    // A setup with no dependency record is not masked.
    return found != nullptr && found->isReadRequired();
}

int maxLengthOf(CParameter& parameter)
{
    const CProperty* found = parameter.findProperty("Setup 1");
    return passwordMaxLength(found == nullptr ? nullptr : found->peekValue());
}

} // namespace

CWriteParameterVisitor::CWriteParameterVisitor(std::function<int()> writeOption) : writeOption_(std::move(writeOption))
{
}

bool CWriteParameterVisitor::onCommand(CommandId id)
{
    if (id != cmd::kWriteToDevice)
        return false;
    onWriteToDevice();
    return true;
}

bool CWriteParameterVisitor::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kWriteToDevice)
        return false;
    // Only greys the command out; onWriteToDevice tests for itself that no transfer runs and that
    // a device is there.
    state.enable(isTransferAllowed() && !isTransferUnderWay());
    return true;
}

void CWriteParameterVisitor::onWriteToDevice()
{
    IFolder* folder = visitedFolder();
    CProjectDriveFolder* device = deviceFolderOf(folder);
    if (isTransferUnderWay() || folder == nullptr || device == nullptr)
        return;
    const persona::CFlowMeterPersona& persona = device->getPersona();
    // The question comes up only if the limits depend on the device and were not read; any answer
    // but Yes ends the write before the meter is asked anything.
    if (!persona.getLimitsRead() && persona.hasDeviceDependentLimits() &&
        showMessage(limitsQuestion(*device), MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // Opened before checkIdentification, which on success hands its progress window over, and kept
    // until this method returns.
    const CHandOverScope handOver;
    if (!checkIdentification(folder, str::kWritingToDevice))
        return;
    // Without a write option the mode is 1. Any mode but 0 takes every unmasked request; 0 takes
    // those that differ from the factory setup.
    const int mode = writeOption_ ? writeOption_() : 1;
    std::vector<CSetupParameter> requests;
    const bool isDevice = folder->getClassName() == CProjectDriveFolder::kClassName;
    // A meter's factory setup is its own: Write Changed Parameters compares
    // against it and never writes it.
    if (isDevice)
        requests = device->getParameters(1);
    else
        requests = static_cast<CProjectParameterFolder*>(folder)->getParameters(true);
    // False means that no password was given; nothing has been sent by then except the
    // identification.
    if (!addPasswordAndCode(*device, requests))
        return;
    failuresLeft_ = settingsStore()->getProfileInt(loadResourceString(str::kOptionsSection),
                                                   loadResourceString(str::kFailureCountEntry), 0);
    // Every early return lies above, so a write the user backs out of does not mark the document.
    markDocumentModified();
    // Kept for reportRunOver, which words its closing lines by the mode.
    mode_ = mode;
    std::vector<CSetupParameter> chosen = chooseWrites(std::move(requests), mode);
    bool stopped = false;
    runTransfer(
        str::kWritingToDevice, std::move(chosen), str::kInvalidWriteAddress,
        [this](const CSetupParameter& request) { return queueWrite(request); }, stopped);
}

std::vector<CSetupParameter> CWriteParameterVisitor::chooseWrites(std::vector<CSetupParameter> requests, int mode)
{
    // Cleared for each write, since the same visitor may run another one.
    factoryUnreadSkipped_ = 0;
    passwordChosen_ = false;
    codeChosen_ = false;
    codeConfirmed_ = false;
    std::vector<CSetupParameter> chosen;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!isChosen(requests[i], mode))
            continue;
        // Position alone tells the two special requests apart: addPasswordAndCode puts the
        // password at index 0 and the code at the end. With 3 parameters and both extras they are
        // 0 and 4; a request added outside them later would break this.
        if (hasPasswordRequest_ && i == 0)
            passwordChosen_ = true;
        if (hasCodeRequest_ && i + 1 == requests.size())
            codeChosen_ = true;
        chosen.push_back(std::move(requests[i]));
    }
    return chosen;
}

bool CWriteParameterVisitor::addPasswordAndCode(CProjectDriveFolder& device, std::vector<CSetupParameter>& requests)
{
    persona::CFlowMeterPersona& persona = device.getPersona();
    // The classic locale keeps regional number formats out of the texts set below.
    const std::locale classic = std::locale::classic();
    hasPasswordRequest_ = false;
    hasCodeRequest_ = false;
    if (persona.hasCode() && !persona.getCodeParameterId().empty()) {
        IParameter* code = device.findParameterID(persona.getCodeParameterId());
        // Set before the request is built, because the request takes a copy of the parameter.
        code->getProperty("Setup 1", classic).setString(persona.getCodeValue());
        requests.emplace_back(code->getParameter(), 1);
        hasCodeRequest_ = true;
        // receive compares this with the number in a response to see that the code was written.
        codeNumber_ = std::atoi(persona.getCodeParameterId().c_str());
    }
    // Having no password parameter is no failure: the write goes on, with the code if one was
    // added.
    if (!persona.hasPasswordParameter() || persona.getPasswordParameterId().empty())
        return true;
    // The trip through a number drops leading zeros, so "0042" is looked up as "42".
    const std::string id = std::to_string(std::atoi(persona.getPasswordParameterId().c_str()));
    IParameter* password = device.findParameterID(id);
    // The persona keeps the password once entered, so a later write does not ask again.
    if (!persona.isPasswordEntered()) {
        IPasswordEntry* entry = getPasswordEntry();
        std::optional<std::string> text;
        do {
            // An empty entry asks again. No text at all, from a cancelled entry or because there
            // is no entry to ask, ends the whole write.
            text = entry == nullptr ? std::nullopt : entry->askPassword(maxLengthOf(password->getParameter()));
            if (!text)
                return false;
        } while (text->empty());
        persona.setEnteredPassword(*text);
    }
    // Only the request's copy carries the password: the project's parameter
    // (and with it the project file) never holds it.
    CSetupParameter request(password->getParameter(), 1);
    request.getParameter().getProperty("Setup 1", classic).setString(persona.getEnteredPassword());
    // Placed in front so that it is queued before the parameters; the code stays last.
    requests.insert(requests.begin(), std::move(request));
    hasPasswordRequest_ = true;
    return true;
}

bool CWriteParameterVisitor::isChosen(const CSetupParameter& request, int mode)
{
    const CParameter& parameter = request.getParameter();
    // Holds in every mode, and for the password and the code too.
    if (isMasked(parameter, request.getSetup()))
        return false;
    if (mode != 0)
        return true;
    if (propertyInt(parameter, "Factory Default Read") == 0) {
        // Counted so that the report can tell "not comparable" from "nothing differs".
        ++factoryUnreadSkipped_;
        return false;
    }
    // Texts are compared, so "5" and "5.0" count as different. A request for setup 0 would be
    // compared with itself and is therefore not chosen.
    return hasProperty(parameter, "Factory Setup") &&
           propertyText(parameter, setupName(request.getSetup())) != propertyText(parameter, "Factory Setup");
}

bool CWriteParameterVisitor::queueWrite(const CSetupParameter& request)
{
    const CParameter& parameter = request.getParameter();
    transferDriver(parameter.getDriverId())
        .writeParameter(static_cast<std::uint8_t>(parameter.getDeviceAddress()), getHandle(), request);
    // A driver that refuses does so by an exception, which CTransferRun::queueOne catches and
    // counts as skipped.
    return true;
}

bool CWriteParameterVisitor::reportRunOver(IProgressWindow& window, const RunOutcome& outcome)
{
    const int notWritten = outcome.total - outcome.succeeded;
    if (outcome.stopped || outcome.portFailed) {
        // Without a code request the value stays empty, and the interrupted report leaves its code
        // line out.
        const std::optional<bool> codeSent = hasCodeRequest_ ? std::optional<bool>(codeConfirmed_) : std::nullopt;
        for (const std::string& line : interruptedRunLines(outcome, true, codeSent))
            window.addMessage(line);
        return true;
    }
    if (mode_ != 0) {
        // A full write that had requests needs no summary, since its failures were logged as they
        // came; the window may finish.
        if (outcome.total > 0)
            return false;
        window.addMessage(loadResourceString(str::kNothingWritten));
        return true;
    }
    window.addMessage(formatLine(str::kChangedCountLine, outcome.succeeded, notWritten));
    // The request existed, but isChosen turned it down.
    const bool passwordLeftOut = hasPasswordRequest_ && !passwordChosen_;
    const bool codeLeftOut = hasCodeRequest_ && !codeChosen_;
    if (passwordLeftOut && codeLeftOut)
        window.addMessage(loadResourceString(str::kChangedLeftOutBoth));
    else if (passwordLeftOut)
        window.addMessage(loadResourceString(str::kChangedLeftOutPassword));
    else if (codeLeftOut)
        window.addMessage(loadResourceString(str::kChangedLeftOutCode));
    // Unread factory setups go first: "none differs" would claim a comparison that was not made
    // for them.
    if (factoryUnreadSkipped_ > 0) {
        const std::string format = loadResourceString(str::kChangedFactoryUnread);
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, format.c_str(), factoryUnreadSkipped_);
        window.addMessage(buffer);
    } else if (outcome.total == 0) {
        window.addMessage(loadResourceString(str::kChangedNoneDiffers));
    }
    return true;
}

void CWriteParameterVisitor::receive(const IMessage& message)
{
    // The shown grid gets every message, also those that are no write response and end here.
    comm::CMessageReceiver* grid = getShownGridReceiver();
    if (grid != nullptr)
        grid->receive(message);
    const auto* response = dynamic_cast<const comm::CParameterWriteResponse*>(&message);
    if (response == nullptr)
        return;
    IProgressWindow* window = progressWindow();
    if (response->succeeded() && hasCodeRequest_ && response->getParameterNumber() == codeNumber_)
        codeConfirmed_ = true;
    // Without a window there is nowhere to log, so a failed response goes to the updater as well.
    if (window == nullptr || response->succeeded()) {
        CParameterUpdater::update(*response);
    } else {
        // The line ends with why it failed; a value that was not sent says
        // there why it was not.
        const std::optional<std::string> line =
            failureLine(formatLine(str::kWriteFailedLine, response->getParameterNumber(), response->getDeviceAddress()),
                        response->getErrorText());
        if (line)
            window->addMessage(*line);
        if (response->getResultCode() == kIllegalDataAddress)
            window->setHint(loadResourceString(str::kPasswordHint));
        --failuresLeft_;
    }
    // Must stay last: it may send the next batch or end the run, while failureLine needs the batch
    // that failed and reportRunOver needs codeConfirmed_ up to date.
    responseArrived(response->succeeded());
}

} // namespace gui
