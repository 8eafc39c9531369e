#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <string>
#include <string_view>

#include "imemento.h"
#include "iproperty_value.h"
#include "property_name.h"

namespace gui {

/// A named property of a parameter: name, access code, a flag saying whether
/// a value was ever assigned, a locale, and the one value it owns.
///
/// Values loaded within a CSharingScope (sharing_scope.h) that refer to no
/// parameter are shared by the properties that loaded the same record: a
/// project's meters repeat them thousands of times. A property makes a
/// shared value its own (a copy) before anything can change it: before a
/// setter, a locale change, and before getValue hands it out. Copies of a
/// property always get a value of their own.
///
/// Record: access TAB, value-set flag TAB, name TAB, then the value's own
/// record (class name first).
class CProperty : public IMemento {
public:
    /// No value, access 1, empty name, flag false, application locale.
    CProperty();
    /// Takes ownership of `value`; the locale is the application locale and is
    /// not given to the value here.
    CProperty(const std::string& name, std::unique_ptr<IPropertyValue> value, int access, bool valueSet);
    /// Copies name, access, flag and the value (same dynamic class), takes the
    /// source's locale and always gives it to the new value, so the copy
    /// shows the texts of the property's locale. A property without a value
    /// cannot be copied: throws std::bad_typeid.
    CProperty(const CProperty& other);
    CProperty& operator=(const CProperty& other);
    CProperty(CProperty&& other) noexcept = default;
    CProperty& operator=(CProperty&& other) noexcept = default;
    ~CProperty() override = default;

    void store(std::ostream& os, std::locale loc) override;
    /// Loads the record; an unknown value class leaves the property without a
    /// value. The property's own locale does not change.
    void load(std::istream& is, std::locale loc) override;
    /// Makes the value forget its links to other parameters. A value shared
    /// with other properties keeps its links, which are theirs too (shared
    /// values never refer to a parameter).
    virtual void detachReferences();

    const std::string& getName() const { return name_.text(); }
    int getAccess() const { return access_; }
    bool isValueSet() const { return valueSet_; }
    const std::locale& getLocale() const { return locale_; }
    /// False for a default-constructed property and after loading a record
    /// whose value class is unknown.
    bool hasValue() const { return value_ != nullptr; }

    /// Takes `loc` when it differs from the property's locale and passes it to
    /// the value; an equal locale changes nothing.
    void setLocale(std::locale loc);

    /// Gives the value the property's locale and returns it, made this
    /// property's own first when it was shared; none when the property has
    /// no value.
    IPropertyValue* getValue();
    /// The value as it is, for reading only: neither made this property's own
    /// nor given the locale.
    const IPropertyValue* peekValue() const { return value_.get(); }

    // Typed getters: the value's conversions. A property without a value
    // throws std::logic_error.
    std::string getString() const;
    int getInt() const;
    float getFloat() const;
    double getDouble() const;
    DWORD getDWord() const;
    CTime getTime() const;
    std::int64_t getInt64() const;
    /// The text the value shows in `loc`, without changing this property
    /// or its value: a copy of the property is asked.
    std::string getStringIn(const std::locale& loc) const;

    // Typed setters: set the value-set flag, then assign (so the flag is set
    // even when the value rejects the assignment and throws).
    void setInt64(std::int64_t value);
    void setTime(CTime value);
    void setDWord(DWORD value);
    void setDouble(double value);
    void setFloat(float value);
    void setInt(int value);
    void setString(const std::string& value);

    /// Takes the other property's value-set flag, name, access and locale;
    /// keeps its own value.
    void assign(const CProperty& other);

private:
    IPropertyValue& requireValue(const char* operation) const;
    /// The value, made this property's own first when it is shared.
    IPropertyValue& requireOwnValue(const char* operation);
    void makeValueOwn();

    std::locale locale_;
    std::shared_ptr<IPropertyValue> value_;
    CPropertyName name_;
    int access_ = 1;
    bool valueSet_ = false;
};

} // namespace gui
