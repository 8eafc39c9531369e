#pragma once

#include <cstdint>

/// Classes of a single-precision number, as the floating values record them.
enum FloatClass : int {
    FLOAT_OK = 0,
    FLOAT_NAN = 1,
    FLOAT_NEG_INF = 2,
    FLOAT_POS_INF = 3,
    FLOAT_DENORMALIZED = 4,
};

/// Splits the IEEE single-precision pattern of `value` into its sign bit
/// (bit 31), biased exponent (bits 23-30) and mantissa (bits 0-22).
void splitFloatBits(float value, std::uint32_t& sign, std::uint32_t& exponent, std::uint32_t& mantissa);

/// FLOAT_OK for zeros and normal numbers, FLOAT_DENORMALIZED, FLOAT_NAN, or
/// FLOAT_NEG_INF / FLOAT_POS_INF.
FloatClass classifyFloat(float value);
