#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <string>

#include "imemento.h"
#include "value_types.h"

namespace gui {

/// A typed property value: conversions to and from text and numbers, a
/// default, and the locale by which it picks localised texts.
///
/// store() writes the class name ("CPropertyBitValue") as its first field;
/// load() reads the fields after it, since whoever creates the value has
/// already read the name (see createPropertyValue). An assignment or
/// conversion the class cannot make throws std::range_error
/// "<Class>::<operation> -- <reason>".
class IPropertyValue : public IMemento {
public:
    ~IPropertyValue() override = default;

    void store(std::ostream& os, std::locale loc) override = 0;
    void load(std::istream& is, std::locale loc) override = 0;

    /// The value as text (what the grids show and the export writes).
    virtual operator std::string() const = 0;
    virtual operator int() const = 0;
    virtual operator float() const = 0;
    virtual operator double() const = 0;
    virtual operator DWORD() const = 0;
    virtual operator CTime() const = 0;
    virtual operator std::int64_t() const = 0;

    virtual IPropertyValue& operator=(std::int64_t rhs) = 0;
    virtual IPropertyValue& operator=(CTime rhs) = 0;
    virtual IPropertyValue& operator=(DWORD rhs) = 0;
    virtual IPropertyValue& operator=(double rhs) = 0;
    virtual IPropertyValue& operator=(float rhs) = 0;
    virtual IPropertyValue& operator=(int rhs) = 0;
    virtual IPropertyValue& operator=(const std::string& rhs) = 0;

    /// The value becomes the default value.
    virtual void resetToDefault() = 0;
    /// True when the value equals the default value.
    virtual bool isDefault() const = 0;
    /// The locale by which the value picks localised texts.
    virtual void setLocale(std::locale loc) = 0;

    virtual void setDefault(int value) = 0;
    virtual void setDefault(std::string value) = 0;
    virtual void setDefault(double value) = 0;
    virtual void setDefault(float value) = 0;
    virtual void setDefault(DWORD value) = 0;

    /// Drops the value's links to other parameters' values.
    virtual void detachReferences() = 0;

    /// A new value of the same dynamic class, a copy of this one (links are
    /// shared, not copied).
    virtual std::unique_ptr<IPropertyValue> clone() const = 0;

protected:
    IPropertyValue() = default;
    IPropertyValue(const IPropertyValue&) = default;
    IPropertyValue& operator=(const IPropertyValue&) = default;
};

} // namespace gui
