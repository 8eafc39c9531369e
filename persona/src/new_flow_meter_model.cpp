/*
 * Collects what identifies a new meter, from a manual choice, from the meter's own identification
 * or from an existing descriptor, and finds the description files that fit it. scanDescriptions
 * must run first, because it fills the catalog that applyManualChoice and createDescriptor search.
 * createDescriptor looks for the meter's file, then for the option module's, and leaves the
 * outcome in status_. getStatusMessage turns that status, with the names and versions held at that
 * moment, into a text for the user.
 */
#include "new_flow_meter_model.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "message_service.h"
#include "number_text.h"

namespace persona {

namespace {

std::string versionText(std::uint8_t major, std::uint8_t minor)
{
    // Two bytes give at most "255.255", which fits with room to spare. The result must look like
    // the catalog's version texts, since the searches below compare the two as text.
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return text;
}

// An empty name counts as no module, just like "None".
bool isNoOptionModule(const std::string& name)
{
    return name.empty() || name == CNewFlowMeterModel::kNone;
}

struct StatusText {
    const char* reason;
    const char* deviceVersionLabel;
};

// The default branch serves NoOptionModuleMajorVersion; getStatusMessage keeps values outside the
// known range away from here.
StatusText statusText(int status)
{
    switch (status) {
    case CNewFlowMeterModel::NoDeviceType:
        return {"No device description found with following Device type in Calvora software. ", "Device version: "};
    case CNewFlowMeterModel::NoDeviceMajorVersion:
        return {"No device description found with following Device major version in Calvora software.",
                "Device version: "};
    case CNewFlowMeterModel::NoOptionModuleType:
        return {"No device description found with following Option Device type in Calvora software. ",
                "Devicet version: "};
    default:
        return {"No device description found with following Option Device major version in Calvora software. ",
                "Device version: "};
    }
}

} // namespace

// The choices copy names out of the catalog, so they are made anew after each scan. An empty
// catalog gives a message and false, but the model stays usable for another scan.
bool CNewFlowMeterModel::scanDescriptions(const std::string& directory)
{
    catalog_.scan(directory);
    choices_ = CNewFlowMeterChoices(catalog_);
    if (!catalog_.getFlowMeters().empty())
        return true;
    gui::showMessage("No device description installed");
    return false;
}

void CNewFlowMeterModel::applyManualChoice(const std::string& productType, const std::string& productVersion,
                                           const std::string& option, const std::string& optionVersion)
{
    // The version is set first because the loop compares against the text built again from its two
    // numbers, not against the argument.
    setProductVersion(productVersion);
    for (const CDeviceDescriptionEntry& meter : catalog_.getFlowMeters()) {
        if (gui::equalsIgnoreCase(meter.deviceName, productType) && meter.version == getProductVersionText()) {
            deviceName_ = meter.deviceName;
            deviceCode_ = meter.codeNumber;
            break;
        }
    }

    setOptionVersion(optionVersion);
    // Without an option module the code is 0 and no catalog search is needed.
    if (option == kNone) {
        optionModuleName_ = kNone;
        optionModuleCode_ = 0;
        return;
    }
    for (const CDeviceDescriptionEntry& module : catalog_.getOptionModules()) {
        if (gui::equalsIgnoreCase(module.deviceName, option) && module.version == getOptionVersionText()) {
            optionModuleName_ = module.deviceName;
            optionModuleCode_ = module.codeNumber;
            break;
        }
    }
}

// These values are what the meter reported. The manufacturer's name is provisional:
// createDescriptor replaces it with the one in the description file when it finds one.
void CNewFlowMeterModel::setIdentification(const DeviceIdentification& identification)
{
    identificationByte1_ = identification.firstByte;
    identificationByte2_ = identification.secondByte;
    manufacturerName_ = identification.manufacturerText;
    deviceName_ = identification.deviceText;
    deviceCode_ = identification.productCode;
    deviceVersionMajor_ = identification.deviceVersionMajor;
    deviceVersionMinor_ = identification.deviceVersionMinor;
    optionModuleName_ = identification.optionModuleText;
    if (optionModuleName_.empty()) {
        optionModuleName_ = kNone;
    } else {
        optionVersionMajor_ = identification.optionVersionMajor;
        optionVersionMinor_ = identification.optionVersionMinor;
    }
    optionModuleCode_ = identification.optionModuleCode;
    // This text is what getStatusMessage shows as the device type.
    productTypeText_ = productTypeTextForCode(identification.productCode);
}

// Takes over names and versions only. The codes, by which createDescriptor searches, stay as they
// were.
void CNewFlowMeterModel::showDescriptor(const CFlowMeterPersonaDescriptor& descriptor)
{
    deviceName_ = descriptor.getDeviceName();
    deviceVersionMajor_ = descriptor.getDeviceVersionMajor();
    deviceVersionMinor_ = descriptor.getDeviceVersionMinor();
    optionModuleName_ = descriptor.getOptionModuleName();
    optionVersionMajor_ = descriptor.getOptionModuleVersionMajor();
    optionVersionMinor_ = descriptor.getOptionModuleVersionMinor();
}

// A descriptor is returned even when nothing fits; its file paths are then empty and status_ holds
// the reason. Without a meter file the option module is not looked for, so the status names the
// meter's problem.
CFlowMeterPersonaDescriptor CNewFlowMeterModel::createDescriptor()
{
    status_ = DescriptionsFound;
    std::string deviceFile;
    std::string optionModuleFile;
    if (const CDeviceDescriptionEntry* meter = findMeterFile()) {
        deviceFile = catalog_.getDirectory() + meter->fileName;
        manufacturerName_ = meter->manufacturerName;
        // A meter without an option module needs no option description,
        // whatever option modules its description would allow.
        if (!meter->optionModuleFiles.empty() && !isNoOptionModule(optionModuleName_)) {
            if (const CDeviceDescriptionEntry* module = findOptionModuleFile(*meter))
                optionModuleFile = catalog_.getDirectory() + module->fileName;
        }
    }
    return CFlowMeterPersonaDescriptor(deviceFile, optionModuleFile, deviceName_, optionModuleName_, deviceCode_,
                                       optionModuleCode_, manufacturerName_, reservedText_, deviceVersionMajor_,
                                       deviceVersionMinor_, optionVersionMajor_, optionVersionMinor_,
                                       identificationByte1_, identificationByte2_);
}

// Looks for the device code first. An exact version ends the search; otherwise the best file with
// the same major version is taken and the status stays good. For a device 2.05 and files 2.01,
// 2.07 and 3.05 the result is 2.07, even though its minor lies above the device's.
const CDeviceDescriptionEntry* CNewFlowMeterModel::findMeterFile()
{
    const CDeviceDescriptionEntry* sameMajor = nullptr;
    bool codeFound = false;
    for (const CDeviceDescriptionEntry& meter : catalog_.getFlowMeters()) {
        if (meter.codeNumber != deviceCode_)
            continue;
        codeFound = true;
        if (meter.version == getProductVersionText())
            return &meter;
        const auto [major, minor] = CDeviceDescriptionCatalog::splitVersionText(meter.version);
        // The highest minor of the device's major version; on equal minors the later file.
        if (major == deviceVersionMajor_ &&
            (!sameMajor || minor >= CDeviceDescriptionCatalog::splitVersionText(sameMajor->version).second))
            sameMajor = &meter;
    }
    // The status tells an unknown code from a known code that has no file of this major version.
    if (!sameMajor)
        status_ = codeFound ? NoDeviceMajorVersion : NoDeviceType;
    return sameMajor;
}

// Only modules whose file name the meter's description lists are considered. A module with the
// right code that is not listed does not count as found, so the status becomes NoOptionModuleType.
const CDeviceDescriptionEntry* CNewFlowMeterModel::findOptionModuleFile(const CDeviceDescriptionEntry& meter)
{
    const CDeviceDescriptionEntry* sameMajor = nullptr;
    bool codeFound = false;
    for (const CDeviceDescriptionEntry& module : catalog_.getOptionModules()) {
        const bool fitsMeter = std::find(meter.optionModuleFiles.begin(), meter.optionModuleFiles.end(),
                                         module.fileName) != meter.optionModuleFiles.end();
        if (!fitsMeter || module.codeNumber != optionModuleCode_)
            continue;
        codeFound = true;
        if (module.version == getOptionVersionText())
            return &module;
        // Minors are not compared, unlike in findMeterFile: for an option 2.05 with files 2.07 and
        // then 2.01, the result is 2.01.
        if (CDeviceDescriptionCatalog::splitVersionText(module.version).first == optionVersionMajor_)
            sameMajor = &module; // the last one of the option's major version
    }
    if (!sameMajor)
        status_ = codeFound ? NoOptionModuleMajorVersion : NoOptionModuleType;
    return sameMajor;
}

std::string CNewFlowMeterModel::getStatusMessage() const
{
    if (status_ == DescriptionsFound)
        return {};
    // The range test relies on the status values between these two having no gaps.
    if (status_ < NoDeviceType || status_ > NoOptionModuleMajorVersion)
        return "Unknown device found";
    const StatusText text = statusText(status_);
    return std::string(text.reason) + "\nDevice type: " + productTypeText_ + "\n" + text.deviceVersionLabel +
           getProductVersionText() + "\nOption device type: " + optionModuleName_ +
           "\nOption device verion: " + getOptionVersionText();
}

std::string CNewFlowMeterModel::getProductVersionText() const
{
    return versionText(deviceVersionMajor_, deviceVersionMinor_);
}

// Version 0.0 stands for no version and reads as "None", not as "0.00".
std::string CNewFlowMeterModel::getOptionVersionText() const
{
    if (optionVersionMajor_ == 0 && optionVersionMinor_ == 0)
        return kNone;
    return versionText(optionVersionMajor_, optionVersionMinor_);
}

void CNewFlowMeterModel::setProductVersion(const std::string& versionText)
{
    // The parameter hides the function versionText of this file.
    std::tie(deviceVersionMajor_, deviceVersionMinor_) = CDeviceDescriptionCatalog::splitVersionText(versionText);
}

void CNewFlowMeterModel::setOptionVersion(const std::string& versionText)
{
    std::tie(optionVersionMajor_, optionVersionMinor_) = CDeviceDescriptionCatalog::splitVersionText(versionText);
}

// Codes 6 to 17 share one text; 126 and 127 share another.
std::string CNewFlowMeterModel::productTypeTextForCode(std::uint8_t productCode)
{
    switch (productCode) {
    case 3:
        return "Tarvo 60";
    case 4:
        return "Kelmo 60";
    case 5:
        return "Ruvik 60";
    case 30:
        return "Brisa Tarvo";
    case 31:
        return "Brisa Ruvik";
    case 126:
    case 127:
        return "Pressure transmitter Pexa 70";
    default:
        return productCode >= 6 && productCode <= 17 ? "Orvik" : "Unknown product code";
    }
}

int CNewFlowMeterModel::getBusAddress() const
{
    return gui::textToInt(busAddress_);
}

// An ID other than 1 gives "Modbus RTU", unknown ones included.
std::string CNewFlowMeterModel::driverTextForId(int driverId)
{
    return driverId == 1 ? kIrdaDriver : "Modbus RTU";
}

} // namespace persona
