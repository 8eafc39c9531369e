#include "property_settling_date_value.h"

#include <stdexcept>

#include "application_locale.h"
#include "local_calendar.h"
#include "number_text.h"
#include "property_date_value.h"
#include "record_io.h"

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
    return 1;
}

CTime parseDateText(const std::string& text)
{
    if (text.find('T') != std::string::npos)
        return CPropertyDateValue::parseDateTime(text);
    const auto point = text.find('.');
    if (point == std::string::npos)
        return CTime(0);

    const int day = textToInt(std::string_view(text).substr(0, point));
    // The name starts after the point and the blank that follows it.
    const std::size_t nameStart = point + 2;
    const std::string_view name =
        nameStart < text.size() ? std::string_view(text).substr(nameStart) : std::string_view();
    return fromLocalCalendar(kSettlingYear, monthFromName(name), day, 0, 0, 0).value_or(CTime(-1));
}

std::string dateFromText(const std::string& text)
{
    return CPropertyDateValue::formatDateTime(parseDateText(text));
}

CPropertySettlingDateValue::CPropertySettlingDateValue()
    : value_(currentTime()), default_(value_), text_(formatSettlingDate(value_)), locale_(applicationLocale())
{
}

CPropertySettlingDateValue::CPropertySettlingDateValue(const std::string& text, std::locale loc)
    : value_(parseDateText(text)), default_(value_), text_(text), set_(true), locale_(loc)
{
}

CPropertySettlingDateValue::CPropertySettlingDateValue(CTime time, std::locale loc)
    : value_(time), default_(time), text_(formatSettlingDate(time)), set_(true), locale_(loc)
{
}

CPropertySettlingDateValue::CPropertySettlingDateValue(const CPropertySettlingDateValue& other)
    : IPropertyValue(other), value_(other.value_), default_(other.default_), text_(formatSettlingDate(other.value_)),
      set_(other.set_), locale_(other.locale_)
{
}

std::string CPropertySettlingDateValue::formatSettlingDate(CTime time)
{
    const auto fields = toLocalCalendar(time);
    if (!fields)
        return {};
    return formatSigned(fields->tm_mday) + ". " + std::string(g_monthNames[static_cast<std::size_t>(fields->tm_mon)]);
}

void CPropertySettlingDateValue::setValue(CTime time)
{
    value_ = time;
    text_ = formatSettlingDate(time);
}

void CPropertySettlingDateValue::store(std::ostream& os, std::locale)
{
    writeField(os, kClassName);
    writeIntField(os, value_.getTime());
    writeIntField(os, default_.getTime());
    writeBoolField(os, set_);
}

void CPropertySettlingDateValue::load(std::istream& is, std::locale)
{
    const CTime value(readInt64Field(is, kClassName));
    const CTime defaultTime(readInt64Field(is, kClassName));
    const bool set = readBoolField(is, kClassName);
    default_ = defaultTime;
    set_ = set;
    setValue(value);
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

void CPropertySettlingDateValue::resetToDefault()
{
    setValue(default_);
}

void CPropertySettlingDateValue::setDefault(int)
{
    throw std::logic_error(kClassName);
}

void CPropertySettlingDateValue::setDefault(std::string)
{
    throw std::logic_error(kClassName);
}

void CPropertySettlingDateValue::setDefault(double)
{
    throw std::logic_error(kClassName);
}

void CPropertySettlingDateValue::setDefault(float)
{
    throw std::logic_error(kClassName);
}

void CPropertySettlingDateValue::setDefault(DWORD)
{
    throw std::logic_error(kClassName);
}

std::unique_ptr<IPropertyValue> CPropertySettlingDateValue::clone() const
{
    return std::make_unique<CPropertySettlingDateValue>(*this);
}

} // namespace gui
