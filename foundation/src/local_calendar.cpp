#include "local_calendar.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

namespace gui {

static_assert(sizeof(std::time_t) >= 8, "the time count must be 64-bit");

std::optional<std::tm> toLocalCalendar(CTime time)
{
    const auto count = static_cast<std::time_t>(time.getTime());
    std::tm fields{};
    if (localtime_r(&count, &fields) == nullptr)
        return std::nullopt;
    return fields;
}

std::optional<CTime> fromLocalCalendar(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    // Year and month are moved to tm's origins without overflowing on
    // extreme inputs; mktime then reports what it cannot represent.
    const std::int64_t tmYear = std::int64_t{year} - 1900;
    if (tmYear < std::numeric_limits<int>::min() || tmYear > std::numeric_limits<int>::max())
        return std::nullopt;
    fields.tm_year = static_cast<int>(tmYear);
    fields.tm_mon = month == std::numeric_limits<int>::min() ? month : month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    // mktime leaves tm_wday alone when it fails; -1 can also be a real time.
    fields.tm_wday = -1;
    const std::time_t count = std::mktime(&fields);
    if (count == static_cast<std::time_t>(-1) && fields.tm_wday == -1)
        return std::nullopt;
    return CTime(static_cast<std::int64_t>(count));
}

CTime currentTime()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return CTime(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::optional<CTime> timeFromSeconds(double seconds)
{
    // 2^63 is exactly representable; every double below it converts safely.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(seconds) || seconds >= kLimit || seconds < -kLimit)
        return std::nullopt;
    return CTime(static_cast<std::int64_t>(std::trunc(seconds)));
}

} // namespace gui
