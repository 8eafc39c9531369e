/*
 * Holds a raw double and presents it to callers as scale * raw + offset, taking the scale and the
 * offset from range_. Most conversions out start from the shown number, and assignments take a
 * shown number, which assignChecked() turns back into a raw one and compares with the stored
 * limits. The DWORD and 64-bit conversions differ: without a limit link they use the raw number
 * divided by scaleConstant_. Records carry the raw value and the default, followed by the scaling
 * data, the limits and the links.
 */
#include "property_double_value.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "application_locale.h"
#include "number_text.h"
#include "record_io.h"
#include "scaled_number.h"
#include "scaled_value_errors.h"
#include "typed_value_check.h"

namespace gui {

namespace {
constexpr const char* kClass = "CPropertyDoubleValue";
// Written in place of an absent link.
constexpr const char* kNoLink = "null";
// The lower limit is written as -kHighest because numeric_limits<double>::min() is the smallest
// positive normal number, not the lowest one.
constexpr double kHighest = std::numeric_limits<double>::max();
} // namespace

CPropertyDoubleValue::CPropertyDoubleValue() : CPropertyDoubleValue(0.0, applicationLocale(), 3, 1.0) {}

CPropertyDoubleValue::CPropertyDoubleValue(double value, std::locale loc, int precision, double scaleConstant)
    : value_(value), default_(value), scaleConstant_(scaleConstant), precision_(precision), locale_(std::move(loc)),
      range_(-kHighest, kHighest)
{
}

// Here the default starts at 0.0 and not at the given value, unlike in the constructor above.
CPropertyDoubleValue::CPropertyDoubleValue(double value, CValueLinks::Link minimum, CValueLinks::Link maximum,
                                           CValueLinks::Link scale, CValueLinks::Link offset, int precision,
                                           std::locale loc)
    : value_(value), default_(0.0), precision_(precision), locale_(std::move(loc)),
      range_(-kHighest, kHighest,
             CValueLinks{std::move(minimum), std::move(maximum), std::move(scale), std::move(offset)})
{
}

std::unique_ptr<IPropertyValue> CPropertyDoubleValue::clone() const
{
    return std::make_unique<CPropertyDoubleValue>(*this);
}

// With scale 0.5 and offset 10, raw 40 shows 30, and unscaleValue(30) leads back to 40.
double CPropertyDoubleValue::scaleValue(double raw) const
{
    return range_.scale() * raw + range_.offset();
}

double CPropertyDoubleValue::unscaleValue(double shownValue) const
{
    return scaled::unscaleFloat64(shownValue, range_.scale(), range_.offset());
}

// With raw 5 and scaleConstant_ 2 the result is 2.5 when there is no limit link; with one, the
// shown number is used.
double CPropertyDoubleValue::patternSource() const
{
    return range_.links().hasLimitLink() ? shown() : value_ / scaleConstant_;
}

// Takes the shown number. The limits are compared with it and not with the raw number, so they too
// are in shown units.
void CPropertyDoubleValue::assignChecked(double a, const char* rangeError)
{
    // A zero scale throws here, before anything is stored.
    value_ = unscaleValue(a);
    if (scaled::outsideLimits(a, range_.storedMinimum(), range_.storedMaximum()))
        throw std::range_error(rangeError);
}

CPropertyDoubleValue::operator std::string() const
{
    return formatFixed(shown());
}

CPropertyDoubleValue::operator int() const
{
    // The fraction is cut off, not rounded: 2.9 gives 2.
    return scaled::truncateToInt32(shown());
}

CPropertyDoubleValue::operator float() const
{
    return static_cast<float>(shown());
}

CPropertyDoubleValue::operator double() const
{
    return shown();
}

CPropertyDoubleValue::operator DWORD() const
{
    if (range_.links().hasLimitLink())
        return scaled::low32Unsigned(scaled::truncateToInt64(shown()));
    // Rounds where the branch above truncates: raw 5 with scaleConstant_ 2 is 2.5 and gives 3.
    return scaled::low32Unsigned(scaled::roundHalfAwayFromZero(value_ / scaleConstant_));
}

CPropertyDoubleValue::operator CTime() const
{
    return CTime(scaled::truncateToInt64(shown()));
}

CPropertyDoubleValue::operator std::int64_t() const
{
    // The integer carries the bits of the double and not its numeric value: 1.0 comes out as
    // 0x3FF0000000000000.
    return scaled::doubleBits(patternSource());
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(std::int64_t rhs)
{
    // The counterpart of the conversion above: the argument is a bit pattern, so an int64 of 1
    // means the smallest positive double and not 1.0. Plain numbers belong in the int or double
    // overload.
    assignChecked(scaled::doubleFromBits(rhs), scaled::kRangeErrorInt64);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(CTime rhs)
{
    assignChecked(static_cast<double>(rhs.getTime()), scaled::kRangeErrorTime);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(DWORD rhs)
{
    assignChecked(rhs, scaled::kRangeErrorDWord);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(double rhs)
{
    assignChecked(rhs, scaled::kRangeErrorDouble);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(float rhs)
{
    assignChecked(rhs, scaled::kRangeErrorFloat);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(int rhs)
{
    assignChecked(rhs, scaled::kRangeErrorInt);
    return *this;
}

CPropertyDoubleValue& CPropertyDoubleValue::operator=(const std::string& rhs)
{
    // The text is read by the rules of locale_, so the same characters may give another number
    // after setLocale().
    assignChecked(scaled::doubleFromText(rhs, locale_), scaled::kRangeErrorString);
    return *this;
}

void CPropertyDoubleValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

void CPropertyDoubleValue::setDefault(std::string value)
{
    default_ = textToDouble(value);
}

void CPropertyDoubleValue::setDefault(DWORD value)
{
    // The 32 bits are taken as a signed number, so 0xFFFFFFFF gives a default of -1.
    default_ = static_cast<std::int32_t>(value);
}

void CPropertyDoubleValue::store(std::ostream& os, std::locale loc)
{
    // Saving may change this object: the numbers that storableDouble() returns replace the
    // members, so the record and the object agree.
    value_ = scaled::storableDouble(value_, range_.storedMinimum(), range_.storedMaximum());
    default_ = scaled::storableDouble(default_, range_.storedMinimum(), range_.storedMaximum());
    writeField(os, kClassName);
    writeField(os, scaled::formatRecordDouble(value_));
    writeField(os, scaled::formatRecordDouble(default_));
    writeField(os, scaled::formatRecordDouble(scaleConstant_));
    writeIntField(os, precision_);
    writeField(os, scaled::formatRecordDouble(range_.storedMaximum()));
    writeField(os, scaled::formatRecordDouble(range_.storedMinimum()));
    writeIntField(os, flag_ ? 1 : 0);
    range_.links().store(os, loc, kNoLink);
}

void CPropertyDoubleValue::load(std::istream& is, std::locale loc)
{
    // The order must match store(), without the class name it writes first. Locals hold the fields
    // until the links have loaded too, so a read that throws changes nothing here.
    const double value = readDoubleField(is, kClass);
    const double defaultValue = readDoubleField(is, kClass);
    const double scaleConstant = readDoubleField(is, kClass);
    const int precision = readIntField(is, kClass);
    const double maximum = readDoubleField(is, kClass);
    const double minimum = readDoubleField(is, kClass);
    const bool flag = readIntField(is, kClass) != 0;
    CValueLinks links;
    links.load(is, loc);

    value_ = value;
    default_ = defaultValue;
    scaleConstant_ = scaleConstant;
    precision_ = precision;
    flag_ = flag;
    // The record has the maximum before the minimum, but replace() takes the minimum first. Both
    // are doubles, so the compiler would not notice a swap.
    range_.replace(minimum, maximum, std::move(links));
}

TypedValueReading CPropertyDoubleValue::readTypedText(IParameter&, const CProperty& setup,
                                                      const std::string& text) const
{
    return readTypedNumberOf(setup, *this, text);
}

ValueEditor CPropertyDoubleValue::editorFor(IParameter&) const
{
    return ValueEditor::DoubleNumber;
}

std::string CPropertyDoubleValue::exactText() const
{
    return shortestNumberText(static_cast<double>(*this));
}

} // namespace gui
