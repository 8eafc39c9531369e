/*
 * Holds a raw 32-bit unsigned number and shows it as raw * scale + offset, with the scale, offset
 * and limits kept in range_. Assignments bring their argument to 32 bits as a shown number, and
 * assignChecked() then unscales it and compares it with the limits. Conversions out go through the
 * shown number. A scale of 0 is allowed: it shows a message as text and makes unscaling give 0.
 */
#include "property_dword_value.h"

#include <stdexcept>

#include "application_locale.h"
#include "number_text.h"
#include "record_io.h"
#include "scaled_integer_steps.h"
#include "scaled_number.h"
#include "scaled_value_errors.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_value_check.h"

namespace gui {

namespace {
constexpr const char* kClass = "CPropertyDWordValue";
// Written in place of an absent link.
constexpr const char* kNoLink = "null";
} // namespace

CPropertyDWordValue::CPropertyDWordValue() : CPropertyDWordValue(0) {}

// Without links the limits span the whole 32-bit range, so the check in assignChecked() cannot
// fail.
CPropertyDWordValue::CPropertyDWordValue(DWORD value)
    : value_(value), default_(value), locale_(applicationLocale()), range_(0, 0xFFFFFFFFU)
{
}

CPropertyDWordValue::CPropertyDWordValue(DWORD value, CValueLinks::Link minimum, CValueLinks::Link maximum,
                                         CValueLinks::Link scale, CValueLinks::Link offset)
    : value_(value), default_(value), locale_(applicationLocale()),
      range_(CScaledRange<DWORD>::readingLimitsFrom(
          CValueLinks{std::move(minimum), std::move(maximum), std::move(scale), std::move(offset)}, kClass))
{
}

std::unique_ptr<IPropertyValue> CPropertyDWordValue::clone() const
{
    return std::make_unique<CPropertyDWordValue>(*this);
}

// An offset of 0xFFFFFFFF therefore acts as -1: raw 5 with scale 2 shows 9. unscaleValue(9) wraps
// the same way, to 10, and gives 5 again.
DWORD CPropertyDWordValue::scaleValue(DWORD raw) const
{
    // Unsigned arithmetic wraps modulo 2^32.
    return raw * range_.scale() + range_.offset();
}

DWORD CPropertyDWordValue::unscaleValue(DWORD shownValue) const
{
    const DWORD s = range_.scale();
    // An integer division by zero is undefined, so this case has to leave before the division.
    if (s == 0)
        return 0;
    // The division drops the remainder: with scale 10 and offset 0, assigning 25 stores 2, which
    // then shows 20.
    return (shownValue - range_.offset()) / s;
}

void CPropertyDWordValue::assignChecked(DWORD a, const char* rangeError)
{
    value_ = unscaleValue(a);
    // Both limits are compared with the shown number a, as the caller gave it, not with the raw
    // number.
    if (a > range_.storedMaximum() || a < range_.storedMinimum())
        throw std::range_error(rangeError);
}

CPropertyDWordValue::operator std::string() const
{
    // With a zero scale every raw number shows the offset, which is no
    // value of the meter's: the text says so instead.
    if (range_.scale() == 0)
        return loadResourceString(str::kZeroScaleCell);
    return formatUnsigned(shown());
}

CPropertyDWordValue::operator int() const
{
    // Shown numbers above 2147483647 come out negative: 4294967295 gives -1.
    return static_cast<std::int32_t>(shown());
}

CPropertyDWordValue::operator float() const
{
    // A float holds whole numbers exactly up to 16777216; larger ones may be rounded.
    return static_cast<float>(shown());
}

CPropertyDWordValue::operator double() const
{
    return shown();
}

CPropertyDWordValue::operator DWORD() const
{
    return shown();
}

CPropertyDWordValue::operator CTime() const
{
    return CTime(shown());
}

CPropertyDWordValue::operator std::int64_t() const
{
    // This is the number itself, unlike in CPropertyDoubleValue, where the 64-bit integer carries
    // a bit pattern.
    return shown();
}

CPropertyDWordValue& CPropertyDWordValue::operator=(std::int64_t rhs)
{
    // The upper 32 bits are dropped before the limits are checked, so 4294967301 is judged and
    // stored as 5.
    assignChecked(scaled::low32Unsigned(rhs), scaled::kRangeErrorInt64);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(CTime rhs)
{
    assignChecked(scaled::low32Unsigned(rhs.getTime()), scaled::kRangeErrorTime);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(DWORD rhs)
{
    assignChecked(rhs, scaled::kRangeErrorDWord);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(double rhs)
{
    // The fraction goes first and the upper bits after it: 2.9 becomes 2, and -1.0 becomes
    // 4294967295.
    assignChecked(scaled::low32Unsigned(scaled::truncateToInt64(rhs)), scaled::kRangeErrorDouble);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(float rhs)
{
    assignChecked(scaled::low32Unsigned(scaled::truncateToInt64(rhs)), scaled::kRangeErrorFloat);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(int rhs)
{
    // A negative int wraps, so -1 is checked as 4294967295.
    assignChecked(static_cast<DWORD>(rhs), scaled::kRangeErrorInt);
    return *this;
}

CPropertyDWordValue& CPropertyDWordValue::operator=(const std::string& rhs)
{
    // The text is a shown number, like every other argument, and so are the limits.
    assignChecked(scaled::parseUnsignedModulo(rhs), scaled::kRangeErrorString);
    return *this;
}

void CPropertyDWordValue::setLocale(std::locale loc)
{
    if (loc != locale_)
        locale_ = loc;
}

void CPropertyDWordValue::setDefault(std::string value)
{
    // The default is stored as given, with neither unscaling nor a limit check, and the current
    // value stays as it is.
    default_ = scaled::parseUnsignedModulo(value);
}

void CPropertyDWordValue::setDefault(double value)
{
    default_ = scaled::low32Unsigned(scaled::truncateToInt64(value));
}

void CPropertyDWordValue::setDefault(float value)
{
    default_ = scaled::low32Unsigned(scaled::truncateToInt64(value));
}

void CPropertyDWordValue::store(std::ostream& os, std::locale loc)
{
    // load() expects the fields after the class name in exactly this order, with the maximum
    // before the minimum.
    writeField(os, kClassName);
    writeUIntField(os, value_);
    writeUIntField(os, default_);
    writeUIntField(os, range_.storedMaximum());
    writeUIntField(os, range_.storedMinimum());
    range_.links().store(os, loc, kNoLink);
}

void CPropertyDWordValue::load(std::istream& is, std::locale loc)
{
    const DWORD value = readUIntField(is, kClass);
    const DWORD defaultValue = readUIntField(is, kClass);
    const DWORD maximum = readUIntField(is, kClass);
    const DWORD minimum = readUIntField(is, kClass);
    CValueLinks links;
    links.load(is, loc);

    // From here on the members change; the fields and links above have been read by then, so a
    // read that throws leaves the old state.
    setLocale(loc);
    value_ = value;
    default_ = defaultValue;
    // replace() takes the minimum first, the reverse of the record's order.
    range_.replace(minimum, maximum, std::move(links));
}

TypedValueReading CPropertyDWordValue::readTypedText(IParameter&, const CProperty& setup, const std::string& text) const
{
    return readTypedNumberOf(setup, *this, text);
}

ValueEditor CPropertyDWordValue::editorFor(IParameter&) const
{
    return ValueEditor::UnsignedNumber;
}

std::string CPropertyDWordValue::exactText() const
{
    // With a zero scale this gives the same message as the string conversion, since digits would
    // show just the offset.
    return hasZeroScale(*this) ? static_cast<std::string>(*this) : formatUnsigned(static_cast<DWORD>(*this));
}

} // namespace gui
