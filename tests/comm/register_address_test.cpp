#include "register_address.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

enum class Kind {
    Coil,
    Holding,
    String
};

struct AddressCase {
    Kind kind;
    std::int32_t registerNumber;
    std::uint16_t address;
};

std::uint16_t addressOf(Kind kind, std::int32_t registerNumber)
{
    switch (kind) {
    case Kind::Coil:
        return comm::coilAddress(registerNumber);
    case Kind::Holding:
        return comm::holdingAddress(registerNumber);
    case Kind::String:
        return comm::stringAddress(registerNumber);
    }
    return 0;
}

TEST(RegisterAddress, ProgramRegisterNumbersBecomeZeroBasedWireAddresses)
{
    const AddressCase cases[] = {
        // holding register 4NNNNN -> NNNNN - 1, for numbers and texts alike
        {Kind::Holding, 400001, 0},
        {Kind::Holding, 400018, 17},
        {Kind::Holding, 400100, 99},
        {Kind::Holding, 465536, 65535},
        {Kind::String, 400001, 0},
        {Kind::String, 400018, 17},
        {Kind::String, 400100, 99},
        {Kind::String, 465536, 65535},
        // coil N -> N - 1
        {Kind::Coil, 1, 0},
        {Kind::Coil, 5, 4},
        {Kind::Coil, 65536, 65535},
        // a write request carries the register cut to 16 bits: same address
        {Kind::Holding, 400018 & 0xFFFF, 17},
        {Kind::String, 400100 & 0xFFFF, 99},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressOf(c.kind, c.registerNumber), c.address) << c.registerNumber;
    }
}

TEST(RegisterAddress, ExtremeRegisterNumbersStayDefined)
{
    // The identification parameter carries register -1; the mapping must not overflow.
    EXPECT_EQ(comm::coilAddress(-1), 0xFFFE);
    EXPECT_EQ(comm::holdingAddress(INT32_MIN), static_cast<std::uint16_t>(0 - 6785));
    EXPECT_EQ(comm::stringAddress(INT32_MAX), static_cast<std::uint16_t>(0xFFFFu - 400001u));
}

} // namespace
