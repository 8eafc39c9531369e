#pragma once

#include <chrono>

#include "fennick.h"

namespace fennick {

// How long discovery sleeps between two polls of the infrared medium.
inline constexpr std::chrono::milliseconds kIrdaPollInterval{50};

// modbus_getIrdaDeviceList: polls the medium into *list until it holds at
// least minimumDevices devices (0) or more than timeout has passed since the
// start (1000). Every poll may fill the whole list. 1100 when no medium can
// be named; the mapped errno (normally 1101) for a medium that cannot be read.
int discoverIrdaDevices(ModbusIrdaDeviceList* list, int minimumDevices, std::chrono::milliseconds timeout);

} // namespace fennick
