#include "property.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "application_locale.h"
#include "create_property_value.h"
#include "record_io.h"

namespace gui {
namespace {

constexpr const char* kClass = "CProperty";
// Written in place of a value record when there is no value.
constexpr const char* kNoValue = "null";

std::unique_ptr<IPropertyValue> copyValue(const std::unique_ptr<IPropertyValue>& value)
{
    // The run-time type of a missing value cannot be taken.
    if (!value)
        throw std::bad_typeid();
    return value->clone();
}

} // namespace

CProperty::CProperty() : locale_(applicationLocale()) {}

CProperty::CProperty(const std::string& name, std::unique_ptr<IPropertyValue> value, int access, bool valueSet)
    : locale_(applicationLocale()), value_(std::move(value)), access_(access), name_(name), valueSet_(valueSet)
{
}

CProperty::CProperty(const CProperty& other)
    : IMemento(other), locale_(other.locale_), value_(copyValue(other.value_)), access_(other.access_),
      name_(other.name_), valueSet_(other.valueSet_)
{
    // The new value always hears the property's locale, also when it is the
    // application locale: a value loaded with another locale (the classic
    // one of the project file) would otherwise keep the texts of that one.
    value_->setLocale(locale_);
}

CProperty& CProperty::operator=(const CProperty& other)
{
    if (this != &other) {
        CProperty copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CProperty::CProperty(CProperty&& other) noexcept = default;
CProperty& CProperty::operator=(CProperty&& other) noexcept = default;
CProperty::~CProperty() = default;

void CProperty::store(std::ostream& os, std::locale loc)
{
    writeIntField(os, access_);
    writeIntField(os, valueSet_ ? 1 : 0);
    writeField(os, name_);
    if (value_)
        value_->store(os, loc);
    else
        writeField(os, kNoValue); // reads back as a property without a value
}

void CProperty::load(std::istream& is, std::locale loc)
{
    const int access = readIntField(is, kClass);
    const bool valueSet = readIntField(is, kClass) != 0;
    std::string name = readField(is, kClass);
    // An unknown value class gives no value and reads nothing more.
    auto value = createPropertyValue(is, loc);

    access_ = access;
    valueSet_ = valueSet;
    name_ = std::move(name);
    value_ = std::move(value);
}

void CProperty::detachReferences()
{
    if (value_)
        value_->detachReferences();
}

void CProperty::setLocale(std::locale loc)
{
    if (loc == locale_)
        return;
    locale_ = loc;
    if (value_)
        value_->setLocale(loc);
}

IPropertyValue* CProperty::getValue()
{
    if (value_)
        value_->setLocale(locale_);
    return value_.get();
}

IPropertyValue& CProperty::requireValue(const char* operation) const
{
    if (!value_)
        throw std::logic_error(std::string("CProperty::") + operation + " -- property \"" + name_ + "\" has no value");
    return *value_;
}

std::string CProperty::getString() const
{
    return requireValue("getString").operator std::string();
}

int CProperty::getInt() const
{
    return requireValue("getInt").operator int();
}

float CProperty::getFloat() const
{
    return requireValue("getFloat").operator float();
}

double CProperty::getDouble() const
{
    return requireValue("getDouble").operator double();
}

DWORD CProperty::getDWord() const
{
    return requireValue("getDWord").operator DWORD();
}

CTime CProperty::getTime() const
{
    return requireValue("getTime").operator CTime();
}

std::int64_t CProperty::getInt64() const
{
    return requireValue("getInt64").operator std::int64_t();
}

void CProperty::setInt64(std::int64_t value)
{
    valueSet_ = true;
    requireValue("setInt64") = value;
}

void CProperty::setTime(CTime value)
{
    valueSet_ = true;
    requireValue("setTime") = value;
}

void CProperty::setDWord(DWORD value)
{
    valueSet_ = true;
    requireValue("setDWord") = value;
}

void CProperty::setDouble(double value)
{
    valueSet_ = true;
    requireValue("setDouble") = value;
}

void CProperty::setFloat(float value)
{
    valueSet_ = true;
    requireValue("setFloat") = value;
}

void CProperty::setInt(int value)
{
    valueSet_ = true;
    requireValue("setInt") = value;
}

void CProperty::setString(const std::string& value)
{
    valueSet_ = true;
    requireValue("setString") = value;
}

void CProperty::assign(const CProperty& other)
{
    valueSet_ = other.valueSet_;
    name_ = other.name_;
    access_ = other.access_;
    setLocale(other.locale_);
}

} // namespace gui
