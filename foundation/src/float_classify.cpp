/*
 * Sorts a float by its raw bit fields, so no floating-point comparison is involved.
 */
#include "float_classify.h"

#include <bit>

void splitFloatBits(float value, std::uint32_t& sign, std::uint32_t& exponent, std::uint32_t& mantissa)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    sign = bits >> 31;
    // 1.0f is 0x3F800000, giving sign 0, exponent 127 and mantissa 0.
    exponent = (bits >> 23) & 0xFFU;
    mantissa = bits & 0x7FFFFFU;
}

FloatClass classifyFloat(float value)
{
    std::uint32_t sign = 0;
    std::uint32_t exponent = 0;
    std::uint32_t mantissa = 0;
    splitFloatBits(value, sign, exponent, mantissa);
    if (exponent == 0)
        return mantissa != 0 ? FLOAT_DENORMALIZED : FLOAT_OK;
    if (exponent < 255)
        return FLOAT_OK;
    // Exponent 255 is left here: a nonzero mantissa means NaN, zero means infinity.
    if (mantissa != 0)
        return FLOAT_NAN;
    return sign != 0 ? FLOAT_NEG_INF : FLOAT_POS_INF;
}
