#pragma once

#include <cstdint>

namespace comm {

/// Names a receiver of driver responses in the receiver registry. Handles are
/// handed out from 0 upwards and never reused while the program runs.
using ReceiverHandle = std::int32_t;

} // namespace comm
