#pragma once

#include <cstddef>
#include <cstdint>

namespace fennick {

// CRC-16/MODBUS (initial value 0xFFFF, reflected polynomial 0xA001) over
// len bytes. On the wire the low byte goes first.
std::uint16_t crc16(const std::uint8_t* data, std::size_t len);

// Puts the CRC of data[0..len) behind it, low byte first (data must hold len + 2 bytes).
void appendCrc16(std::uint8_t* data, std::size_t len);

// True when the last two of len bytes are the CRC of the bytes before them.
bool hasValidCrc16(const std::uint8_t* data, std::size_t len);

} // namespace fennick
