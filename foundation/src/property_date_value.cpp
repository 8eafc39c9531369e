/*
 * Converts a point in time to and from text of the form 2024-03-05T10:20:30, in local time, and to
 * and from numbers that count seconds since 1970. parseDateTime() and formatDateTime() do the text
 * work for the constructors and the text assignment. The value itself, its text and its default
 * are handled by the base CCalendarValue, which the assignments reach through setValue().
 * Arguments are converted before that call, so one that throws leaves the old value in place.
 */
#include "property_date_value.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "application_locale.h"
#include "local_calendar.h"
#include "number_text.h"
#include "record_io.h"
#include "typed_value_check.h"

namespace gui {
namespace {

// Four digits for the year and two each for month, day, hour, minute and second.
constexpr std::size_t kDigitsOfDateTime = 14;

[[noreturn]] void outOfRange(const char* operation)
{
    throw std::range_error(std::string("CPropertyDateValue::") + operation + " -- Value outside of range");
}

} // namespace

CPropertyDateValue::CPropertyDateValue() : CCalendarValue(kClassName, currentTime(), {}, false, applicationLocale())
{
    resetToDefault();
}

// Keeps the text as it was given instead of formatting the parsed time again. A text that cannot
// be parsed throws before the object exists.
CPropertyDateValue::CPropertyDateValue(const std::string& text, std::locale loc)
    : CCalendarValue(kClassName, parseDateTime(text), text, true, std::move(loc))
{
}

CPropertyDateValue::CPropertyDateValue(CTime time, std::locale loc)
    : CCalendarValue(kClassName, time, formatDateTime(time), true, std::move(loc))
{
}

CTime CPropertyDateValue::parseDateTime(const std::string& text)
{
    std::string digits;
    // Separators are dropped wherever they stand, so 20240305102030 reads the same as
    // 2024-03-05T10:20:30. Other characters stay and count towards the length.
    for (const char c : text)
        if (c != '-' && c != ':' && c != 'T')
            digits += c;
    if (digits.size() != kDigitsOfDateTime)
        throw std::range_error("no value");

    // The fixed positions below rely on the length test above: in 20240305102030 the month is at 4
    // and the seconds are at 12.
    const std::string_view view(digits);
    const int year = textToInt(view.substr(0, 4));
    const int month = textToInt(view.substr(4, 2));
    const int day = textToInt(view.substr(6, 2));
    const int hour = textToInt(view.substr(8, 2));
    const int minute = textToInt(view.substr(10, 2));
    const int second = textToInt(view.substr(12, 2));

    const bool inRange = year >= 0 && year <= 2999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
                         hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    // The text 2000-00-00T00:00:00 fails the range test because of its month and day, yet it is
    // accepted and read as midnight on 1 January 2000. Other texts outside the ranges throw.
    std::optional<CTime> time;
    if (inRange)
        time = fromLocalCalendar(year, month, day, hour, minute, second);
    else if (year == 2000 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0)
        time = fromLocalCalendar(2000, 1, 1, 0, 0, 0);
    else
        throw std::range_error("Value outside of range");
    // Every date of the years 0 to 2999 fits the 64-bit count; -1 stands for
    // a conversion the platform refused.
    return time.value_or(CTime(-1));
}

std::string CPropertyDateValue::formatDateTime(CTime time)
{
    // A time without local calendar fields gives an empty text, not an error.
    const auto fields = toLocalCalendar(time);
    if (!fields)
        return {};
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0. The year is widened before 1900 is added, so the
    // sum cannot overflow an int.
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(fields->tm_year) + 1900,
                  fields->tm_mon + 1, fields->tm_mday, fields->tm_hour, fields->tm_min, fields->tm_sec);
    return text;
}

CPropertyDateValue::operator int() const
{
    const std::int64_t count = value().getTime();
    if (count < std::numeric_limits<int>::min() || count > std::numeric_limits<int>::max())
        outOfRange("operator int()");
    return static_cast<int>(count);
}

CPropertyDateValue::operator DWORD() const
{
    // Counts before 1970 keep the 32-bit pattern they always had.
    const std::int64_t count = value().getTime();
    // Accepts -2147483648 to 4294967295. A count of -1 comes out as 4294967295, the same result as
    // a count of 4294967295, so the sign cannot be recovered from it.
    if (count < std::numeric_limits<std::int32_t>::min() || count > std::int64_t{std::numeric_limits<DWORD>::max()})
        outOfRange("operator DWORD()");
    return static_cast<DWORD>(count);
}

CPropertyDateValue::operator float() const
{
    // A float has 24 significant bits, so counts around 1.7 billion are rounded to multiples of
    // 128 seconds.
    return static_cast<float>(value().getTime());
}

CPropertyDateValue::operator double() const
{
    return static_cast<double>(value().getTime());
}

CPropertyDateValue& CPropertyDateValue::operator=(std::int64_t rhs)
{
    setValue(CTime(rhs));
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(CTime rhs)
{
    setValue(rhs);
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(DWORD rhs)
{
    setValue(CTime(rhs));
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(double rhs)
{
    // No result means that the number cannot be used as a time.
    const auto time = timeFromSeconds(rhs);
    if (!time)
        outOfRange("operator = (double rhs)");
    setValue(*time);
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(float rhs)
{
    const auto time = timeFromSeconds(static_cast<double>(rhs));
    if (!time)
        outOfRange("operator = (float rhs)");
    setValue(*time);
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(int rhs)
{
    setValue(CTime(rhs));
    return *this;
}

CPropertyDateValue& CPropertyDateValue::operator=(const std::string& rhs)
{
    setValue(parseDateTime(rhs));
    return *this;
}

std::unique_ptr<IPropertyValue> CPropertyDateValue::clone() const
{
    return std::make_unique<CPropertyDateValue>(*this);
}

TypedValueReading CPropertyDateValue::readTypedText(IParameter&, const CProperty&, const std::string& text) const
{
    return readTypedDate(text);
}

ValueEditor CPropertyDateValue::editorFor(IParameter&) const
{
    return ValueEditor::Date;
}

} // namespace gui
