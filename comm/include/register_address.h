#pragma once

#include <cstdint>

namespace comm {

// The program numbers registers as table * 100000 + number ("Modbus Register",
// e.g. 400001 for the first holding register); the library takes zero-based
// wire addresses of which only the low 16 bits are sent. These mappings give
// holding register 4NNNNN the address NNNNN - 1 and coil N the address N - 1.
// They are computed modulo 65536, so a register already cut to its low
// 16 bits (as write requests carry it) maps to the same address.

/// Wire address of a coil register number (coil reads and writes).
std::uint16_t coilAddress(std::int32_t registerNumber);

/// Wire address of a text register number (text writes).
std::uint16_t stringAddress(std::int32_t registerNumber);

/// Wire address of every other register number (numeric values, dates, text reads).
std::uint16_t holdingAddress(std::int32_t registerNumber);

} // namespace comm
