#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "imemento.h"

namespace persona {

/// What a device folder remembers to rebuild its meter's parameters: the two
/// description files, the names, codes and versions of meter and option
/// module, the manufacturer, and what the last identification of the meter
/// said. A value: copied into the persona and out of it.
///
/// Record (store/load): seventeen fields, each followed by one TAB:
///  1 device file, 2 option-module file, 3 device name, 4 option-module name,
///  5 first reserved text, 6 second reserved text, 7 manufacturer name,
///  8 identified device name, then as unsigned decimals 0..255: 9 device code,
///  10 option-module code, 11 device version major, 12 device version minor,
///  13 option-module version major, 14 option-module version minor,
///  15 identification byte 1, 16 identification byte 2, 17 reserved byte.
class CFlowMeterPersonaDescriptor : public gui::IMemento {
public:
    /// Empty texts, all numbers 0.
    CFlowMeterPersonaDescriptor() = default;

    /// The first reserved text is left empty and the reserved byte 0.
    CFlowMeterPersonaDescriptor(std::string deviceFile, std::string optionModuleFile, std::string deviceName,
                                std::string optionModuleName, std::uint8_t deviceCode, std::uint8_t optionModuleCode,
                                std::string manufacturerName, std::string secondReservedText,
                                std::uint8_t deviceVersionMajor, std::uint8_t deviceVersionMinor,
                                std::uint8_t optionModuleVersionMajor, std::uint8_t optionModuleVersionMinor,
                                std::uint8_t identificationByte1, std::uint8_t identificationByte2);

    /// Writes the record. A TAB inside a text is written as a blank, so the
    /// record always reads back field by field; the object keeps its text.
    void store(std::ostream& os, std::locale loc) override;

    /// Reads the record from the first text field on (the reader of the field
    /// before it has consumed that field's TAB). Texts of any length up to
    /// the record cap; each number is kept as its low 8 bits. A truncated or
    /// malformed record throws std::runtime_error
    /// "CFlowMeterPersonaDescriptor::load -- <reason>" and changes nothing.
    void load(std::istream& is, std::locale loc) override;

    /// "%d.%.02d" of the device version: 3 and 5 give "3.05".
    std::string getDeviceVersionText() const;
    /// "None" when the option-module name is "None", else "%d.%.02d" of the
    /// option-module version.
    std::string getOptionModuleVersionText() const;

    /// Path of the meter's description file (directory and file name); empty
    /// when no fitting description was found.
    const std::string& getDeviceFile() const { return deviceFile_; }
    /// Path of the option module's description file; empty when there is none.
    const std::string& getOptionModuleFile() const { return optionModuleFile_; }
    const std::string& getDeviceName() const { return deviceName_; }
    /// The option module's name, "None" when the meter has none.
    const std::string& getOptionModuleName() const { return optionModuleName_; }
    const std::string& getManufacturerName() const { return manufacturerName_; }
    /// The device text of the last successful identification; empty before.
    const std::string& getIdentifiedDeviceName() const { return identifiedDeviceName_; }
    const std::string& getFirstReservedText() const { return firstReservedText_; }
    const std::string& getSecondReservedText() const { return secondReservedText_; }
    std::uint8_t getDeviceCode() const { return deviceCode_; }
    std::uint8_t getOptionModuleCode() const { return optionModuleCode_; }
    std::uint8_t getDeviceVersionMajor() const { return deviceVersionMajor_; }
    std::uint8_t getDeviceVersionMinor() const { return deviceVersionMinor_; }
    std::uint8_t getOptionModuleVersionMajor() const { return optionModuleVersionMajor_; }
    std::uint8_t getOptionModuleVersionMinor() const { return optionModuleVersionMinor_; }
    /// Fields 1 and 2 of the identification the folder was created from; 0
    /// when the folder was made by hand.
    std::uint8_t getIdentificationByte1() const { return identificationByte1_; }
    std::uint8_t getIdentificationByte2() const { return identificationByte2_; }
    std::uint8_t getReservedByte() const { return reservedByte_; }

    // Used when an identification of the meter is taken over.
    void setDeviceVersionMajor(std::uint8_t value) { deviceVersionMajor_ = value; }
    void setDeviceVersionMinor(std::uint8_t value) { deviceVersionMinor_ = value; }
    void setOptionModuleVersionMajor(std::uint8_t value) { optionModuleVersionMajor_ = value; }
    void setOptionModuleVersionMinor(std::uint8_t value) { optionModuleVersionMinor_ = value; }
    void setIdentifiedDeviceName(std::string name) { identifiedDeviceName_ = std::move(name); }
    void setManufacturerName(std::string name) { manufacturerName_ = std::move(name); }

    /// Every field equal.
    bool operator==(const CFlowMeterPersonaDescriptor& other) const;

private:
    auto fields() const
    {
        return std::tie(deviceFile_, optionModuleFile_, deviceName_, optionModuleName_, firstReservedText_, deviceCode_,
                        optionModuleCode_, secondReservedText_, manufacturerName_, identifiedDeviceName_,
                        deviceVersionMajor_, deviceVersionMinor_, optionModuleVersionMajor_, optionModuleVersionMinor_,
                        identificationByte1_, identificationByte2_, reservedByte_);
    }

    std::string deviceFile_;
    std::string optionModuleFile_;
    std::string deviceName_;
    std::string optionModuleName_;
    std::string firstReservedText_;
    std::uint8_t deviceCode_ = 0;
    std::uint8_t optionModuleCode_ = 0;
    std::string secondReservedText_;
    std::string manufacturerName_;
    std::string identifiedDeviceName_;
    std::uint8_t deviceVersionMajor_ = 0;
    std::uint8_t deviceVersionMinor_ = 0;
    std::uint8_t optionModuleVersionMajor_ = 0;
    std::uint8_t optionModuleVersionMinor_ = 0;
    std::uint8_t identificationByte1_ = 0;
    std::uint8_t identificationByte2_ = 0;
    std::uint8_t reservedByte_ = 0;
};

} // namespace persona
