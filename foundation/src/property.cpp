#include "property.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "application_locale.h"
#include "create_property_value.h"
#include "locale_factory.h"
#include "property_string_value.h"
#include "record_io.h"
#include "sharing_scope.h"
#include "value_links.h"

namespace gui {
namespace {

constexpr const char* kClass = "CProperty";
// Written in place of a value record when there is no value.
constexpr const char* kNoValue = "null";

std::shared_ptr<IPropertyValue> copyValue(const std::shared_ptr<IPropertyValue>& value)
{
    // The run-time type of a missing value cannot be taken.
    if (!value)
        throw std::bad_typeid();
    return value->clone();
}

} // namespace

CProperty::CProperty() : locale_(applicationLocale()) {}

CProperty::CProperty(const std::string& name, std::unique_ptr<IPropertyValue> value, int access, bool valueSet)
    : locale_(applicationLocale()), value_(std::move(value)), name_(name), access_(access), valueSet_(valueSet)
{
}

CProperty::CProperty(const CProperty& other)
    : IMemento(other), locale_(other.locale_), value_(copyValue(other.value_)), name_(other.name_),
      access_(other.access_), valueSet_(other.valueSet_)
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

void CProperty::store(std::ostream& os, std::locale loc)
{
    writeIntField(os, access_);
    writeIntField(os, valueSet_ ? 1 : 0);
    writeField(os, name_.text());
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
    // The value is what its record and the property's locale make it. The
    // locale's name is this load's own copy, as it is needed again after the
    // value has loaded and taken the locale.
    const std::string context = isSharing() ? localeKey(locale_) : std::string();
    std::shared_ptr<IPropertyValue> value = findRepeatedValue(is, context);
    if (!value) {
        const std::istream::pos_type start = isSharing() ? recordPosition(is) : std::istream::pos_type(-1);
        // An unknown value class gives no value and reads nothing more.
        value = createPropertyValue(is, loc);
        // The value loaded with the record's locale (classic in a project
        // file) and would show the texts of that one: it hears the
        // property's.
        if (value) {
            try {
                value->setLocale(locale_);
            } catch (const std::runtime_error& error) {
                throwLoadError(kClass, error.what());
            }
        }
        // A value that refers to a parameter is bound to one meter's
        // parameter; any other may stand for the same record of every meter.
        if (value && !refersToAParameter(*value))
            value = shareLoadedValue(is, start, context, std::move(value));
    }

    name_ = CPropertyName(name);
    access_ = access;
    valueSet_ = valueSet;
    value_ = std::move(value);
}

void CProperty::detachReferences()
{
    if (value_ && value_.use_count() == 1)
        value_->detachReferences();
}

void CProperty::makeValueOwn()
{
    if (value_ && value_.use_count() > 1)
        value_ = copyValue(value_);
}

void CProperty::setLocale(std::locale loc)
{
    if (loc == locale_)
        return;
    makeValueOwn(); // may throw; nothing changed yet
    locale_ = loc;
    if (value_)
        value_->setLocale(loc);
}

IPropertyValue* CProperty::getValue()
{
    if (value_) {
        makeValueOwn();
        value_->setLocale(locale_);
    }
    return value_.get();
}

IPropertyValue& CProperty::requireOwnValue(const char* operation)
{
    requireValue(operation);
    makeValueOwn();
    return *value_;
}

IPropertyValue& CProperty::requireValue(const char* operation) const
{
    if (!value_)
        throw std::logic_error(std::string("CProperty::") + operation + " -- property \"" + name_.text() +
                               "\" has no value");
    return *value_;
}

std::string CProperty::getString() const
{
    return requireValue("getString").operator std::string();
}

std::string CProperty::getStringIn(const std::locale& loc) const
{
    // Texts (IDs, aliases, names) are read without a copy.
    if (const auto* text = dynamic_cast<const CPropertyStringValue*>(value_.get()))
        return text->textIn(loc);
    CProperty copy(*this);
    copy.setLocale(loc);
    return copy.getString();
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
    requireOwnValue("setInt64") = value;
}

void CProperty::setTime(CTime value)
{
    valueSet_ = true;
    requireOwnValue("setTime") = value;
}

void CProperty::setDWord(DWORD value)
{
    valueSet_ = true;
    requireOwnValue("setDWord") = value;
}

void CProperty::setDouble(double value)
{
    valueSet_ = true;
    requireOwnValue("setDouble") = value;
}

void CProperty::setFloat(float value)
{
    valueSet_ = true;
    requireOwnValue("setFloat") = value;
}

void CProperty::setInt(int value)
{
    valueSet_ = true;
    requireOwnValue("setInt") = value;
}

void CProperty::setString(const std::string& value)
{
    valueSet_ = true;
    requireOwnValue("setString") = value;
}

void CProperty::assign(const CProperty& other)
{
    if (this == &other)
        return;
    name_ = other.name_;
    valueSet_ = other.valueSet_;
    access_ = other.access_;
    setLocale(other.locale_);
}

} // namespace gui
