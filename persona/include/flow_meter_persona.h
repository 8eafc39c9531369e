#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device_description.h"
#include "device_identification.h"
#include "flow_meter_persona_descriptor.h"
#include "parameter.h"
#include "parameter_group.h"
#include "user_message.h"

namespace persona {

/// The description object of one meter: which description files belong to
/// it (its descriptor), the parameters and groups those files declare, and
/// what the rest of the program needs to know about the meter (its special
/// parameters, whether it was identified, whether its device-dependent value
/// limits exist and were read). A value: copied with its device folder.
///
/// Building reads the descriptor's device file and option-module file and
/// makes one gui::CParameter per valid parameter block, in this order: IDs
/// 10000..19999, then 20000..29999, then 0..9999 together with 30000..39999,
/// then 40000 and above; equal keys keep file order, the device file's blocks
/// before the option module's. A "#ID" link can only reach a parameter made
/// earlier.
///
/// The build runs on the user-interface thread; the description reader keeps
/// one section state for the program, so two personas must not be built at
/// the same time.
class CFlowMeterPersona {
public:
    /// Empty texts, false flags, a default descriptor; messages to stderr.
    CFlowMeterPersona() = default;
    /// Keeps a copy of `descriptor`; nothing is read until the build.
    /// `onMessage` shows the build's messages to the user.
    explicit CFlowMeterPersona(CFlowMeterPersonaDescriptor descriptor, UserMessageCallback onMessage = {});

    /// Builds the meter's parameters and groups and hands the parameters over:
    /// the caller owns them, the persona keeps no pointer to them. Every call
    /// builds anew from the files (replacing the groups and specials) and
    /// returns only the parameters of that build.
    ///
    /// A block whose access or data type is unknown, or whose register lies
    /// outside 0..465536, is skipped silently. A block that cannot be made
    /// shows "Could not create parameter: <ID>" and is skipped; the build goes
    /// on. When reading the files throws, the build ends: no parameters, no
    /// groups, and isBuilt() is false. A locale name of the device file's
    /// "locales" that no locale can be made of throws std::runtime_error
    /// "bad locale name" out of this call and leaves the persona the same way,
    /// with or without group lines.
    std::vector<std::unique_ptr<gui::CParameter>> getParameters();

    /// The groups of the last build, in the order of the description's group
    /// lines (device file first). A group line without names makes no group.
    std::vector<CParameterGroup> getGroups() const { return groups_; }

    /// The group whose number is `number`, or none. Parameters name their
    /// group by number (gui::IParameter::getGroup), and a group line without
    /// names leaves a gap in the numbers, so look groups up by number, never
    /// by position in getGroups().
    const CParameterGroup* findGroup(int number) const;

    /// The position in getGroups() of the group whose number is `number`, or
    /// none: the index of that group's folder when folders are made in group
    /// order.
    std::optional<std::size_t> findGroupPosition(int number) const;

    /// The result of the last build: false before any build and when reading
    /// the description files failed.
    bool isBuilt() const { return built_; }

    /// A copy of the descriptor.
    CFlowMeterPersonaDescriptor getDescriptor() const { return descriptor_; }
    std::string getManufacturerName() const { return descriptor_.getManufacturerName(); }
    std::string getDeviceName() const { return descriptor_.getDeviceName(); }
    /// "%d.%.02d" of the device version: "2.05".
    std::string getDeviceVersionText() const { return descriptor_.getDeviceVersionText(); }
    std::uint8_t getDeviceVersionMajor() const { return descriptor_.getDeviceVersionMajor(); }
    /// "None" when the meter has no option module.
    std::string getOptionModuleName() const { return descriptor_.getOptionModuleName(); }
    /// "None" when the option-module name is "None", else "%d.%.02d".
    std::string getOptionModuleVersionText() const { return descriptor_.getOptionModuleVersionText(); }
    std::uint8_t getOptionModuleVersionMajor() const { return descriptor_.getOptionModuleVersionMajor(); }
    std::uint8_t getDeviceCode() const { return descriptor_.getDeviceCode(); }
    std::uint8_t getOptionModuleCode() const { return descriptor_.getOptionModuleCode(); }

    /// Takes over what an identification of the meter said: manufacturer,
    /// device version and option-module version go into the descriptor, the
    /// device text becomes its identified device name. The identified flag is
    /// set separately (setIdentified) by whoever checked the match.
    void setIdentification(DeviceIdentification identification);
    bool isIdentified() const { return identified_; }
    void setIdentified(bool identified) { identified_ = identified; }

    /// Whether the device-dependent value limits were read from the meter.
    bool getLimitsRead() const { return limitsRead_; }
    void setLimitsRead(bool read) { limitsRead_ = read; }
    /// True when the last build (or findDeviceDependentLimits) found a
    /// parameter whose ID lies in 10000..29999: a limit the meter reports;
    /// writing before the limits were read needs the user's confirmation.
    bool hasDeviceDependentLimits() const { return hasDeviceDependentLimits_; }
    /// Sets the flag from parameters made before, as the build would: a
    /// meter read back from a project file keeps its parameters but has not
    /// been built.
    void findDeviceDependentLimits(const std::vector<std::unique_ptr<gui::CParameter>>& parameters);
    /// Whether a parameter ID (its "ID" read as a decimal number) names a
    /// value limit the meter reports: 10000..29999.
    static bool isDeviceDependentLimitId(int id);

    // Device-specific settings, from the device file's "[specials]" and
    // "[fileinfo]" by the build; a device folder stores them in its record
    // and sets them back when it loads.
    bool hasPasswordParameter() const { return hasPasswordParameter_; }
    const std::string& getPasswordParameterId() const { return passwordParameterId_; }
    void setPasswordParameterId(std::string id);
    bool hasCode() const { return hasCode_; }
    void setHasCode(bool hasCode) { hasCode_ = hasCode; }
    const std::string& getCodeParameterId() const { return codeParameterId_; }
    void setCodeParameterId(std::string id) { codeParameterId_ = std::move(id); }
    const std::string& getCodeValue() const { return codeValue_; }
    void setCodeValue(std::string value) { codeValue_ = std::move(value); }
    const std::string& getUnitParameterId() const { return unitParameterId_; }
    void setUnitParameterId(std::string id) { unitParameterId_ = std::move(id); }

    /// The device password the user typed for this meter. It lives only in
    /// memory: never in a record. Every build forgets it.
    bool isPasswordEntered() const { return passwordEntered_; }
    const std::string& getEnteredPassword() const { return enteredPassword_; }
    void setEnteredPassword(std::string password);
    /// Forgets the typed password.
    void clearEnteredPassword();

    // Steps of the build, public for their own use by tests and tools.

    /// The data-type code of a "datatype" keyword ("sint16" 3, "sint32" 4,
    /// "uint8" 5, "uint16" 6, "uint32" 7, "string" 11, "float32" 12,
    /// "float64" 13, "date" 14, "coil" and "bit" 15, "totaltype" 16,
    /// "SettlingDate" 18); none for any other keyword.
    static std::optional<int> parseDataType(std::string_view keyword);
    /// The access code of an "access" keyword ("r" 0, "rw" 1, "w" 2, "n" 3);
    /// none for any other keyword.
    static std::optional<int> parseAccess(std::string_view keyword);
    /// The smallest and largest value of a data type (string: 0 and 12
    /// characters; date kinds 0 and 0); 0 for a code that is no data type.
    static double typeMinimum(int dataType);
    static double typeMaximum(int dataType);

    /// Appends the second description's group lines and parameter blocks to
    /// the first's; nothing else of the second is used.
    static void mergeDescription(CDeviceDescription& first, const CDeviceDescription& second);
    /// Stable sort of the blocks into build order (CParameterBlock::operator<).
    static void sortBlocks(std::vector<CParameterBlock>& blocks);
    /// The groups of a merged description: group number i for group line i,
    /// its names padded with "No text" to one per locale; a line without
    /// names makes no group. Throws std::runtime_error "bad locale name".
    static std::vector<CParameterGroup> makeGroups(const CDeviceDescription& description);

private:
    bool build(std::vector<std::unique_ptr<gui::CParameter>>& parameters);
    void makeParameters(const CDeviceDescription& description,
                        std::vector<std::unique_ptr<gui::CParameter>>& parameters);
    void takeSpecials(const CDeviceDescription& description);

    bool hasPasswordParameter_ = false;
    bool passwordEntered_ = false;
    std::string passwordParameterId_;
    std::string enteredPassword_;
    bool hasCode_ = false;
    std::string codeParameterId_;
    std::string codeValue_;
    std::string unitParameterId_;
    bool identified_ = false;
    bool limitsRead_ = false;
    bool hasDeviceDependentLimits_ = false;
    bool built_ = false;
    CFlowMeterPersonaDescriptor descriptor_;
    std::vector<CParameterGroup> groups_;
    UserMessageCallback onMessage_;
};

} // namespace persona
