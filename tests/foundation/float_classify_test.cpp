/*
 * Checks that single-precision numbers are sorted into ordinary, denormalized, infinite and NaN,
 * and that one splits into sign, exponent and mantissa bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "float_classify.h"

namespace {

TEST(FloatClassify, ClassifiesEveryKindOfSingle)
{
    using L = std::numeric_limits<float>;
    EXPECT_EQ(classifyFloat(0.0F), FLOAT_OK);
    EXPECT_EQ(classifyFloat(-0.0F), FLOAT_OK);
    // Both signs of a subnormal share one class, while each infinity has its own.
    EXPECT_EQ(classifyFloat(L::denorm_min()), FLOAT_DENORMALIZED);
    EXPECT_EQ(classifyFloat(-L::denorm_min()), FLOAT_DENORMALIZED);
    EXPECT_EQ(classifyFloat(-L::infinity()), FLOAT_NEG_INF);
    EXPECT_EQ(classifyFloat(L::infinity()), FLOAT_POS_INF);
    EXPECT_EQ(classifyFloat(L::quiet_NaN()), FLOAT_NAN);
    EXPECT_EQ(classifyFloat(-L::quiet_NaN()), FLOAT_NAN);
    EXPECT_EQ(classifyFloat(L::signaling_NaN()), FLOAT_NAN);
    EXPECT_EQ(classifyFloat(L::max()), FLOAT_OK);
    EXPECT_EQ(classifyFloat(L::min()), FLOAT_OK);
    EXPECT_EQ(classifyFloat(1.5F), FLOAT_OK);
}

TEST(FloatClassify, SplitsTheBitPattern)
{
    // No expected part is 9, so an output left unwritten would show.
    std::uint32_t sign = 9;
    std::uint32_t exponent = 9;
    std::uint32_t mantissa = 9;
    splitFloatBits(-1.5F, sign, exponent, mantissa); // 0xBFC00000
    // -1.5 is -1.5 × 2^0: exponent 0 + 127, fraction .5 in the top mantissa bit.
    EXPECT_EQ(sign, 1U);
    EXPECT_EQ(exponent, 127U);
    EXPECT_EQ(mantissa, 0x400000U);
}

} // namespace
