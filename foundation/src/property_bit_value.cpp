/*
 * Holds one bit with its text and a default, and turns numbers, texts and record fields into that
 * bit. Assignments end in setBit(), which keeps text_ and bit_ in step, whereas load() takes the
 * two from separate fields. Integers set the bit when they are not 0, floating-point numbers lose
 * their fraction first, and a time is refused with a range_error.
 */
#include "property_bit_value.h"

#include <cmath>
#include <stdexcept>

#include "application_locale.h"
#include "number_text.h"
#include "record_io.h"
#include "typed_value_check.h"

namespace gui {
namespace {

// A number counts as set when its integer part is not 0 (0.9 clears the bit,
// -1.5 sets it); NaN counts as 0.
bool numberSetsBit(double number)
{
    // The NaN test is needed because trunc(NaN) is NaN, which compares as different from 0.0.
    return std::trunc(number) != 0.0 && !std::isnan(number);
}

} // namespace

CPropertyBitValue::CPropertyBitValue() : locale_(applicationLocale()) {}

CPropertyBitValue::CPropertyBitValue(bool bit)
    : text_(bit ? "1" : "0"), bit_(bit), default_(bit), locale_(applicationLocale())
{
}

void CPropertyBitValue::setBit(bool bit)
{
    bit_ = bit;
    text_.assign(1, bit ? '1' : '0');
}

void CPropertyBitValue::store(std::ostream& os, std::locale)
{
    writeField(os, kClassName);
    writeField(os, text_);
    writeBoolField(os, bit_);
    writeBoolField(os, default_);
}

void CPropertyBitValue::load(std::istream& is, std::locale loc)
{
    constexpr const char* kClass = "CPropertyBitValue";
    // Reading starts behind the class name that store() writes first. The members change after the
    // last field has been read, so a read that throws leaves them alone.
    std::string text = readField(is, kClass);
    const bool bit = readBoolField(is, kClass);
    const bool defaultBit = readBoolField(is, kClass);
    text_ = std::move(text);
    bit_ = bit;
    default_ = defaultBit;
    setLocale(loc);
}

CPropertyBitValue& CPropertyBitValue::operator=(std::int64_t rhs)
{
    setBit(rhs != 0);
    return *this;
}

CPropertyBitValue& CPropertyBitValue::operator=(CTime)
{
    throw std::range_error("CPropertyBitValue::operator = (CTime rhs) -- Value outstide of range");
}

CPropertyBitValue& CPropertyBitValue::operator=(DWORD rhs)
{
    setBit(rhs != 0);
    return *this;
}

CPropertyBitValue& CPropertyBitValue::operator=(double rhs)
{
    setBit(numberSetsBit(rhs));
    return *this;
}

CPropertyBitValue& CPropertyBitValue::operator=(float rhs)
{
    // Each float converts to double exactly, so both types follow the same rule.
    return operator=(static_cast<double>(rhs));
}

CPropertyBitValue& CPropertyBitValue::operator=(int rhs)
{
    setBit(rhs != 0);
    return *this;
}

CPropertyBitValue& CPropertyBitValue::operator=(const std::string& rhs)
{
    setBit(textToInt(rhs) != 0);
    return *this;
}

void CPropertyBitValue::resetToDefault()
{
    setBit(default_);
}

void CPropertyBitValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

void CPropertyBitValue::setDefault(std::string value)
{
    // Changes the default alone; the current bit and its text follow when resetToDefault() is
    // called.
    default_ = textToInt(value) != 0;
}

void CPropertyBitValue::setDefault(double value)
{
    default_ = numberSetsBit(value);
}

void CPropertyBitValue::setDefault(float value)
{
    setDefault(static_cast<double>(value));
}

std::unique_ptr<IPropertyValue> CPropertyBitValue::clone() const
{
    return std::make_unique<CPropertyBitValue>(*this);
}

TypedValueReading CPropertyBitValue::readTypedText(IParameter&, const CProperty&, const std::string& text) const
{
    return readTypedBit(text);
}

ValueEditor CPropertyBitValue::editorFor(IParameter&) const
{
    return ValueEditor::Bit;
}

} // namespace gui
