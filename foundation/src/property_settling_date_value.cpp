/*
 * Converts between a day with a month name, such as "29. February", and a time. The constructors
 * and assignments pass their input through parseDateText or formatSettlingDate and leave the
 * storing to the calendar base class. The year has no meaning in the text form: parsing puts the
 * day into the fixed leap year, and formatting leaves out whatever year the time has.
 */
#include "property_settling_date_value.h"

#include <stdexcept>

#include "application_locale.h"
#include "local_calendar.h"
#include "number_text.h"
#include "property_date_value.h"
#include "record_io.h"
#include "typed_value_check.h"

namespace gui {
namespace {

// Settling dates are days of a leap year, so that 29 February exists.
constexpr int kSettlingYear = 2000;

} // namespace

int monthFromName(std::string_view name)
{
    for (std::size_t i = 0; i < g_monthNames.size(); ++i)
        if (g_monthNames[i] == name)
            return static_cast<int>(i) + 1;
    // A name that is not in the table counts as month 1. The comparison is exact, so case and
    // stray blanks matter.
    return 1;
}

CTime parseDateText(const std::string& text)
{
    if (text.find('T') != std::string::npos)
        return CPropertyDateValue::parseDateTime(text);
    const auto point = text.find('.');
    // With no point there is no day to split off, and the result is time 0. The last line gives -1
    // instead, when fromLocalCalendar yields no time.
    if (point == std::string::npos)
        return CTime(0);

    const int day = textToInt(std::string_view(text).substr(0, point));
    // The name starts after the point and the blank that follows it.
    const std::size_t nameStart = point + 2;
    // In "5. May" the point is at 1 and the name starts at 3. For "5." the start, 3, lies past the
    // size, 2, where substr would throw, so the name is empty.
    const std::string_view name =
        nameStart < text.size() ? std::string_view(text).substr(nameStart) : std::string_view();
    return fromLocalCalendar(kSettlingYear, monthFromName(name), day, 0, 0, 0).value_or(CTime(-1));
}

std::string dateFromText(const std::string& text)
{
    return CPropertyDateValue::formatDateTime(parseDateText(text));
}

CPropertySettlingDateValue::CPropertySettlingDateValue()
    : CCalendarValue(kClassName, currentTime(), {}, false, applicationLocale())
{
    resetToDefault();
}

CPropertySettlingDateValue::CPropertySettlingDateValue(const std::string& text, std::locale loc)
    : CCalendarValue(kClassName, parseDateText(text), text, true, std::move(loc))
{
}

CPropertySettlingDateValue::CPropertySettlingDateValue(CTime time, std::locale loc)
    : CCalendarValue(kClassName, time, formatSettlingDate(time), true, std::move(loc))
{
}

CPropertySettlingDateValue::CPropertySettlingDateValue(const CPropertySettlingDateValue& other) : CCalendarValue(other)
{
    setValue(value());
}

std::string CPropertySettlingDateValue::formatSettlingDate(CTime time)
{
    const auto fields = toLocalCalendar(time);
    if (!fields)
        return {};
    // tm_mon counts from 0 and indexes the table directly, while monthFromName adds 1 to the
    // index.
    return formatSigned(fields->tm_mday) + ". " + std::string(g_monthNames[static_cast<std::size_t>(fields->tm_mon)]);
}

CPropertySettlingDateValue& CPropertySettlingDateValue::operator=(CTime rhs)
{
    setValue(rhs);
    return *this;
}

CPropertySettlingDateValue& CPropertySettlingDateValue::operator=(const std::string& rhs)
{
    setValue(parseDateText(rhs));
    return *this;
}

std::unique_ptr<IPropertyValue> CPropertySettlingDateValue::clone() const
{
    return std::make_unique<CPropertySettlingDateValue>(*this);
}

TypedValueReading CPropertySettlingDateValue::readTypedText(IParameter&, const CProperty&,
                                                            const std::string& text) const
{
    return readTypedSettlingDate(text);
}

ValueEditor CPropertySettlingDateValue::editorFor(IParameter&) const
{
    return ValueEditor::SettlingDate;
}

} // namespace gui
