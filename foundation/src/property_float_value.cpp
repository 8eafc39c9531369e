/*
 * Keeps a raw float and presents it as a shown number, scale * raw + offset, with scale and offset
 * taken from range_. Assignments take a shown number, and assignChecked turns it back into the raw
 * one, stores it and then tests the shown number against the stored limits. The DWORD and 64-bit
 * conversions and assignments carry the bit pattern of a float, whereas the other numeric ones
 * carry its numeric value. Records are written by store and read by load in the same field order.
 */
#include "property_float_value.h"

#include <limits>
#include <stdexcept>

#include "application_locale.h"
#include "float_classify.h"
#include "number_text.h"
#include "record_io.h"
#include "scaled_number.h"
#include "scaled_value_errors.h"
#include "typed_value_check.h"

namespace gui {

namespace {
constexpr const char* kClass = "CPropertyFloatValue";
// Written in place of an absent link.
constexpr const char* kNoLink = "null";
// The lowest finite float is the negative of this; numeric_limits<float>::min() would be the
// smallest positive normal number instead.
constexpr float kHighest = std::numeric_limits<float>::max();
} // namespace

CPropertyFloatValue::CPropertyFloatValue() : CPropertyFloatValue(0.0F, applicationLocale(), 3, 1.0F) {}

CPropertyFloatValue::CPropertyFloatValue(float value, std::locale loc, int precision, float scaleConstant)
    : value_(value), default_(value), scaleConstant_(scaleConstant), precision_(precision), locale_(std::move(loc)),
      range_(-kHighest, kHighest)
{
}

// All four links have the same type, so the compiler would not notice two of them swapped;
// CValueLinks takes them as minimum, maximum, scale, offset.
CPropertyFloatValue::CPropertyFloatValue(float value, CValueLinks::Link minimum, CValueLinks::Link maximum,
                                         CValueLinks::Link scale, CValueLinks::Link offset, int precision,
                                         std::locale loc)
    : value_(value), default_(value), precision_(precision), locale_(std::move(loc)),
      range_(-kHighest, kHighest,
             CValueLinks{std::move(minimum), std::move(maximum), std::move(scale), std::move(offset)})
{
}

std::unique_ptr<IPropertyValue> CPropertyFloatValue::clone() const
{
    return std::make_unique<CPropertyFloatValue>(*this);
}

// With scale 2 and offset 10, raw 5 is shown as 20, and unscaleValue turns 20 back into 5.
float CPropertyFloatValue::scaleValue(float raw) const
{
    return range_.scale() * raw + range_.offset();
}

float CPropertyFloatValue::unscaleValue(float shownValue) const
{
    // A zero scale has no inverse; the raw value becomes 0 instead of the infinity or NaN a
    // division would give.
    const float s = range_.scale();
    if (s == 0.0F)
        return 0.0F;
    return (shownValue - range_.offset()) / s;
}

// Chooses the float whose bits the DWORD and 64-bit conversions give. With a limit link it is the
// shown number; otherwise it is the raw value divided by scaleConstant_, so raw 50 with a constant
// of 10 gives the pattern of 5.0.
float CPropertyFloatValue::patternSource() const
{
    return range_.links().hasLimitLink() ? shown() : value_ / scaleConstant_;
}

// Stores before it checks, so after a range error the object already holds the new number. With
// limits 0 to 100, scale 1 and offset 0, assigning 150 leaves value_ at 150 and throws.
void CPropertyFloatValue::assignChecked(float a, const char* rangeError)
{
    value_ = unscaleValue(a);
    if (scaled::outsideLimits(a, range_.storedMinimum(), range_.storedMaximum()))
        throw std::range_error(rangeError);
}

CPropertyFloatValue::operator std::string() const
{
    return scaled::formatSevenDigits(shown());
}

CPropertyFloatValue::operator int() const
{
    return scaled::truncateToInt32(shown());
}

CPropertyFloatValue::operator float() const
{
    return shown();
}

CPropertyFloatValue::operator double() const
{
    return shown();
}

// Gives the bits of the float, not its rounded number: a source of 1.0 yields 0x3F800000.
CPropertyFloatValue::operator DWORD() const
{
    return scaled::floatBits(patternSource());
}

CPropertyFloatValue::operator CTime() const
{
    return CTime(scaled::truncateToInt64(shown()));
}

CPropertyFloatValue::operator std::int64_t() const
{
    return std::int64_t{scaled::floatBits(patternSource())};
}

// The low 32 bits are a float pattern: 0x3F800000 assigns 1.0, while the integer 1 assigns a tiny
// denormal number. Use the int overload to assign a number as such.
CPropertyFloatValue& CPropertyFloatValue::operator=(std::int64_t rhs)
{
    assignChecked(scaled::floatFromBits(scaled::low32Unsigned(rhs)), scaled::kRangeErrorInt64);
    return *this;
}

// Refused before anything changes, although the value can be converted to a CTime.
CPropertyFloatValue& CPropertyFloatValue::operator=(CTime /*rhs*/)
{
    throw std::runtime_error("CPropertyFloatValue::operator = (CTime rhs) - not supported");
}

CPropertyFloatValue& CPropertyFloatValue::operator=(DWORD rhs)
{
    assignChecked(scaled::floatFromBits(rhs), scaled::kRangeErrorDWord);
    return *this;
}

CPropertyFloatValue& CPropertyFloatValue::operator=(double rhs)
{
    assignChecked(static_cast<float>(rhs), scaled::kRangeErrorDouble);
    return *this;
}

CPropertyFloatValue& CPropertyFloatValue::operator=(float rhs)
{
    assignChecked(rhs, scaled::kRangeErrorFloat);
    return *this;
}

CPropertyFloatValue& CPropertyFloatValue::operator=(int rhs)
{
    assignChecked(static_cast<float>(rhs), scaled::kRangeErrorInt);
    return *this;
}

// locale_ matters here, since it is passed on for reading the number in the text.
CPropertyFloatValue& CPropertyFloatValue::operator=(const std::string& rhs)
{
    assignChecked(scaled::floatFromText(rhs, locale_), scaled::kRangeErrorString);
    return *this;
}

void CPropertyFloatValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

// Defaults are kept as given: unlike an assignment, they are neither unscaled nor checked against
// the limits.
void CPropertyFloatValue::setDefault(int value)
{
    default_ = static_cast<float>(value);
}

void CPropertyFloatValue::setDefault(std::string value)
{
    default_ = static_cast<float>(textToDouble(value));
}

void CPropertyFloatValue::setDefault(double value)
{
    default_ = static_cast<float>(value);
}

// Here the DWORD is a signed number, not a float pattern: 0xFFFFFFFF sets the default to -1.0.
void CPropertyFloatValue::setDefault(DWORD value)
{
    default_ = static_cast<float>(static_cast<std::int32_t>(value));
}

// Makes a float fit for the record: infinities become the stored limit on their side, NaN and
// denormal numbers such as 1e-40 become 0, and other numbers pass unchanged.
float CPropertyFloatValue::storable(float x) const
{
    switch (classifyFloat(x)) {
    case FLOAT_NEG_INF:
        return range_.storedMinimum();
    case FLOAT_POS_INF:
        return range_.storedMaximum();
    case FLOAT_NAN:
    case FLOAT_DENORMALIZED:
        return 0.0F;
    case FLOAT_OK:
        break;
    }
    return x;
}

void CPropertyFloatValue::store(std::ostream& os, std::locale loc)
{
    // This changes the object as well as the record, so that both hold the same number after
    // storing.
    value_ = storable(value_);
    default_ = storable(default_);
    writeField(os, kClassName);
    writeField(os, scaled::formatRecordFloat(value_));
    writeField(os, scaled::formatRecordFloat(default_));
    writeField(os, scaled::formatRecordFloat(scaleConstant_));
    writeIntField(os, precision_);
    // The maximum goes before the minimum, and load must read them in that order.
    writeField(os, scaled::formatRecordFloat(range_.storedMaximum()));
    writeField(os, scaled::formatRecordFloat(range_.storedMinimum()));
    writeIntField(os, flag_ ? 1 : 0);
    range_.links().store(os, loc, kNoLink);
}

void CPropertyFloatValue::load(std::istream& is, std::locale loc)
{
    // All fields and links are read into locals first, so a read that throws leaves the object
    // unchanged.
    const float value = scaled::readFloatField(is, kClass);
    const float defaultValue = scaled::readFloatField(is, kClass);
    const float scaleConstant = scaled::readFloatField(is, kClass);
    const int precision = readIntField(is, kClass);
    const float maximum = scaled::readFloatField(is, kClass);
    const float minimum = scaled::readFloatField(is, kClass);
    const bool flag = readIntField(is, kClass) != 0;
    CValueLinks links;
    links.load(is, loc);

    value_ = value;
    default_ = defaultValue;
    scaleConstant_ = scaleConstant;
    precision_ = precision;
    flag_ = flag;
    // replace takes the minimum first, the reverse of the record's order.
    range_.replace(minimum, maximum, std::move(links));
}

TypedValueReading CPropertyFloatValue::readTypedText(IParameter&, const CProperty& setup, const std::string& text) const
{
    return readTypedNumberOf(setup, *this, text);
}

ValueEditor CPropertyFloatValue::editorFor(IParameter&) const
{
    return ValueEditor::SingleNumber;
}

// Works on the shown number, like the string conversion, but without its limit of seven digits.
std::string CPropertyFloatValue::exactText() const
{
    return shortestNumberText(static_cast<float>(*this));
}

} // namespace gui
