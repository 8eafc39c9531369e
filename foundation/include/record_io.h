#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace gui {

/// Reading and writing the TAB-terminated fields that every record is made of.
///
/// Every reader consumes the field's terminating TAB, so a text field after a
/// number needs no extra skipping step. Numbers are read and written with "."
/// and without grouping, whatever locale the stream or the process has.
/// A reader that meets the end of the stream, a field over the size cap or a
/// malformed number throws std::runtime_error "<owner>::load -- <reason>",
/// where owner is the class whose record is being read.

/// Longest field a reader accepts (1 MiB); longer is taken as a corrupt file.
inline constexpr std::size_t kMaxRecordFieldLength = std::size_t{1} << 20;

/// Throws std::runtime_error "<owner>::load -- <reason>".
[[noreturn]] void throwLoadError(std::string_view owner, std::string_view reason);

/// Reads a text field up to its TAB (the TAB is consumed, not returned).
std::string readField(std::istream& is, std::string_view owner);

/// Reads a decimal int field ("-12"); leading blanks are allowed.
int readIntField(std::istream& is, std::string_view owner);
/// Reads an unsigned 32-bit decimal field.
std::uint32_t readUIntField(std::istream& is, std::string_view owner);
/// Reads a signed 64-bit decimal field.
std::int64_t readInt64Field(std::istream& is, std::string_view owner);
/// Reads a floating-point field ("1.5", "-2e+10", "inf", "nan").
double readDoubleField(std::istream& is, std::string_view owner);
/// Reads a boolean field, "0" or "1".
bool readBoolField(std::istream& is, std::string_view owner);

/// Reads an element count and checks it against what the rest of the stream
/// can hold, given that each element takes at least minBytesPerElement bytes.
/// An absurd count throws before anything is allocated for it.
std::uint32_t readCountField(std::istream& is, std::string_view owner, std::size_t minBytesPerElement);

/// Writes text followed by one TAB, unchanged.
void writeField(std::ostream& os, std::string_view text);
/// Writes a signed decimal number followed by one TAB.
void writeIntField(std::ostream& os, std::int64_t value);
/// Writes an unsigned decimal number followed by one TAB.
void writeUIntField(std::ostream& os, std::uint64_t value);
/// Writes "0" or "1" followed by one TAB.
void writeBoolField(std::ostream& os, bool value);

/// Replaces every TAB in `text` by a blank, so the text can be a record field.
void replaceTabs(std::string& text);

} // namespace gui
