#pragma once

#include <cstdint>

/// What one read of the worker delivers, zeroed before the first attempt:
/// the raw value of a numeric read, the text of a text read, the date text of
/// a date read. Each text holds up to 20 characters and its terminator.
struct ReadValueBuffer {
    static constexpr int kTextLength = 20;

    std::uint64_t value = 0;
    char text[kTextLength + 1] = {};
    char dateText[kTextLength + 1] = {};
};
