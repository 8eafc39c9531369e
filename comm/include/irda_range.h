#pragma once

#include <chrono>
#include <stop_token>
#include <string>

namespace comm {

/// What a look for a meter on the infrared medium found.
enum class IrdaRange {
    MeterInRange,   ///< a device is in range
    NoMeterInRange, ///< the medium is there, but no device came into range in time
    NoMedium,       ///< there is no medium to look on (noIrdaMediumText says why)
    Stopped         ///< a stop request ended the look
};

/// Looks for a meter on the infrared medium for up to timeout, ending within
/// a slice of a stop request (findIrdaDevice). Without a medium directory it
/// answers NoMedium at once, without waiting for the time-out.
IrdaRange lookForIrdaMeter(std::chrono::milliseconds timeout, std::stop_token stop);

/// Why there is no infrared medium, for the user: the directory looked in
/// and how to point the program at one.
std::string noIrdaMediumText();

} // namespace comm
