#pragma once

#include <cstdint>
#include <string>

#include "device_description_catalog.h"
#include "device_identification.h"
#include "flow_meter_persona_descriptor.h"
#include "new_flow_meter_choices.h"

namespace persona {

/// What the new-meter dialog holds and decides, without the dialog: the
/// scanned descriptions and the lists built from them, the meter's name and
/// connection, the type, versions and option module chosen by hand or taken
/// from the meter's identification, and the choice of the description files
/// (createDescriptor). The dialog shows these values and hands the user's
/// entries back; the new-meter command reads the result.
///
/// Not copyable: the choices point into the model's own catalog.
class CNewFlowMeterModel {
public:
    /// The option-module name of a meter without one.
    static constexpr const char* kNone = CNewFlowMeterChoices::kNone;
    /// The driver text of the infrared link.
    static constexpr const char* kIrdaDriver = "Modbus/IrDA";

    /// createDescriptor's status: the files it chose, or which one is missing.
    enum Status : int {
        DescriptionsFound = 0,
        NoDeviceType = 1,              ///< no meter description with the device code
        NoDeviceMajorVersion = 2,      ///< the code, but not the device's major version
        NoOptionModuleType = 3,        ///< no option-module description with the code
        NoOptionModuleMajorVersion = 4 ///< the code, but not the option's major version
    };

    CNewFlowMeterModel() = default;
    CNewFlowMeterModel(const CNewFlowMeterModel&) = delete;
    CNewFlowMeterModel& operator=(const CNewFlowMeterModel&) = delete;

    /// Scans the description directory (empty: none) and refills the choices.
    /// Without any meter description it says "No device description
    /// installed" and returns false.
    bool scanDescriptions(const std::string& directory);
    /// The dialog's lists; selecting in them refills the lists below.
    CNewFlowMeterChoices& getChoices() { return choices_; }
    const CNewFlowMeterChoices& getChoices() const { return choices_; }

    /// Takes the texts of a manual choice (the option typed or chosen). The
    /// first meter of that type and version gives the device name and code;
    /// the first option module of that name and version gives the option's
    /// name and code, "None" gives "None" and 0. Without a match the fields
    /// keep their values.
    void applyManualChoice(const std::string& productType, const std::string& productVersion, const std::string& option,
                           const std::string& optionVersion);

    /// Takes over what the meter said about itself, and names its product
    /// type by the product code.
    void setIdentification(const DeviceIdentification& identification);

    /// Properties of an existing meter: the device name, versions and option
    /// module of its descriptor, for the dialog to show.
    void showDescriptor(const CFlowMeterPersonaDescriptor& descriptor);

    /// Chooses the meter's and option module's description files for the
    /// device code and versions and makes the descriptor; sets the status.
    /// A version equal to the device's is taken at once, else the one of the
    /// same major version with the highest minor. A file that was not found
    /// stays empty in the descriptor.
    CFlowMeterPersonaDescriptor createDescriptor();
    /// The status of the last createDescriptor.
    int getStatus() const { return status_; }
    /// The text that tells the user a non-zero status; empty for status 0.
    std::string getStatusMessage() const;

    /// "%d.%02d" of the device version.
    std::string getProductVersionText() const;
    /// "%d.%02d" of the option-module version, "None" when both are 0.
    std::string getOptionVersionText() const;
    /// Split a version text into the device or option-module version.
    void setProductVersion(const std::string& versionText);
    void setOptionVersion(const std::string& versionText);

    /// The product family of a product code, "Unknown product code" for a
    /// code the program does not know.
    static std::string productTypeTextForCode(std::uint8_t productCode);

    /// The bus address text read as a decimal integer.
    int getBusAddress() const;
    /// The driver text of a device folder's driver id: "Modbus/IrDA" for 1,
    /// "Modbus RTU" for any other.
    static std::string driverTextForId(int driverId);
    /// The driver is the infrared link.
    bool isIrdaDriver() const { return driver_ == kIrdaDriver; }

    // The dialog's fields.
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    bool isAutomatic() const { return automatic_; }
    void setAutomatic(bool automatic) { automatic_ = automatic; }
    bool getSkipValueLimits() const { return skipValueLimits_; }
    void setSkipValueLimits(bool skip) { skipValueLimits_ = skip; }
    const std::string& getDriver() const { return driver_; }
    void setDriver(std::string driver) { driver_ = std::move(driver); }
    const std::string& getBusAddressText() const { return busAddress_; }
    void setBusAddressText(std::string address) { busAddress_ = std::move(address); }

    const std::string& getManufacturerName() const { return manufacturerName_; }
    const std::string& getDeviceName() const { return deviceName_; }
    std::uint8_t getDeviceCode() const { return deviceCode_; }
    const std::string& getOptionModuleName() const { return optionModuleName_; }
    std::uint8_t getOptionModuleCode() const { return optionModuleCode_; }
    const std::string& getProductTypeText() const { return productTypeText_; }
    std::uint8_t getDeviceVersionMajor() const { return deviceVersionMajor_; }
    std::uint8_t getDeviceVersionMinor() const { return deviceVersionMinor_; }
    std::uint8_t getIdentificationByte1() const { return identificationByte1_; }
    std::uint8_t getIdentificationByte2() const { return identificationByte2_; }

private:
    const CDeviceDescriptionEntry* findMeterFile();
    const CDeviceDescriptionEntry* findOptionModuleFile(const CDeviceDescriptionEntry& meter);

    CDeviceDescriptionCatalog catalog_;
    CNewFlowMeterChoices choices_;

    std::string name_;
    bool skipValueLimits_ = false;
    std::string manufacturerName_;
    std::string deviceName_;
    std::uint8_t deviceCode_ = 0;
    std::string driver_;
    std::string busAddress_;
    std::string optionModuleName_;
    std::uint8_t optionModuleCode_ = 0;
    std::string reservedText_; // always empty; the descriptor's second reserved text
    std::string productTypeText_;
    std::uint8_t deviceVersionMajor_ = 0;
    std::uint8_t deviceVersionMinor_ = 0;
    std::uint8_t optionVersionMajor_ = 0;
    std::uint8_t optionVersionMinor_ = 0;
    std::uint8_t identificationByte1_ = 0;
    std::uint8_t identificationByte2_ = 0;
    int status_ = DescriptionsFound;
    bool automatic_ = false;
};

} // namespace persona
