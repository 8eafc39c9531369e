/*
 * Searches the infrared medium for a meter until one is found, the time runs out or a stop is
 * requested. lookForIrdaMeter first makes sure the medium's directory exists, then runs
 * findIrdaDevice and turns its outcome into an IrdaRange value.
 */
#include "irda_device_search.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "irda_range.h"

namespace comm {

bool findIrdaDevice(ModbusIrdaDeviceList& list, std::chrono::milliseconds timeout, std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        // Cleared on each pass, so a stopped search returns an empty list.
        list = ModbusIrdaDeviceList{};
        if (stop.stop_requested())
            return false;
        // Clamped at zero, so an expired or negative time-out still gets one search.
        const auto left = std::max(std::chrono::milliseconds::zero(),
                                   std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        // The library call does not see the stop token; short slices bound how long a stop request
        // goes unnoticed.
        const auto slice = std::min(left, kIrdaSearchSlice);
        // Only the list matters: a time-out still leaves what was found.
        const std::int32_t result = modbus_getIrdaDeviceList(&list, 1, static_cast<std::int32_t>(slice.count()));
        if (list.deviceCount != 0)
            return true;
        // A medium that cannot be read does not get better by asking again.
        if (result != FENNICK_OK && result != FENNICK_TIMEOUT)
            return false;
        // The slice just used covered all the time left. If slices were 200 ms, a 500 ms time-out
        // would give searches of 200, 200 and about 100 ms.
        if (left <= slice)
            return false;
    }
}

namespace {

/// The medium's directory as the library names it; none when it names none.
std::optional<std::string> irdaMediumDirectory()
{
    char path[FENNICK_MAX_DEVICE_PATH + 1] = {};
    if (modbus_getIrdaMediumDirectory(path, sizeof path) != FENNICK_OK)
        return std::nullopt;
    return std::string(path);
}

bool isDirectory(const std::string& path)
{
    std::error_code error;
    // The error_code overload returns false for an unreadable path where the other would throw.
    return std::filesystem::is_directory(path, error);
}

} // namespace

IrdaRange lookForIrdaMeter(std::chrono::milliseconds timeout, std::stop_token stop)
{
    const std::optional<std::string> medium = irdaMediumDirectory();
    if (!medium || !isDirectory(*medium))
        return IrdaRange::NoMedium;
    ModbusIrdaDeviceList list{};
    if (findIrdaDevice(list, timeout, stop))
        return IrdaRange::MeterInRange;
    // An unreadable medium also ends up as NoMeterInRange.
    return stop.stop_requested() ? IrdaRange::Stopped : IrdaRange::NoMeterInRange;
}

std::string noIrdaMediumText()
{
    const std::optional<std::string> medium = irdaMediumDirectory();
    const std::string where =
        medium ? "the directory " + *medium + " does not exist" : "neither FENNICK_IRDA_DIR nor XDG_RUNTIME_DIR is set";
    return "No infrared medium is available: " + where +
           ".\nPoint the program at one with the variable FENNICK_IRDA_DIR (see fennick/README.md).";
}

} // namespace comm
