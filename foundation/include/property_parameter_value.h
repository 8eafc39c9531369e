#pragma once

#include <memory>
#include <string>

#include "iproperty_value.h"

namespace gui {

class CParameter;
class CProperty;
class IParameter;

/// A link to a property (in practice "Setup 1") of another parameter: every
/// conversion, assignment and default operation goes to that property.
/// Scaled values hold such links for their minimum, maximum, scale and
/// offset; a "Unit" property may hold one to a unit parameter.
///
/// The link keeps the referenced parameter's lifetime token: using a link
/// whose parameter is gone, or one that was never bound (after loading, until
/// the device folder binds it) throws std::runtime_error and reads nothing.
///
/// Record, each field followed by TAB: "CPropertyParameterValue", the
/// property name, the parameter ID.
class CPropertyParameterValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyParameterValue";

    /// Unbound, empty ID and property name (used when loading).
    CPropertyParameterValue();
    /// Bound to `parameter`; the ID is the parameter's "ID" property as text.
    CPropertyParameterValue(IParameter* parameter, const std::string& propertyName);
    /// The copy refers to the same parameter.
    CPropertyParameterValue(const CPropertyParameterValue&) = default;
    CPropertyParameterValue& operator=(const CPropertyParameterValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    /// Reads the property name and the ID; the link is left unbound.
    void load(std::istream& is, std::locale loc) override;

    operator std::string() const override;
    operator int() const override;
    operator float() const override;
    operator double() const override;
    operator DWORD() const override;
    operator CTime() const override;
    operator std::int64_t() const override;

    /// Assignments set the referenced property (and its value-set flag).
    CPropertyParameterValue& operator=(std::int64_t rhs) override;
    CPropertyParameterValue& operator=(CTime rhs) override;
    CPropertyParameterValue& operator=(DWORD rhs) override;
    CPropertyParameterValue& operator=(double rhs) override;
    CPropertyParameterValue& operator=(float rhs) override;
    CPropertyParameterValue& operator=(int rhs) override;
    CPropertyParameterValue& operator=(const std::string& rhs) override;

    void resetToDefault() override;
    bool isDefault() const override;
    /// Gives the locale to the referenced value; an unbound link or one whose
    /// parameter is gone does nothing.
    void setLocale(std::locale loc) override;

    void setDefault(int value) override;
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override;

    /// Forgets the parameter; the link is unbound afterwards.
    void detachReferences() override;
    std::unique_ptr<IPropertyValue> clone() const override;

    /// The text as typed: the linked property's value refuses what it cannot take.
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The number editor, nothing of the link filled in.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// Always true: a link is bound to a parameter of its device folder.
    bool refersToAParameter() const override { return true; }
    /// The bound parameter (unless `found` has it: a cycle of links ends
    /// there), then those its linked property's value follows. An unbound
    /// link, or one whose parameter is gone, adds nothing.
    void addFollowedParameters(std::vector<const CParameter*>& found) const override;

    /// Binds the link to `parameter` (for a proxy, to the parameter it stands
    /// for); none unbinds it.
    void setParameter(IParameter* parameter);

    const std::string& getParameterId() const { return parameterId_; }
    const std::string& getPropertyName() const { return propertyName_; }
    /// True when bound to a parameter that still exists.
    bool isBound() const;
    /// The referenced parameter while the link is bound to one that still
    /// exists, else null. Only looked at: nothing is read through it.
    const CParameter* boundParameter() const { return isBound() ? parameter_ : nullptr; }

private:
    /// The referenced parameter; throws std::runtime_error naming `operation`
    /// when the link is unbound or its parameter is gone.
    CParameter& target(const char* operation) const;
    /// The referenced property, looked up with the application locale.
    CProperty& readProperty(const char* operation) const;
    CProperty& writeProperty(const char* operation);
    /// The referenced property's value, given that property's locale.
    IPropertyValue& targetValue(const char* operation) const;

    CParameter* parameter_ = nullptr;
    std::weak_ptr<void> lifetime_;
    std::string parameterId_;
    std::string propertyName_;
};

} // namespace gui
