#include "register_address.h"

namespace comm {

namespace {

// Unsigned arithmetic wraps modulo 2^32, so any register number (even a
// negative one) gives a defined address; only the low 16 bits are kept.
std::uint16_t lowSixteenBits(std::int32_t registerNumber, std::uint32_t offset)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(registerNumber) - offset);
}

} // namespace

std::uint16_t coilAddress(std::int32_t registerNumber)
{
    return lowSixteenBits(registerNumber, 1);
}

std::uint16_t stringAddress(std::int32_t registerNumber)
{
    return lowSixteenBits(registerNumber, 400001);
}

// 400001 - 6785 = 6 * 65536: the same address as stringAddress for every
// register number.
std::uint16_t holdingAddress(std::int32_t registerNumber)
{
    return lowSixteenBits(registerNumber, 6785);
}

} // namespace comm
