#pragma once

#include <array>
#include <locale>
#include <string>
#include <string_view>

#include "calendar_value.h"

namespace gui {

/// The twelve month names of settling dates, index 0 for January. The third
/// is spelled "Marts"; texts are matched against this table exactly.
inline constexpr std::array<std::string_view, 12> g_monthNames = {"January",   "February", "Marts",    "April",
                                                                  "May",       "June",     "July",     "August",
                                                                  "September", "October",  "November", "December"};

/// The month number 1 to 12 of a name of g_monthNames (compared exactly);
/// 1 for any other name.
int monthFromName(std::string_view name);

/// The time of a settling-date or date text:
/// - a text with a "T": CPropertyDateValue::parseDateTime (which may throw);
/// - else a text with a ".", "day. month name" ("15. June"): that day of the
///   year 2000 at 00:00:00 local time; an unreadable day is 0 (the last day
///   of the previous month), an unknown month name January, and days beyond
///   the end of the month roll over ("30. February" is 1 March);
/// - else the time count 0.
CTime parseDateText(const std::string& text);

/// The ISO text "%Y-%m-%dT%H:%M:%S" of parseDateText(text), which the date
/// registers of a meter take. Safe on any thread.
std::string dateFromText(const std::string& text);

/// Value of settling-date parameters: a day of the year (of the year 2000,
/// so that 29 February exists), shown as "%i. %s", the day of the month and
/// the month name ("15. June").
///
/// Record, each field followed by TAB: "CPropertySettlingDateValue", the time
/// count, the default time count, the set flag (0/1). The default is set only
/// by construction and loading: setDefault throws std::logic_error
/// "CPropertySettlingDateValue".
class CPropertySettlingDateValue : public CCalendarValue {
public:
    static constexpr const char* kClassName = "CPropertySettlingDateValue";

    /// Value and default are the current time; set flag false.
    CPropertySettlingDateValue();
    /// Value and default are parseDateText(text); the text is kept as given
    /// until the value changes. Throws as parseDateText does.
    CPropertySettlingDateValue(const std::string& text, std::locale loc);
    /// Value and default are `time`.
    CPropertySettlingDateValue(CTime time, std::locale loc);
    /// Every field; the text is formatted again from the value.
    CPropertySettlingDateValue(const CPropertySettlingDateValue& other);
    CPropertySettlingDateValue& operator=(const CPropertySettlingDateValue&) = default;

    /// "%i. %s" of the local calendar day of `time`; an empty text for a
    /// time the calendar cannot show.
    static std::string formatSettlingDate(CTime time);

    /// The numeric conversions give 0: a day of the year is no number.
    operator int() const override { return 0; }
    operator float() const override { return 0.0F; }
    operator double() const override { return 0.0; }
    operator DWORD() const override { return 0; }
    operator std::int64_t() const override { return 0; }

    /// Numeric assignments are ignored.
    CPropertySettlingDateValue& operator=(std::int64_t) override { return *this; }
    CPropertySettlingDateValue& operator=(CTime rhs) override;
    CPropertySettlingDateValue& operator=(DWORD) override { return *this; }
    CPropertySettlingDateValue& operator=(double) override { return *this; }
    CPropertySettlingDateValue& operator=(float) override { return *this; }
    CPropertySettlingDateValue& operator=(int) override { return *this; }
    /// parseDateText of the text; the value stays when it throws.
    CPropertySettlingDateValue& operator=(const std::string& rhs) override;

    std::unique_ptr<IPropertyValue> clone() const override;

    /// A day and a month, or a date (readTypedSettlingDate).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The settling-date editor.
    ValueEditor editorFor(IParameter& parameter) const override;

private:
    std::string formatTime(CTime time) const override { return formatSettlingDate(time); }
};

} // namespace gui
