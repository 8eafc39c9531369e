#pragma once

#include <cstdint>
#include <vector>

namespace calvora::test {

// CRC-16/MODBUS of a Modbus RTU frame, worked out bit by bit here so that it
// is independent of the simulator's and the library's table-driven CRCs.
inline std::uint16_t referenceCrc(const std::vector<std::uint8_t>& bytes)
{
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1U) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U)
                                  : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

// bytes followed by their CRC, low byte first.
inline std::vector<std::uint8_t> withCrc(std::vector<std::uint8_t> bytes)
{
    const std::uint16_t crc = referenceCrc(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFFU));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

} // namespace calvora::test
