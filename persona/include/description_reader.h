#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device_description.h"

namespace persona {

/// The section the description reader is in. There is one current section
/// for the whole program: reading another file does not reset it, so lines
/// before a file's first header belong to the section in which the file read
/// before it ended. Only one description may be read at a time, on one thread.
enum class DescriptionSection {
    None,           ///< before the first header: key lines are ignored
    FileInfo,       ///< "[fileinfo]"
    OptionModules,  ///< "[optionmodules]"
    Specials,       ///< "[specials]"
    GroupNames,     ///< "[groupnames]"
    ParameterBlock, ///< after a "[#ID]" header
};

/// The reader's current section.
DescriptionSection currentDescriptionSection();

/// Sets the reader's current section. The reader itself never calls this;
/// it lets a caller (a test, a fuzz target) start from a known state.
void setDescriptionSection(DescriptionSection section);

/// Reads the description file at `path` into `description`, appending to what
/// the record already holds. A file that is not valid UTF-8 is taken as
/// Windows-1252; a UTF-8 byte-order mark is skipped; the text ends at a zero
/// byte. Returns false, leaving the record as it was, when the path is not a
/// regular file that can be read or is 4 GiB or larger; otherwise the result
/// of parseDescriptionLine for the file's last line (true for a file without
/// lines).
bool readDescriptionFile(CDeviceDescription& description, const std::string& path);

/// Everything readDescriptionFile does once the file's bytes are in memory:
/// decodes them, splits them into lines at every run of CR and LF and applies
/// each line. Returns the last line's result, true when there is none.
bool applyDescriptionText(CDeviceDescription& description, std::string_view bytes);

/// Applies one line to `description` and to the current section. `line` is
/// left-trimmed and cut at its first "!" in place. Returns false after
/// recording an error for an unsupported header, an unsupported key, or a
/// parameter-block key while the record has no block yet; true otherwise.
///
/// Recorded errors, each followed by the line as modified:
/// - "Unsupported block: "
/// - "Unsupported key in a [fileinfo] block: "
/// - "Unsupported key in a [optionmodules] block: "
/// - "Unsupported key in a [specials] block: "
/// - "Unsupported key in a parameter block: "
/// - "Key before any parameter block: "
bool parseDescriptionLine(CDeviceDescription& description, std::string& line);

/// The line up to the first occurrence of `mark`, or the whole line when the
/// mark does not occur (or is empty). Nothing is trimmed.
std::string stripComment(std::string_view line, std::string_view mark);

/// Takes the text before the first `separator` out of `list` and returns it
/// trimmed at both ends. Without a separator the whole list is taken and the
/// list is left empty. The rest of the list stays untrimmed.
std::string splitToken(std::string& list, std::string_view separator);

/// Takes one enumeration item out of `list` as splitToken does and returns its
/// text, trimmed. When the untrimmed item holds `valueMark`, the text before
/// the mark sets `value`: hexadecimal when the item starts with "0x" or "0X"
/// (more than 32 bits saturate to 0xFFFFFFFF), else decimal with leading white
/// space and a sign allowed (no digits give 0, overflow saturates); the text
/// after the mark is the item's text. Without a mark `value` is unchanged.
std::string splitNumberedToken(std::string& list, std::string_view separator, std::string_view valueMark,
                               std::int32_t& value);

/// The text that replaces a "min" of "-" for a block of the given data type:
/// "0" for coil, uint8, uint16, uint32 and date; "-32768" for sint16;
/// "-2147483648" for sint32; minus the largest float32 or float64 (in
/// exponent form with every digit it needs, "-3.4028234663852886e+38") for
/// float32, float64 and totaltype. Any other data type gives `value` back
/// unchanged.
std::string defaultMinForDatatype(const std::string& value, const std::string& datatype);

/// As defaultMinForDatatype for "max": "1" for coil, "255", "65535",
/// "4294967295", "32767", "2147483647", the largest float32 or float64, and
/// the empty text for date.
std::string defaultMaxForDatatype(const std::string& value, const std::string& datatype);

} // namespace persona
