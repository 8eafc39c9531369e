/*
 * Stands in for a property of another parameter: it holds no number of its own but forwards reads,
 * writes and defaults to the property named propertyName_. The link consists of the parameter's ID
 * and the property name, which are stored, and of a pointer with a lifetime token, which are not.
 * After load the link is therefore unbound, and setParameter must be called before it is used.
 * Access goes through target, which throws when the link is unbound or the parameter is gone,
 * while setLocale quietly does nothing in those cases.
 */
#include "property_parameter_value.h"

#include <algorithm>
#include <stdexcept>

#include "application_locale.h"
#include "parameter.h"
#include "property.h"
#include "record_io.h"
#include "typed_value_check.h"

namespace gui {

namespace {
constexpr const char* kClass = "CPropertyParameterValue";
} // namespace

CPropertyParameterValue::CPropertyParameterValue() = default;

CPropertyParameterValue::CPropertyParameterValue(IParameter* parameter, const std::string& propertyName)
    : propertyName_(propertyName)
{
    // Checked before the ID is read, since that call already goes through the pointer.
    if (parameter == nullptr)
        throw std::invalid_argument("CPropertyParameterValue::CPropertyParameterValue -- no parameter to link to");
    // The ID is copied as text, so it can still be stored and named in errors after the parameter
    // is gone.
    parameterId_ = parameter->getProperty("ID", applicationLocale()).getString();
    setParameter(parameter);
}

void CPropertyParameterValue::store(std::ostream& os, std::locale /*loc*/)
{
    writeField(os, kClassName);
    writeField(os, propertyName_);
    writeField(os, parameterId_);
}

// Both fields are read before either member changes, so a failed read keeps the old link.
// Afterwards the old pointer is dropped, because it belongs to the previous ID.
void CPropertyParameterValue::load(std::istream& is, std::locale /*loc*/)
{
    std::string propertyName = readField(is, kClass);
    std::string parameterId = readField(is, kClass);
    propertyName_ = std::move(propertyName);
    parameterId_ = std::move(parameterId);
    setParameter(nullptr);
}

// Pointer and token must change together, as the token tells whether the pointer may still be
// followed. The given parameter is not compared with parameterId_, so the caller has to pass the
// one that has this ID.
void CPropertyParameterValue::setParameter(IParameter* parameter)
{
    if (parameter == nullptr) {
        parameter_ = nullptr;
        lifetime_.reset();
        return;
    }
    // The token is taken from the same object the pointer names, not from the interface that was
    // passed in.
    CParameter& real = parameter->getParameter();
    parameter_ = &real;
    lifetime_ = real.lifetimeToken();
}

bool CPropertyParameterValue::isBound() const
{
    return parameter_ != nullptr && !lifetime_.expired();
}

void CPropertyParameterValue::detachReferences()
{
    setParameter(nullptr);
}

std::unique_ptr<IPropertyValue> CPropertyParameterValue::clone() const
{
    return std::make_unique<CPropertyParameterValue>(*this);
}

// The null test has to come first: an unbound link has an empty token, which also counts as
// expired and would be reported as a parameter that no longer exists.
CParameter& CPropertyParameterValue::target(const char* operation) const
{
    if (parameter_ == nullptr)
        throw std::runtime_error(std::string(kClass) + "::" + operation + " -- the link to \"" + parameterId_ +
                                 "\" is not bound to a parameter");
    if (lifetime_.expired())
        throw std::runtime_error(std::string(kClass) + "::" + operation + " -- the parameter \"" + parameterId_ +
                                 "\" no longer exists");
    return *parameter_;
}

// The conversions read through this, while the assignments use writeProperty, which asks the
// parameter for the property with setProperty instead of getProperty.
CProperty& CPropertyParameterValue::readProperty(const char* operation) const
{
    return target(operation).getProperty(propertyName_, applicationLocale());
}

CProperty& CPropertyParameterValue::writeProperty(const char* operation)
{
    return target(operation).setProperty(propertyName_, applicationLocale());
}

// For calls that need the value object itself. A property may have none, and this turns the null
// into an error naming both the property and the parameter.
IPropertyValue& CPropertyParameterValue::targetValue(const char* operation) const
{
    IPropertyValue* value = readProperty(operation).getValue();
    if (value == nullptr)
        throw std::runtime_error(std::string(kClass) + "::" + operation + " -- the property \"" + propertyName_ +
                                 "\" of \"" + parameterId_ + "\" has no value");
    return *value;
}

// The conversions below follow one pattern: resolve the link anew, then let the linked property
// convert itself. The text passed along only names the operation in an error.
CPropertyParameterValue::operator std::string() const
{
    return readProperty("operator CString()").getString();
}

CPropertyParameterValue::operator int() const
{
    return readProperty("operator int()").getInt();
}

CPropertyParameterValue::operator float() const
{
    return readProperty("operator float()").getFloat();
}

CPropertyParameterValue::operator double() const
{
    return readProperty("operator double()").getDouble();
}

CPropertyParameterValue::operator DWORD() const
{
    return readProperty("operator DWORD()").getDWord();
}

CPropertyParameterValue::operator CTime() const
{
    return readProperty("operator CTime()").getTime();
}

CPropertyParameterValue::operator std::int64_t() const
{
    return readProperty("operator __int64()").getInt64();
}

// Assigning writes to the linked parameter's property and leaves the link as it is, so whatever
// else reads that property sees the new value.
CPropertyParameterValue& CPropertyParameterValue::operator=(std::int64_t rhs)
{
    writeProperty("operator = (__int64 rhs)").setInt64(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(CTime rhs)
{
    writeProperty("operator = (CTime rhs)").setTime(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(DWORD rhs)
{
    writeProperty("operator = (DWORD rhs)").setDWord(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(double rhs)
{
    writeProperty("operator = (double rhs)").setDouble(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(float rhs)
{
    writeProperty("operator = (float rhs)").setFloat(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(int rhs)
{
    writeProperty("operator = (int rhs)").setInt(rhs);
    return *this;
}

CPropertyParameterValue& CPropertyParameterValue::operator=(const std::string& rhs)
{
    writeProperty("operator = (CString rhs)").setString(rhs);
    return *this;
}

// Resets the referenced value, since the link has no default of its own.
void CPropertyParameterValue::resetToDefault()
{
    targetValue("resetToDefault()").resetToDefault();
}

bool CPropertyParameterValue::isDefault() const
{
    return targetValue("isDefault()").isDefault();
}

void CPropertyParameterValue::setLocale(std::locale loc)
{
    // The locale only says how to show the referenced value; a link that
    // cannot reach its parameter has nothing to pass it to.
    if (!isBound())
        return;
    // A property without a value is skipped here, where targetValue would throw.
    if (IPropertyValue* value = parameter_->getProperty(propertyName_, applicationLocale()).getValue())
        value->setLocale(loc);
}

// This and the overloads below change the default of the referenced value.
void CPropertyParameterValue::setDefault(int value)
{
    targetValue("setDefault(int)").setDefault(value);
}

void CPropertyParameterValue::setDefault(std::string value)
{
    targetValue("setDefault(CString)").setDefault(std::move(value));
}

void CPropertyParameterValue::setDefault(double value)
{
    targetValue("setDefault(double)").setDefault(value);
}

void CPropertyParameterValue::setDefault(float value)
{
    targetValue("setDefault(float)").setDefault(value);
}

void CPropertyParameterValue::setDefault(DWORD value)
{
    targetValue("setDefault(DWORD)").setDefault(value);
}

TypedValueReading CPropertyParameterValue::readTypedText(IParameter&, const CProperty&, const std::string& text) const
{
    return takeTypedTextAsIs(text);
}

ValueEditor CPropertyParameterValue::editorFor(IParameter&) const
{
    return ValueEditor::PlainNumber;
}

// Collects the parameters reached by following link after link. The list doubles as the record of
// visited ones, which ends a circle: if A links to B and B back to A, starting from A's link it
// grows to B, then B and A, and stops when B comes up again.
void CPropertyParameterValue::addFollowedParameters(std::vector<const CParameter*>& found) const
{
    const CParameter* parameter = boundParameter();
    if (parameter == nullptr || std::find(found.begin(), found.end(), parameter) != found.end())
        return;
    // Must be added before the recursion, or a circle of links would never end.
    found.push_back(parameter);
    // A missing property or value simply ends the chain, so a link that leads nowhere still leaves
    // its parameter in the list.
    const CProperty* linked = parameter->findProperty(getPropertyName());
    if (linked != nullptr && linked->peekValue() != nullptr)
        linked->peekValue()->addFollowedParameters(found);
}

} // namespace gui
