/*
 * Computes the checksum one byte at a time from a table built at compile time, and uses it to seal
 * and check frames.
 */
#include "crc16.h"

#include <array>

namespace fennick {
namespace {

// One entry per byte value: the CRC register after shifting that byte
// through the polynomial, so each frame byte costs one lookup.
constexpr std::array<std::uint16_t, 256> makeTable()
{
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            // Bits leave at the low end, and the polynomial is folded in only when the bit shifted
            // out was 1. Byte 0x01 ends as 0xC0C1.
            crc = (crc & 1U) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001U) : static_cast<std::uint16_t>(crc >> 1);
        }
        table[byte] = crc;
    }
    return table;
}

constexpr auto kTable = makeTable();

} // namespace

std::uint16_t crc16(const std::uint8_t* data, std::size_t len)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < len; ++i) {
        crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ data[i]) & 0xFFU]);
    }
    return crc;
}

void appendCrc16(std::uint8_t* data, std::size_t len)
{
    const std::uint16_t crc = crc16(data, len);
    data[len] = static_cast<std::uint8_t>(crc & 0xFFU);
    data[len + 1] = static_cast<std::uint8_t>(crc >> 8);
}

bool hasValidCrc16(const std::uint8_t* data, std::size_t len)
{
    // Keeps len - 2 from wrapping round to a huge size.
    if (len < 2) {
        return false;
    }
    const std::uint16_t crc = crc16(data, len - 2);
    // With len 2 no data precedes the checksum, so only FF FF passes.
    return data[len - 2] == (crc & 0xFFU) && data[len - 1] == (crc >> 8);
}

} // namespace fennick
