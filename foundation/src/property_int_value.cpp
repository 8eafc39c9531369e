/*
 * Keeps a raw 32-bit integer and presents it as raw * scale + offset, with scale and offset taken
 * from range_. Assignments bring their argument to a 32-bit shown number; assignChecked stores the
 * raw number belonging to it and then throws if the compared number lies outside the stored
 * limits. Arithmetic is done in 64 bits and cut to the low 32, so it wraps instead of overflowing.
 * A zero scale is legal: numbers then show the offset, texts show a message, and assignments store
 * 0. The class also picks the editor from properties of the parameter.
 */
#include "property_int_value.h"

#include <limits>
#include <stdexcept>

#include "application_locale.h"
#include "iparameter.h"
#include "number_text.h"
#include "property.h"
#include "record_io.h"
#include "scaled_integer_steps.h"
#include "scaled_number.h"
#include "scaled_value_errors.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_value_check.h"

namespace gui {

namespace {
constexpr const char* kClass = "CPropertyIntValue";
// Written in place of an absent link.
constexpr const char* kNoLink = "Zero";
constexpr int kLowest = std::numeric_limits<std::int32_t>::min();
constexpr int kHighest = std::numeric_limits<std::int32_t>::max();
} // namespace

CPropertyIntValue::CPropertyIntValue() : CPropertyIntValue(0) {}

// These limits span the whole 32-bit range, so no int is refused; a DWORD above INT_MAX still is.
CPropertyIntValue::CPropertyIntValue(int value) : CPropertyIntValue(value, kLowest, kHighest) {}

CPropertyIntValue::CPropertyIntValue(int value, int minimum, int maximum)
    : value_(value), default_(value), locale_(applicationLocale()), range_(minimum, maximum)
{
}

// The four links share one type, so a swapped pair would compile; their order is minimum, maximum,
// scale, offset.
CPropertyIntValue::CPropertyIntValue(int value, CValueLinks::Link minimum, CValueLinks::Link maximum,
                                     CValueLinks::Link scale, CValueLinks::Link offset)
    : value_(value), default_(value), locale_(applicationLocale()),
      range_(CScaledRange<std::int32_t>::readingLimitsFrom(
          CValueLinks{std::move(minimum), std::move(maximum), std::move(scale), std::move(offset)}, kClass))
{
}

std::unique_ptr<IPropertyValue> CPropertyIntValue::clone() const
{
    return std::make_unique<CPropertyIntValue>(*this);
}

int CPropertyIntValue::scaleValue(int raw) const
{
    // Both links are read as ints (whatever their class) and widened: a
    // product of two 32-bit numbers plus a third cannot overflow 64 bits, and
    // the shown number is its low 32 bits, wrapping as 32-bit arithmetic does.
    const std::int64_t product = std::int64_t{raw} * std::int64_t{range_.scale()};
    // Raw 3 with scale 10 and offset 5 shows 35. Raw 2147483647 with scale 2 and offset 0 makes
    // 4294967294, which shows as -2.
    return scaled::low32(product + std::int64_t{range_.offset()});
}

// The division drops the remainder, so not every shown number survives a round trip: with scale 10
// and offset 5, both 35 and 39 give raw 3, which shows 35. A zero scale gives raw 0.
int CPropertyIntValue::unscaleValue(int shownValue) const
{
    const std::int64_t s = range_.scale();
    if (s == 0)
        return 0;
    // In 64 bits INT_MIN / -1 is an ordinary quotient, whose low 32 bits are kept.
    return scaled::low32((std::int64_t{shownValue} - std::int64_t{range_.offset()}) / s);
}

// Takes the number twice: compared keeps the full width for the limit test, shownValue is what
// gets stored. Storing comes first, so a caller that catches the range error finds the new number
// in place.
void CPropertyIntValue::assignChecked(std::int64_t compared, int shownValue, const char* rangeError)
{
    value_ = unscaleValue(shownValue);
    if (compared > range_.storedMaximum() || compared < range_.storedMinimum())
        throw std::range_error(rangeError);
}

CPropertyIntValue::operator std::string() const
{
    // With a zero scale every raw number shows the offset, which is no
    // value of the meter's: the text says so instead.
    if (range_.scale() == 0)
        return loadResourceString(str::kZeroScaleCell);
    return formatSigned(shown());
}

// Unlike the string conversion, the numeric ones do not single out a zero scale; they return the
// offset.
CPropertyIntValue::operator int() const
{
    return shown();
}

CPropertyIntValue::operator float() const
{
    return static_cast<float>(shown());
}

CPropertyIntValue::operator double() const
{
    return shown();
}

// A negative shown number wraps: -1 is given as 4294967295.
CPropertyIntValue::operator DWORD() const
{
    return static_cast<DWORD>(shown());
}

CPropertyIntValue::operator CTime() const
{
    return CTime(shown());
}

CPropertyIntValue::operator std::int64_t() const
{
    return shown();
}

CPropertyIntValue& CPropertyIntValue::operator=(std::int64_t rhs)
{
    // Cut to 32 bits before the limits are tested, so 4294967297 counts as 1 and is accepted
    // wherever 1 is.
    const int a = scaled::low32(rhs);
    assignChecked(a, a, scaled::kRangeErrorInt64);
    return *this;
}

CPropertyIntValue& CPropertyIntValue::operator=(CTime rhs)
{
    const int a = scaled::low32(rhs.getTime());
    assignChecked(a, a, scaled::kRangeErrorTime);
    return *this;
}

// The argument 4294967295 is compared as that number, stored as the raw number for -1, and then
// reported as out of range.
CPropertyIntValue& CPropertyIntValue::operator=(DWORD rhs)
{
    // Above INT_MAX the number exceeds every maximum, yet it is stored from its pattern.
    assignChecked(std::int64_t{rhs}, static_cast<std::int32_t>(rhs), scaled::kRangeErrorDWord);
    return *this;
}

// The fraction is dropped first and the low 32 bits are kept after that: 2.9 assigns 2, and
// 4294967298.0 assigns 2 as well.
CPropertyIntValue& CPropertyIntValue::operator=(double rhs)
{
    const int a = scaled::low32(scaled::truncateToInt64(rhs));
    assignChecked(a, a, scaled::kRangeErrorDouble);
    return *this;
}

CPropertyIntValue& CPropertyIntValue::operator=(float rhs)
{
    const int a = scaled::low32(scaled::truncateToInt64(rhs));
    assignChecked(a, a, scaled::kRangeErrorFloat);
    return *this;
}

CPropertyIntValue& CPropertyIntValue::operator=(int rhs)
{
    assignChecked(rhs, rhs, scaled::kRangeErrorInt);
    return *this;
}

CPropertyIntValue& CPropertyIntValue::operator=(const std::string& rhs)
{
    // The text is a shown number, like every other argument, and so are the limits.
    const int a = textToInt(rhs);
    assignChecked(a, a, scaled::kRangeErrorString);
    return *this;
}

void CPropertyIntValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

// Defaults are stored as given, without the unscaling and limit test of an assignment.
void CPropertyIntValue::setDefault(std::string value)
{
    default_ = textToInt(value);
}

void CPropertyIntValue::setDefault(double value)
{
    default_ = scaled::low32(scaled::truncateToInt64(value));
}

void CPropertyIntValue::setDefault(float value)
{
    default_ = scaled::low32(scaled::truncateToInt64(value));
}

// The bit pattern is kept, so 0xFFFFFFFF becomes a default of -1.
void CPropertyIntValue::setDefault(DWORD value)
{
    default_ = static_cast<std::int32_t>(value);
}

// Writes the raw number, not the shown one, so it keeps its meaning only together with the links
// stored after it. The maximum precedes the minimum, as load expects.
void CPropertyIntValue::store(std::ostream& os, std::locale loc)
{
    writeField(os, kClassName);
    writeIntField(os, value_);
    writeIntField(os, default_);
    writeIntField(os, range_.storedMaximum());
    writeIntField(os, range_.storedMinimum());
    range_.links().store(os, loc, kNoLink);
}

void CPropertyIntValue::load(std::istream& is, std::locale loc)
{
    // Reading into locals first means that a failing field or link leaves the object untouched.
    const int value = readIntField(is, kClass);
    const int defaultValue = readIntField(is, kClass);
    const int maximum = readIntField(is, kClass);
    const int minimum = readIntField(is, kClass);
    CValueLinks links;
    links.load(is, loc);

    setLocale(loc);
    value_ = value;
    default_ = defaultValue;
    // The minimum comes first here, although the record holds the maximum first.
    range_.replace(minimum, maximum, std::move(links));
}

TypedValueReading CPropertyIntValue::readTypedText(IParameter&, const CProperty& setup, const std::string& text) const
{
    return readTypedNumberOf(setup, *this, text);
}

// With a zero scale it repeats the message of the string conversion; otherwise it gives the shown
// number.
std::string CPropertyIntValue::exactText() const
{
    return hasZeroScale(*this) ? static_cast<std::string>(*this) : formatSigned(static_cast<int>(*this));
}

ValueEditor CPropertyIntValue::editorFor(IParameter& parameter) const
{
    // A parameter without these properties simply has no such format or unit.
    const auto textOf = [&parameter](const char* name) {
        // The exception is part of the normal flow: a property that cannot be read counts as empty
        // text, and the choice goes on to the next test.
        try {
            return parameter.getProperty(name, applicationLocale()).getString();
        } catch (const std::exception&) {
            return std::string();
        }
    };
    // The order decides: a binary format wins even when the unit is minutes, and a parameter
    // matching neither test gets the signed number editor.
    if (textOf("Data Format") == "binary")
        return ValueEditor::BitVector;
    // The unit is compared with a text from the resources, so it has to match the loaded wording
    // exactly.
    if (textOf("Unit") == loadResourceString(str::kMinutesUnitText))
        return ValueEditor::HourMinutes;
    return ValueEditor::SignedNumber;
}

} // namespace gui
