#pragma once

#include <cstdint>

namespace fennick {

// Layouts of the typed values that meters keep in holding registers. Multi-
// register values go most significant word first.
namespace codec {

void fromUInt32(std::uint32_t value, std::uint16_t* regs);
std::uint32_t toUInt32(const std::uint16_t* regs);
void fromUInt64(std::uint64_t value, std::uint16_t* regs);
std::uint64_t toUInt64(const std::uint16_t* regs);

// Packs a text of at most 38 characters into (L + 2) / 2 registers, first
// character in the high byte, padded with NULs. Returns the register count,
// or -1 when the text is too long.
int packString(const char* text, std::uint16_t* regs);
// The text of length characters from length / 2 registers: at most length
// characters, stopping at a NUL, NUL-padded to length, plus a NUL at position length.
void unpackString(const std::uint16_t* regs, int length, char* text);

// A total: integer part and billionths, each int32. false when the integer
// part does not fit 32 bits or the value is not a number.
bool packTotal(double value, std::uint16_t* regs);
double unpackTotal(const std::uint16_t* regs);

// "YYYY-MM-DDThh:mm:ss" into three registers (year - 2000 and month, day
// and hour, minute and second). false when the text is longer than 19
// characters or a part is missing.
bool packDate(const char* text, std::uint16_t* regs);
// The text of three date registers, 20 bytes with the NUL; registers out of
// range give the first of January 2000, 23:59:59.
void unpackDate(const std::uint16_t* regs, char* text);

} // namespace codec
} // namespace fennick
