#pragma once

#include <string>
#include <vector>

#include "device_description_catalog.h"

namespace persona {

/// The four lists the new-meter dialog offers for a manual choice (product
/// type, product version, communication option, option version) and the
/// entry chosen in each, built from a scanned catalog. The dialog only shows
/// them: a selection here refills every list below it and chooses the first
/// entry of each refilled list, as a user sees the combos change.
///
/// Keeps a pointer to the catalog, which must outlive it.
class CNewFlowMeterChoices {
public:
    /// The text of the option that stands for no option module.
    static constexpr const char* kNone = "None";

    /// Four empty lists.
    CNewFlowMeterChoices() = default;
    /// Fills all four lists from `catalog`, choosing the first entry of each.
    explicit CNewFlowMeterChoices(const CDeviceDescriptionCatalog& catalog);

    /// Device names of the meters, in catalog order, each once (case ignored).
    const std::vector<std::string>& getProductTypes() const { return productTypes_; }
    /// Versions of the meters of the chosen type, sorted as text.
    const std::vector<std::string>& getProductVersions() const { return productVersions_; }
    /// For the first meter of the chosen type and version: "None" (unless its
    /// option is always present) and the device names of its option-module
    /// files that exist, each once (case ignored).
    const std::vector<std::string>& getOptions() const { return options_; }
    /// "None" for the option "None"; else the versions of the option modules
    /// of that name, sorted as text.
    const std::vector<std::string>& getOptionVersions() const { return optionVersions_; }

    /// The chosen entries; empty while their list is empty.
    const std::string& getProductType() const { return productType_; }
    const std::string& getProductVersion() const { return productVersion_; }
    const std::string& getOption() const { return option_; }
    const std::string& getOptionVersion() const { return optionVersion_; }

    /// Each chooses the list entry equal to `text` (case ignored) and refills
    /// the lists below it. False, and nothing changes, when the list has no
    /// such entry.
    bool selectProductType(const std::string& text);
    bool selectProductVersion(const std::string& text);
    bool selectOption(const std::string& text);
    bool selectOptionVersion(const std::string& text);

    /// The communication drivers offered: "Modbus/IrDA".
    static std::vector<std::string> driverNames();
    /// The bus addresses offered: "1" to "247".
    static std::vector<std::string> busAddresses();

private:
    void fillProductVersions();
    void fillOptions();
    void fillOptionVersions();
    const CDeviceDescriptionEntry* findChosenMeter() const;

    const CDeviceDescriptionCatalog* catalog_ = nullptr;
    std::vector<std::string> productTypes_;
    std::vector<std::string> productVersions_;
    std::vector<std::string> options_;
    std::vector<std::string> optionVersions_;
    std::string productType_;
    std::string productVersion_;
    std::string option_;
    std::string optionVersion_;
};

} // namespace persona
