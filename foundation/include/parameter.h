#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "iparameter.h"

namespace gui {

/// One device parameter of a meter: named properties plus the numbers that
/// communication needs (data type, driver, device address, access, group),
/// per-setup selection flags and per-setup dependency flags.
///
/// Record, each field followed by TAB: access, group, has-setups, data type,
/// device address, driver id, the four selection flags, the dependency count
/// and each entry's flags (without index), the property count and each
/// property's record in name order.
///
/// Every parameter object has its own lifetime token: links and proxies that
/// keep a pointer to a parameter also keep lifetimeToken() and can tell when
/// the parameter is gone. A copy gets a token of its own.
class CParameter : public IParameter {
public:
    /// Data-type codes.
    enum DataType {
        kSint16 = 3,
        kSint32 = 4,
        kUint8 = 5,
        kUint16 = 6,
        kUint32 = 7,
        kString = 11,
        kFloat32 = 12,
        kFloat64 = 13,
        kDate = 14,
        kCoil = 15,
        kTotalType = 16,
        kSettlingDate = 18,
    };
    /// Access codes.
    enum Access {
        kReadOnly = 0,
        kReadWrite = 1,
        kWriteOnly = 2,
        kNoAccess = 3
    };

    /// Number of setups that have a selection flag (index 0 to 3).
    static constexpr int kSelectionFlags = 4;

    /// In-step false, driver 0, data type 0, has-setups, group -1, access 1.
    CParameter();
    /// For the description builder: group, has-setups and access given.
    CParameter(int group, bool hasSetups, int access);
    /// In-step false, then assign(source).
    explicit CParameter(const IParameter& source);
    /// Full copy, the in-step flag included; the copy has its own token.
    CParameter(const CParameter& other);
    /// Full copy, the in-step flag included; keeps this object's token.
    CParameter& operator=(const CParameter& other);
    /// Detaches every property's links before the properties go.
    ~CParameter() override;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    bool isSynchronized() const override;
    void setSynchronized(bool value) override;

    void addProperty(const CProperty& property) override;
    /// The same, taking the property over instead of copying its value.
    void addProperty(CProperty&& property);
    CProperty& setProperty(const std::string& name, std::locale loc) override;
    CProperty& setProperty(const CProperty& property, std::locale loc) override;
    CProperty& getProperty(const std::string& name, std::locale loc) override;
    CProperty& getProperty(const CProperty& property, std::locale loc) override;
    CProperty* findProperty(std::string_view name) override;
    const CProperty* findProperty(std::string_view name) const override;

    int getDataType() const override { return dataType_; }
    void setDataType(int dataType) override { dataType_ = dataType; }
    int getDriverId() const override { return driverId_; }
    void setDriverId(int driverId) override { driverId_ = driverId; }
    int getAccess() const override { return access_; }
    int getGroup() const override { return group_; }
    bool hasSetups() const override { return hasSetups_; }

    std::unique_ptr<CParameter> clone() const override;
    CParameter& getParameter() override { return *this; }
    const CParameter& getParameter() const override { return *this; }

    IParameter& assign(const IParameter& source) override;
    std::map<std::string, CProperty> getProperties() const override;
    /// How many properties the parameter has, without the copy of them all
    /// that getProperties makes.
    std::size_t propertyCount() const { return properties_.size(); }

    /// Index 0 to 3; other indexes throw std::out_of_range.
    void setSetupSelected(int index, bool selected) override;
    bool isSetupSelected(int index) const override;
    /// Clears all four selection flags.
    virtual void clearSetupSelection();

    int getDeviceAddress() const override { return deviceAddress_; }
    void setDeviceAddress(int address) override { deviceAddress_ = address; }

    void addDependencies(int index, const CParameterDependencies& deps) override;
    std::map<int, CParameterDependencies> getDependencies() const override;
    const CParameterDependencies* findDependencies(int index) const override;
    CParameterDependencies& getParameterDependencies(const std::string& setupName) override;
    CParameterDependencies& getParameterDependencies(int index) override;

    /// Expires when this parameter object is destroyed.
    std::weak_ptr<void> lifetimeToken() const { return token_; }

private:
    static std::shared_ptr<void> newToken();
    static void checkSelectionIndex(int index, const char* operation);
    void detachAll();
    /// Where a property of that name is or would go in the sorted list.
    std::vector<CProperty>::const_iterator lowerBound(std::string_view name) const;
    /// Inserts in name order; an existing name keeps its property.
    static void insertProperty(std::vector<CProperty>& list, CProperty property);
    /// Sorts a list read in any order by name; of equal names the first read stays.
    static void keepFirstOfEachNameSorted(std::vector<CProperty>& list);

    int driverId_ = 0;
    int dataType_ = 0;
    bool hasSetups_ = true;
    int group_ = -1;
    std::array<bool, kSelectionFlags> selected_{};
    int deviceAddress_ = 0;
    // Sorted by name in byte order, the order of the record. A sorted list
    // rather than a map: a parameter holds about fifteen properties and a
    // map node per property costs more than the property itself.
    std::vector<CProperty> properties_;
    int access_ = 1;
    std::map<int, CParameterDependencies> dependencies_;
    std::shared_ptr<void> token_;
};

} // namespace gui
