#pragma once

#include <locale>
#include <string>

#include "calendar_value.h"

namespace gui {

/// Value of date-and-time parameters: a point in time (64-bit seconds since
/// the epoch, shown in the local calendar) with its text in ISO form
/// "%Y-%m-%dT%H:%M:%S", so showing it needs no formatting. No limits, links,
/// scale or offset. The default is set only by construction and loading:
/// setDefault throws std::logic_error "CPropertyDateValue".
///
/// Record, each field followed by TAB: "CPropertyDateValue", the time count,
/// the default time count, the set flag (0/1).
class CPropertyDateValue : public CCalendarValue {
public:
    static constexpr const char* kClassName = "CPropertyDateValue";

    /// Value and default are the current time; set flag false.
    CPropertyDateValue();
    /// Value and default are parseDateTime(text); the text is kept as given
    /// until the value changes. Throws as parseDateTime does.
    CPropertyDateValue(const std::string& text, std::locale loc);
    /// Value and default are `time`.
    CPropertyDateValue(CTime time, std::locale loc);
    CPropertyDateValue(const CPropertyDateValue&) = default;
    CPropertyDateValue& operator=(const CPropertyDateValue&) = default;

    /// ISO text ("2004-03-01T12:00:00", or the same without "-", ":" and "T")
    /// as local time. Throws std::range_error "no value" when the text is not
    /// 14 characters long after those removals, and "Value outside of range"
    /// when a field is out of range (year 0-2999, month 1-12, day 1-31, hour
    /// 0-23, minute and second 0-59), except that the year 2000 with all
    /// other fields 0 gives 2000-01-01T00:00:00. Days beyond the end of a
    /// month roll over (31 April is 1 May).
    static CTime parseDateTime(const std::string& text);
    /// The local calendar time of `time` as "%Y-%m-%dT%H:%M:%S"; an empty
    /// text for a time the calendar cannot show.
    static std::string formatDateTime(CTime time);

    /// The time count; throws std::range_error when it does not fit an int.
    operator int() const override;
    operator float() const override;
    operator double() const override;
    /// The time count as 32 bits; throws std::range_error when it fits
    /// neither an int nor a DWORD.
    operator DWORD() const override;
    operator std::int64_t() const override { return value().getTime(); }

    CPropertyDateValue& operator=(std::int64_t rhs) override;
    CPropertyDateValue& operator=(CTime rhs) override;
    CPropertyDateValue& operator=(DWORD rhs) override;
    /// Truncated toward zero; NaN and counts beyond 64 bits throw
    /// std::range_error and change nothing.
    CPropertyDateValue& operator=(double rhs) override;
    CPropertyDateValue& operator=(float rhs) override;
    CPropertyDateValue& operator=(int rhs) override;
    /// parseDateTime of the text; the value stays when it throws.
    CPropertyDateValue& operator=(const std::string& rhs) override;

    std::unique_ptr<IPropertyValue> clone() const override;

    /// A date and time of day (readTypedDate).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The date editor.
    ValueEditor editorFor(IParameter& parameter) const override;

private:
    std::string formatTime(CTime time) const override { return formatDateTime(time); }
};

} // namespace gui
