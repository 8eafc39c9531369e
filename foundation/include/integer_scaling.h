#pragma once

#include <cstdint>

namespace gui {

/// What a scaled integer value reads now: a value that stores a whole raw
/// number in 32 bits and shows raw × scale + offset. The rules on its steps
/// (scaled_integer_steps.h) need nothing else of its class.
struct IntegerScaling {
    /// The scale factor (1 without a link) and the offset (0 without one),
    /// each read as the value's own kind of number reads its links.
    std::int64_t scale = 1;
    std::int64_t offset = 0;
    /// True when the value keeps its number as a signed 32-bit number, false
    /// for an unsigned one.
    bool isSigned = true;
};

} // namespace gui
