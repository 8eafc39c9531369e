/*
 * Reads a flow meter's identification text through a driver, splits it into fields and compares
 * them with what a persona description expects. readIdentification runs the read in the caller's
 * thread and, on code 0, parses the answer into identification_. The two check methods work on
 * that stored record, so a successful read has to come before them. A mismatch is shown to the
 * user through the message callback and reported as -1; only a full match is written into the
 * persona.
 */
#include "flow_meter_identification.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "flow_meter_persona.h"
#include "flow_meter_persona_descriptor.h"
#include "number_text.h"
#include "parameter.h"
#include "parameter_read_response.h"
#include "property.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "read_value_buffer.h"
#include "setup_parameter.h"

namespace {

constexpr std::size_t kFieldCount = 12;
/// The identification travels as a request of its own data type; it never
/// reaches a queue, so its "ID" and register only fill the request record.
constexpr int kIdentificationDataType = 17;
// Kept as text for the "ID" property; readIdentification turns the same text into the number the
// read item needs.
const char* const kIdentificationId = "-2";
constexpr int kIdentificationRegister = -1;
const char* const kIdentificationAlias = "not used";
constexpr int kTextLength = 16;

gui::CProperty textProperty(const std::string& name, const std::string& text)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, kTextLength), 0, false);
}

/// The request record of an identification read.
gui::CSetupParameter identificationRequest(int driverId)
{
    gui::CParameter parameter;
    parameter.setDataType(kIdentificationDataType);
    parameter.setDriverId(driverId);
    parameter.addProperty(textProperty("ID", kIdentificationId));
    parameter.addProperty(
        gui::CProperty("Modbus Register", std::make_unique<gui::CPropertyIntValue>(kIdentificationRegister), 0, false));
    parameter.addProperty(textProperty("DRIVE ALIAS", kIdentificationAlias));
    return gui::CSetupParameter(parameter, 1);
}
const char* const kNone = "None";

/// The four parts of a mismatch message, each followed by one blank.
std::string joinMessage(const std::string& headline, const std::string& meterValue, const std::string& label,
                        const std::string& descriptionValue)
{
    return headline + " " + meterValue + " " + label + " " + descriptionValue;
}

std::string versionText(std::uint8_t major, std::uint8_t minor)
{
    // std::to_string takes the bytes as integers, so 2 and 5 give "2.5"; streaming them would
    // print them as characters.
    return std::to_string(major) + "." + std::to_string(minor);
}

/// atoi of a field, kept as its low 8 bits.
std::uint8_t byteField(std::string_view field)
{
    // The conversion wraps and does not clamp: "258" gives 2 and "-1" gives 255. A field without
    // leading digits gives 0.
    return static_cast<std::uint8_t>(static_cast<unsigned int>(gui::textToInt(field)));
}

std::string textOrNone(std::string_view field)
{
    return field.empty() ? std::string(kNone) : std::string(field);
}

} // namespace

CFlowMeterIdentification::CFlowMeterIdentification(comm::MessageCallback showMessage)
    : showMessage_(std::move(showMessage))
{
}

void CFlowMeterIdentification::receive(const gui::IMessage&)
{
    // The identification is read at once, not queued: no response is delivered here.
}

int CFlowMeterIdentification::readIdentification(int driverId, std::uint8_t deviceAddress, std::stop_token stop)
{
    // Throws std::logic_error for a driver id other than 0 or 1, and also when no manager exists
    // yet and no user-interface thread is installed.
    return readIdentification(comm::CDriverManager::instance().getDriver(driverId), deviceAddress, std::move(stop));
}

int CFlowMeterIdentification::readIdentification(comm::IFieldbusDriver& driver, std::uint8_t deviceAddress,
                                                 std::stop_token stop)
{
    // The request names the id of the driver that will carry it out, so the two cannot disagree.
    const gui::CSetupParameter request = identificationRequest(driver.getDriverId());
    // The program's registry hands out handles from 0 upwards, so -1 can never name a registered
    // receiver.
    constexpr comm::ReceiverHandle kNoReceiver = -1;
    // The response starts out as a failure with a zeroed buffer. Its value text is looked at only
    // after the driver has returned 0.
    comm::CParameterReadResponse response(
        comm::CModbusParameterReadRequestItem(kIdentificationAlias, deviceAddress, 0, gui::textToInt(kIdentificationId),
                                              kIdentificationRegister, 1, kNoReceiver, 0, kIdentificationDataType),
        ReadValueBuffer{}, typeid(CFlowMeterIdentification), false, "");
    const int code = driver.readDeviceIdentification(deviceAddress, kNoReceiver, request, response, std::move(stop));
    // The driver's code goes back unchanged, and identification_ still holds the result of the
    // last successful read, if there was one.
    if (code != 0)
        return code;
    parseIdentification(response.getValueText());
    return 0;
}

void CFlowMeterIdentification::parseIdentification(const std::string& text)
{
    // Cut at the first eleven ':'; the twelfth field is the rest of the text.
    std::array<std::string_view, kFieldCount> fields{};
    std::size_t present = 0;
    std::string_view rest(text);
    // Stopping after eleven cuts leaves one slot free for the remainder stored below the loop, so
    // the index never passes the end of the array. For "1:2:3" the loop stores "1" and "2", the
    // remainder "3" follows, and present ends as 3. An empty text still counts as one empty field.
    while (present < kFieldCount - 1) {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos)
            break;
        fields[present++] = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
    }
    fields[present++] = rest;

    // Filling a fresh record means that fields missing from a short answer keep their defaults and
    // do not carry over values from a meter read earlier.
    DeviceIdentification parsed;
    // Field numbers count from 1 here, while the array counts from 0. Call field only after has
    // has confirmed the number.
    const auto has = [present](std::size_t number) { return number <= present; };
    const auto field = [&fields](std::size_t number) { return fields[number - 1]; };
    if (has(1))
        parsed.firstByte = byteField(field(1));
    if (has(2))
        parsed.secondByte = byteField(field(2));
    if (has(3))
        parsed.productCode = byteField(field(3));
    if (has(4))
        parsed.fourthField = textOrNone(field(4));
    if (has(5))
        parsed.manufacturerText = textOrNone(field(5));
    if (has(6))
        parsed.deviceText = textOrNone(field(6));
    if (has(7))
        parsed.deviceVersionMajor = byteField(field(7));
    if (has(8))
        parsed.deviceVersionMinor = byteField(field(8));
    // Unlike fields 4 to 6, an empty text stays empty here and does not become "None".
    if (has(9))
        parsed.optionModuleText = std::string(field(9));
    if (has(10))
        parsed.optionModuleCode = byteField(field(10));
    if (has(11))
        parsed.optionVersionMajor = byteField(field(11));
    if (has(12))
        parsed.optionVersionMinor = byteField(field(12));
    // The views in fields point into the caller's text, but parsed holds its own strings and
    // bytes, so the stored record does not depend on that text.
    identification_ = std::move(parsed);
}

// The checks run in order and stop at the first mismatch, so the user sees at most one message.
// Only major versions decide: a meter at 2.1 passes against a description with major version 2,
// whatever its minor version, while a meter at 3.0 is refused. The minor number appears in the
// message only.
int CFlowMeterIdentification::checkDescriptor(const persona::CFlowMeterPersonaDescriptor& description) const
{
    const DeviceIdentification& meter = identification_;
    if (meter.productCode != description.getDeviceCode()) {
        show(joinMessage("Access denied !\nThe flow meters device code is not the same as Calvora device code.\n"
                         "The flow meters device code is:  ",
                         std::to_string(meter.productCode),
                         "\nThe Calvora device code is: ", std::to_string(description.getDeviceCode())));
        return -1;
    }
    if (meter.deviceVersionMajor != description.getDeviceVersionMajor()) {
        show(joinMessage("Access denied !\nThe flow meters device version does not support the Calvora device "
                         "version.\nThe flow meters device version is:  ",
                         versionText(meter.deviceVersionMajor, meter.deviceVersionMinor),
                         "\nThe Calvora device version is:  ", description.getDeviceVersionText()));
        return -1;
    }
    // With the option module name "None" the description expects no module, so whatever the meter
    // reported about one is ignored.
    if (description.getOptionModuleName() != kNone) {
        if (meter.optionModuleCode != description.getOptionModuleCode()) {
            show(joinMessage("Access denied !\nThe flow meters optional communication code is not the same as "
                             "Calvora optional communication code.\nThe flow meters optional communication code "
                             "is:  ",
                             std::to_string(meter.optionModuleCode), "\nThe Calvora optional communication is:  ",
                             std::to_string(description.getOptionModuleCode())));
            return -1;
        }
        if (meter.optionVersionMajor != description.getOptionModuleVersionMajor()) {
            show(joinMessage(
                "Access denied !\nThe flow meters optional communication version does not support "
                "the Calvora communication version.\nThe flow meters optional communication version "
                "is:  ",
                versionText(meter.optionVersionMajor, meter.optionVersionMinor),
                "\nThe Calvora optional communication version is:  ", description.getOptionModuleVersionText()));
            return -1;
        }
    }
    return 0;
}

int CFlowMeterIdentification::checkDevice(persona::CFlowMeterPersona& description) const
{
    // A refused meter leaves the description untouched; its identification and identified flag are
    // set only after every check has passed.
    if (checkDescriptor(description.getDescriptor()) != 0)
        return -1;
    description.setIdentification(identification_);
    description.setIdentified(true);
    return 0;
}

void CFlowMeterIdentification::show(const std::string& text) const
{
    persona::showUserMessage(showMessage_, text);
}
