#pragma once

#include <compare>
#include <cstdint>

namespace gui {

/// A point in time as a count of seconds since 1970-01-01 00:00:00 UTC.
/// The count is 64-bit, so dates after 2038 keep their value.
class CTime {
public:
    constexpr CTime() = default;
    constexpr explicit CTime(std::int64_t time) : time_(time) {}

    /// Seconds since the epoch.
    constexpr std::int64_t getTime() const { return time_; }

    friend constexpr auto operator<=>(const CTime&, const CTime&) = default;

private:
    std::int64_t time_ = 0;
};

} // namespace gui
