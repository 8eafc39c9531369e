/*
 * Keeps the record that ties a meter to its description files, names, codes and versions, and
 * writes and reads it field by field. store and load go through the same sequence, eight texts and
 * then nine numbers. A change to one list needs the same change in the other, or stored values
 * land in the wrong fields.
 */
#include "flow_meter_persona_descriptor.h"

#include <array>
#include <utility>

#include "number_text.h"
#include "persona_text.h"
#include "record_io.h"

namespace persona {

namespace {

constexpr const char* kClass = "CFlowMeterPersonaDescriptor";
constexpr const char* kNone = "None";

// "%d.%.02d"
std::string versionText(std::uint8_t major, std::uint8_t minor)
{
    // The minor number is padded to two digits: 2 and 5 give "2.05", 2 and 15 give "2.15".
    std::string text = gui::formatSigned(major) + ".";
    if (minor < 10)
        text += '0';
    return text + gui::formatSigned(minor);
}

// A stored 260 therefore comes back as 4 instead of being refused.
std::uint8_t readByte(std::istream& is)
{
    return static_cast<std::uint8_t>(gui::readInt64Field(is, kClass)); // keeps the low 8 bits
}

} // namespace

// Long runs of arguments share a type, so swapped ones compile unnoticed. The manufacturer's name
// comes before the reserved text here. The first reserved text, the identified device name and the
// reserved byte cannot be given.
CFlowMeterPersonaDescriptor::CFlowMeterPersonaDescriptor(
    std::string deviceFile, std::string optionModuleFile, std::string deviceName, std::string optionModuleName,
    std::uint8_t deviceCode, std::uint8_t optionModuleCode, std::string manufacturerName,
    std::string secondReservedText, std::uint8_t deviceVersionMajor, std::uint8_t deviceVersionMinor,
    std::uint8_t optionModuleVersionMajor, std::uint8_t optionModuleVersionMinor, std::uint8_t identificationByte1,
    std::uint8_t identificationByte2)
    : deviceFile_(std::move(deviceFile)), optionModuleFile_(std::move(optionModuleFile)),
      deviceName_(std::move(deviceName)), optionModuleName_(std::move(optionModuleName)), deviceCode_(deviceCode),
      optionModuleCode_(optionModuleCode), secondReservedText_(std::move(secondReservedText)),
      manufacturerName_(std::move(manufacturerName)), deviceVersionMajor_(deviceVersionMajor),
      deviceVersionMinor_(deviceVersionMinor), optionModuleVersionMajor_(optionModuleVersionMajor),
      optionModuleVersionMinor_(optionModuleVersionMinor), identificationByte1_(identificationByte1),
      identificationByte2_(identificationByte2)
{
}

// The locale argument is not used, neither here nor in load.
void CFlowMeterPersonaDescriptor::store(std::ostream& os, std::locale)
{
    for (const std::string* text :
         {&deviceFile_, &optionModuleFile_, &deviceName_, &optionModuleName_, &firstReservedText_, &secondReservedText_,
          &manufacturerName_, &identifiedDeviceName_}) {
        detail::writeRecordText(os, *text);
    }
    for (const std::uint8_t number :
         {deviceCode_, optionModuleCode_, deviceVersionMajor_, deviceVersionMinor_, optionModuleVersionMajor_,
          optionModuleVersionMinor_, identificationByte1_, identificationByte2_, reservedByte_}) {
        gui::writeUIntField(os, number);
    }
}

// Fields are read into a fresh object that replaces this one only at the end, so a read that
// throws halfway leaves the descriptor unchanged.
void CFlowMeterPersonaDescriptor::load(std::istream& is, std::locale)
{
    CFlowMeterPersonaDescriptor loaded;
    for (std::string* text : {&loaded.deviceFile_, &loaded.optionModuleFile_, &loaded.deviceName_,
                              &loaded.optionModuleName_, &loaded.firstReservedText_, &loaded.secondReservedText_,
                              &loaded.manufacturerName_, &loaded.identifiedDeviceName_}) {
        *text = gui::readField(is, kClass);
    }
    for (std::uint8_t* number :
         {&loaded.deviceCode_, &loaded.optionModuleCode_, &loaded.deviceVersionMajor_, &loaded.deviceVersionMinor_,
          &loaded.optionModuleVersionMajor_, &loaded.optionModuleVersionMinor_, &loaded.identificationByte1_,
          &loaded.identificationByte2_, &loaded.reservedByte_}) {
        *number = readByte(is);
    }
    *this = std::move(loaded);
}

bool CFlowMeterPersonaDescriptor::operator==(const CFlowMeterPersonaDescriptor& other) const
{
    return fields() == other.fields();
}

std::string CFlowMeterPersonaDescriptor::getDeviceVersionText() const
{
    return versionText(deviceVersionMajor_, deviceVersionMinor_);
}

// Only the exact name "None" suppresses the version. An empty name still gives the numbers, "0.00"
// when both are zero.
std::string CFlowMeterPersonaDescriptor::getOptionModuleVersionText() const
{
    if (optionModuleName_ == kNone)
        return kNone;
    return versionText(optionModuleVersionMajor_, optionModuleVersionMinor_);
}

} // namespace persona
