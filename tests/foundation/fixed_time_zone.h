#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

/// Sets the process time zone for the lifetime of the object and restores the
/// previous one afterwards. The zone is a POSIX TZ rule, so no zone database
/// is needed.
class FixedTimeZone {
public:
    /// Central European time: UTC+1, summer time UTC+2 from the last Sunday
    /// of March to the last Sunday of October.
    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

    explicit FixedTimeZone(const char* zone = kCentralEurope)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~FixedTimeZone()
    {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};
