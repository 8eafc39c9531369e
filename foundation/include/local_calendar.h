#pragma once

#include <ctime>
#include <optional>

#include "time_stamp.h"

namespace gui {

/// Conversions between times and the local calendar (the process time zone,
/// TZ), shared by the date and settling-date values. Both are thread-safe:
/// they keep no buffer of their own.

/// The local calendar fields of `time`; none when the time lies beyond what
/// the calendar can show (a year outside the range of int).
std::optional<std::tm> toLocalCalendar(CTime time);

/// The time of a local calendar date and time of day. Fields beyond their
/// range roll over as the calendar conversion does (31 April is 1 May, day 0
/// the last day of the previous month); the daylight-saving status is left to
/// the conversion. None when the result cannot be represented.
std::optional<CTime> fromLocalCalendar(int year, int month, int day, int hour, int minute, int second);

/// The current time, in whole seconds.
CTime currentTime();

/// Whole seconds of `seconds` truncated toward zero; none for NaN and for
/// values outside the range of a 64-bit count.
std::optional<CTime> timeFromSeconds(double seconds);

} // namespace gui
