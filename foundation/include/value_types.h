#pragma once

#include <cstdint>

#include "time_stamp.h"

namespace gui {

/// Unsigned 32-bit number, the width the meters' registers and records use.
using DWORD = std::uint32_t;

} // namespace gui
