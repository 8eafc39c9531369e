/*
 * Holds a raw double and presents it as scale * raw + offset. Assignments that are supported go
 * through assignChecked, which turns the shown number back into a raw one and tests it against the
 * limits; the conversions read the shown number. Scale, offset and limits belong to range_, which
 * can take them from links to other values. The 64-bit conversions carry the bit pattern of the
 * double and not a whole number, and times are refused in both directions.
 */
#include "property_total_type_value.h"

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
constexpr const char* kClass = "CPropertyTotalTypeValue";
// Written in place of an absent link.
constexpr const char* kNoLink = "null";
constexpr double kHighest = std::numeric_limits<double>::max();
} // namespace

// The limits are the lowest and highest finite double, so a finite number is never out of range by
// default.
CPropertyTotalTypeValue::CPropertyTotalTypeValue() : CPropertyTotalTypeValue(0.0, -kHighest, kHighest) {}

CPropertyTotalTypeValue::CPropertyTotalTypeValue(double value, double minimum, double maximum)
    : value_(value), default_(value), locale_(applicationLocale()), range_(minimum, maximum)
{
}

// The links are moved into the range, which reads its limits through them; kClass is passed along
// as the owner's name. The value given here is raw, so neither scale nor limits are applied to it.
CPropertyTotalTypeValue::CPropertyTotalTypeValue(double value, CValueLinks::Link minimum, CValueLinks::Link maximum,
                                                 CValueLinks::Link scale, CValueLinks::Link offset)
    : value_(value), default_(value), locale_(applicationLocale()),
      range_(CScaledRange<double>::readingLimitsFrom(
          CValueLinks{std::move(minimum), std::move(maximum), std::move(scale), std::move(offset)}, kClass))
{
}

std::unique_ptr<IPropertyValue> CPropertyTotalTypeValue::clone() const
{
    return std::make_unique<CPropertyTotalTypeValue>(*this);
}

// With scale 0.5 and offset 10, a raw 100 is shown as 60, and unscaleValue turns 60 back into 100.
double CPropertyTotalTypeValue::scaleValue(double raw) const
{
    return range_.scale() * raw + range_.offset();
}

double CPropertyTotalTypeValue::unscaleValue(double shownValue) const
{
    return scaled::unscaleFloat64(shownValue, range_.scale(), range_.offset());
}

void CPropertyTotalTypeValue::assignChecked(double a, const char* rangeError)
{
    // A zero scale throws here, before anything is stored.
    value_ = unscaleValue(a);
    // The limits apply to the shown number, so a is compared and not value_. The value is already
    // stored when this throws, so a caller that catches the range_error finds the new number in
    // place.
    if (scaled::outsideLimits(a, range_.storedMinimum(), range_.storedMaximum()))
        throw std::range_error(rangeError);
}

CPropertyTotalTypeValue::operator std::string() const
{
    return formatFixed(shown());
}

CPropertyTotalTypeValue::operator int() const
{
    // The fraction is cut off first and then the low 32 bits are kept as signed: 3000000000.5
    // becomes 3000000000 and then -1294967296. The DWORD conversion gives 3000000000 for the same
    // total.
    return scaled::low32(scaled::truncateToInt64(shown()));
}

CPropertyTotalTypeValue::operator float() const
{
    return static_cast<float>(shown());
}

CPropertyTotalTypeValue::operator double() const
{
    return shown();
}

CPropertyTotalTypeValue::operator DWORD() const
{
    return scaled::low32Unsigned(scaled::truncateToInt64(shown()));
}

CPropertyTotalTypeValue::operator CTime() const
{
    throw std::range_error("Cannot convert to CPropertyTotalTypeValue::operator CTime() const");
}

CPropertyTotalTypeValue::operator std::int64_t() const
{
    // The shown total, as the __int64 assignment takes it back: a total read and
    // written again reaches the meter unchanged.
    return scaled::doubleBits(shown());
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(std::int64_t rhs)
{
    // The integer is taken as the bits of a double: 4607182418800017408, which is
    // 0x3FF0000000000000, assigns 1.0. To assign a whole number, use the int or double overload.
    assignChecked(scaled::doubleFromBits(rhs), scaled::kRangeErrorInt64);
    return *this;
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(CTime /*rhs*/)
{
    throw std::logic_error("CPropertyTotalTypeValue::operator = (CTime rhs) -- Not supported");
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(DWORD rhs)
{
    assignChecked(rhs, scaled::kRangeErrorDWord);
    return *this;
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(double rhs)
{
    assignChecked(rhs, scaled::kRangeErrorDouble);
    return *this;
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(float rhs)
{
    // Widening to double is exact but shows the float's own rounding: 0.1f is checked and stored
    // as about 0.100000001.
    assignChecked(rhs, scaled::kRangeErrorFloat);
    return *this;
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(int rhs)
{
    assignChecked(rhs, scaled::kRangeErrorInt);
    return *this;
}

CPropertyTotalTypeValue& CPropertyTotalTypeValue::operator=(const std::string& rhs)
{
    // The text is read by the rules of the value's own locale, whereas setDefault(std::string)
    // takes no locale into account.
    assignChecked(scaled::doubleFromText(rhs, locale_), scaled::kRangeErrorString);
    return *this;
}

void CPropertyTotalTypeValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

void CPropertyTotalTypeValue::setDefault(std::string value)
{
    default_ = textToDouble(value);
}

void CPropertyTotalTypeValue::setDefault(DWORD value)
{
    // The bits are read as signed, so 4294967295 sets a default of -1. The DWORD assignment keeps
    // such a number positive.
    default_ = static_cast<std::int32_t>(value);
}

void CPropertyTotalTypeValue::store(std::ostream& os, std::locale loc)
{
    // Storing may change the value and its default, since both are replaced by what storableDouble
    // returns for them and the limits. The object then agrees with its record.
    value_ = scaled::storableDouble(value_, range_.storedMinimum(), range_.storedMaximum());
    default_ = scaled::storableDouble(default_, range_.storedMinimum(), range_.storedMaximum());
    writeField(os, kClassName);
    writeField(os, scaled::formatRecordDouble(value_));
    writeField(os, scaled::formatRecordDouble(default_));
    // The maximum comes before the minimum, and load reads them in that order. Swapping one side
    // alone would exchange the limits of existing records.
    writeField(os, scaled::formatRecordDouble(range_.storedMaximum()));
    writeField(os, scaled::formatRecordDouble(range_.storedMinimum()));
    range_.links().store(os, loc, kNoLink);
}

void CPropertyTotalTypeValue::load(std::istream& is, std::locale loc)
{
    const double value = readDoubleField(is, kClass);
    const double defaultValue = readDoubleField(is, kClass);
    const double maximum = readDoubleField(is, kClass);
    const double minimum = readDoubleField(is, kClass);
    CValueLinks links;
    links.load(is, loc);

    // Members change only after every field and link has been read, so a record that fails on the
    // way leaves the old value, default and range in place.
    value_ = value;
    default_ = defaultValue;
    range_.replace(minimum, maximum, std::move(links));
}

TypedValueReading CPropertyTotalTypeValue::readTypedText(IParameter&, const CProperty& setup,
                                                         const std::string& text) const
{
    return readTypedNumberOf(setup, *this, text);
}

ValueEditor CPropertyTotalTypeValue::editorFor(IParameter&) const
{
    return ValueEditor::TotalNumber;
}

std::string CPropertyTotalTypeValue::exactText() const
{
    // The cast uses the double conversion, so this is the shown number and not the raw one.
    return shortestNumberText(static_cast<double>(*this));
}

} // namespace gui
