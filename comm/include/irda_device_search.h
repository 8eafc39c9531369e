#pragma once

#include <chrono>
#include <stop_token>

#include "fennick.h"

namespace comm {

/// The infrared device search runs in slices of this length, so that a stop
/// request ends it within one slice.
inline constexpr std::chrono::milliseconds kIrdaSearchSlice{100};

/// Lists the devices in range into `list` until one is there, `timeout` has
/// passed or a stop is requested: in slices of kIrdaSearchSlice, the stop
/// token checked before each, the last slice clipped to the deadline (a zero
/// time-out still asks once). A medium that cannot be read ends the search at
/// once. True when the list holds at least one device; a stopped search
/// gives false.
bool findIrdaDevice(ModbusIrdaDeviceList& list, std::chrono::milliseconds timeout, std::stop_token stop);

} // namespace comm
