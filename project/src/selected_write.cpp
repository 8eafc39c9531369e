/*
 * Builds the one request list for a write of selected cells and later tells whether the meters
 * confirmed their codes. Each meter in turn is identified, asked about its limits if needed, and
 * given its code and password records; its cells follow them, and the next meter's records come
 * after. A refusal at any of these steps ends the preparation without a list. The tally is built
 * from the finished requests, takes the write responses as they arrive, and compares the confirmed
 * codes with the expected ones.
 */
#include "selected_write.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <locale>
#include <stdexcept>

#include "application_locale.h"
#include "flow_meter_persona.h"
#include "grid_row_map.h"
#include "parameter_response.h"
#include "password_entry.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "property.h"
#include "string_ids.h"
#include "string_table.h"
#include "transfer_identification.h"

namespace gui {

namespace {

constexpr const char* kLimitsQuestion = "The parameter value limits may be uninitialized and \nshould be read from the "
                                        "device. \nDo you wish to continue writing parameter/s ?";
constexpr const char* kMissingPassword =
    "Error in description file \n Device password Id declared but no device password ID found";

/// The meter's parameter with `id`, or null: a meter without it may answer
/// null or throw.
IParameter* meterParameter(CProjectDriveFolder& meter, const std::string& id)
{
    try {
        return meter.findParameterID(id);
    } catch (const std::exception&) {
        return nullptr;
    }
}

int maxLengthOf(IParameter& parameter)
{
    // A password parameter whose "Setup 1" cannot be read gives 0 instead of stopping the write.
    try {
        return passwordMaxLength(parameter.getProperty("Setup 1", applicationLocale()).peekValue());
    } catch (const std::exception&) {
        return 0;
    }
}

// Asks only when the limits have not been read and the persona has device dependent ones; in every
// other case the meter passes without a message.
bool limitsAccepted(CProjectDriveFolder& meter, MessageIcon icon)
{
    const persona::CFlowMeterPersona& persona = meter.getPersona();
    return persona.getLimitsRead() || !persona.hasDeviceDependentLimits() ||
           showMessage(limitsQuestion(meter), icon, MessageButtons::YesNo) == MessageAnswer::Yes;
}

} // namespace

std::string limitsQuestion(CProjectDriveFolder& meter)
{
    // With several meters in one write (or one after another) the user must
    // know which meter's limits the question is about.
    const std::string head = loadResourceString(str::kLimitsQuestionMeter);
    // The loaded text is the format, so it must take a string and then an integer. A long meter
    // name is cut at 511 characters, but the question itself is appended afterwards and stays
    // whole.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, head.c_str(), meter.getName().c_str(), meter.getDeviceAddress());
    return std::string(buffer) + "\n" + kLimitsQuestion;
}

bool identifyMeter(CProjectDriveFolder& meter, const std::string& title)
{
    const int result =
        CTransferIdentification::identify(title, meter.getDriverId(), meter.getDeviceAddress(), meter.getPersona());
    // A refusal showed its own message; "Stop" ends as silently.
    if (result == CTransferIdentification::kRefused || result == CTransferIdentification::kStopped)
        return false;
    if (result != 0) {
        showMessage(CTransferIdentification::failureText(meter.getDriverId(), meter.getDeviceAddress(), result));
        return false;
    }
    return true;
}

// Appends the code record first, then the password record. False means that the password parameter
// is missing or no password was given, and the caller must then drop the list, which may already
// hold the code. A declared code without its parameter throws instead. A meter that is not a flow
// meter, or needs neither record, returns true with nothing added.
bool addAccessRequests(CProjectDriveFolder& meter, std::vector<CSetupParameter>& requests)
{
    if (!meter.isFlowMeter())
        return true;
    persona::CFlowMeterPersona& persona = meter.getPersona();
    const std::locale loc = applicationLocale();
    if (persona.hasCode() && !persona.getCodeValue().empty()) {
        IParameter* code = meterParameter(meter, persona.getCodeParameterId());
        if (code == nullptr)
            throw std::runtime_error("Error in description file \n Code parameter declared but not found");
        // Unlike the password, the code is set in the meter's own parameter, and this must happen
        // before the request is built from it.
        code->getProperty("Setup 1", loc).setString(persona.getCodeValue());
        requests.emplace_back(code->getParameter(), 1);
    }
    if (!persona.hasPasswordParameter() || persona.getPasswordParameterId().empty())
        return true;
    // The ID is read as a number, so "0100" names parameter 100.
    const std::string id = std::to_string(std::atoi(persona.getPasswordParameterId().c_str()));
    IParameter* password = meterParameter(meter, id);
    if (password == nullptr) {
        showMessage(kMissingPassword);
        return false;
    }
    if (!persona.isPasswordEntered()) {
        IPasswordEntry* entry = getPasswordEntry();
        std::optional<std::string> text;
        // An empty text asks again; only a missing text, or having no entry to ask, ends the
        // write.
        do {
            text = entry == nullptr ? std::nullopt : entry->askPassword(maxLengthOf(*password));
            if (!text)
                return false;
        } while (text->empty());
        persona.setEnteredPassword(*text);
    }
    // Only the request's copy carries the password: the device's parameter,
    // the grid and the project file never hold it.
    CSetupParameter request(password->getParameter(), 1);
    request.getParameter().getProperty("Setup 1", loc).setString(persona.getEnteredPassword());
    requests.push_back(std::move(request));
    return true;
}

// All or nothing: if the second of two meters is refused, the first one's gathered requests are
// dropped too. A code or password already set while preparing the first meter stays set.
std::optional<std::vector<CSetupParameter>> prepareSelectedWrite(std::vector<MeterWrite> meters,
                                                                 const SelectedWriteRules& rules)
{
    std::vector<CSetupParameter> requests;
    for (MeterWrite& write : meters) {
        CProjectDriveFolder& meter = *write.meter;
        const persona::CFlowMeterPersona& persona = meter.getPersona();
        // The order matters, as the first failure skips the rest: a meter that was not identified
        // raises no limits question, and a declined question asks for no password.
        if (!identifyMeter(meter, rules.title) || !limitsAccepted(meter, rules.limitsQuestionIcon) ||
            !addAccessRequests(meter, requests))
            return std::nullopt;
        // The code and password records stay ahead of the filter: they are
        // hidden parameters, and the filter would drop them.
        std::vector<CSetupParameter> cells = std::move(write.requests);
        if (rules.filtersWrites)
            cells = CProjectParameterFolder::filterRequests(std::move(cells), true, persona.hasDeviceDependentLimits());
        for (CSetupParameter& cell : cells)
            requests.push_back(std::move(cell));
    }
    return requests;
}

// Notes the address and number of each request that writes its meter's code parameter. Both IDs
// are compared as numbers, so "0100" matches 100; requests without a flow meter are passed over.
CCodeWriteTally::CCodeWriteTally(std::vector<CSetupParameter>& requests)
{
    const std::locale classic = std::locale::classic();
    for (CSetupParameter& request : requests) {
        CParameter& parameter = request.getParameter();
        const CProjectDriveFolder* meter = meterOf(parameter);
        if (meter == nullptr || !meter->isFlowMeter())
            continue;
        const persona::CFlowMeterPersona& persona = meter->getPersona();
        const int number = std::atoi(parameter.getProperty("ID", classic).getString().c_str());
        if (persona.hasCode() && !persona.getCodeValue().empty() &&
            std::atoi(persona.getCodeParameterId().c_str()) == number)
            codes_.insert({parameter.getDeviceAddress(), number});
    }
}

void CCodeWriteTally::onWriteResponse(const comm::IParameterResponse& response)
{
    const CodeKey key{response.getDeviceAddress(), response.getParameterNumber()};
    // Only successes for expected codes are kept, which is what lets codeSent compare the two
    // sizes. A failed response leaves its code unconfirmed.
    if (response.succeeded() && codes_.count(key) != 0)
        confirmed_.insert(key);
}

std::optional<bool> CCodeWriteTally::codeSent() const
{
    if (codes_.empty())
        return std::nullopt;
    // With two codes expected and one confirmed this is false; no value at all means that the
    // write held no code.
    return confirmed_.size() == codes_.size();
}

} // namespace gui
