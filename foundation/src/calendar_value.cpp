/*
 * Holds a time with its default and display text, and saves it as a record. The text is not
 * written: load rebuilds it from the time through setValue. Defaults given as numbers or strings
 * are refused with std::logic_error.
 */
#include "calendar_value.h"

#include <stdexcept>
#include <utility>

#include "record_io.h"

namespace gui {

CCalendarValue::CCalendarValue(const char* className, CTime time, std::string text, bool set, std::locale loc)
    : className_(className), value_(time), default_(time), text_(std::move(text)), set_(set), locale_(std::move(loc))
{
}

void CCalendarValue::setValue(CTime time)
{
    value_ = time;
    text_ = formatTime(time);
}

void CCalendarValue::store(std::ostream& os, std::locale)
{
    // The name goes first because createPropertyValue reads it to choose the class; load therefore
    // starts at the time.
    writeField(os, className_);
    writeIntField(os, value_.getTime());
    writeIntField(os, default_.getTime());
    writeBoolField(os, set_);
}

void CCalendarValue::load(std::istream& is, std::locale loc)
{
    const CTime value(readInt64Field(is, className_));
    const CTime defaultTime(readInt64Field(is, className_));
    const bool set = readBoolField(is, className_);
    // Members change only after all three reads, so a read that throws leaves the old value
    // intact.
    default_ = defaultTime;
    set_ = set;
    setValue(value);
    setLocale(loc);
}

void CCalendarValue::setDefault(int)
{
    throw std::logic_error(className_);
}

void CCalendarValue::setDefault(std::string)
{
    throw std::logic_error(className_);
}

void CCalendarValue::setDefault(double)
{
    throw std::logic_error(className_);
}

void CCalendarValue::setDefault(float)
{
    throw std::logic_error(className_);
}

void CCalendarValue::setDefault(DWORD)
{
    throw std::logic_error(className_);
}

} // namespace gui
