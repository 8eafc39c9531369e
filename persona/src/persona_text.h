#pragma once

// Small text helpers shared by the readers of this folder.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace persona::detail {

/// The white space the description and profile readers strip: blank, tab,
/// CR, LF, vertical tab and form feed.
inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trimLeft(std::string_view text);
std::string_view trim(std::string_view text);

/// Hexadecimal digits from the start of `text` (no prefix); no digits give
/// 0; more than 32 bits saturate to 0xFFFFFFFF.
std::uint32_t parseHexDigits(std::string_view text);

/// Splits a file's text into its lines at every run of CR and LF characters,
/// so empty lines disappear. Calls `apply` for each line in order.
template <typename Apply>
void forEachLine(std::string_view text, Apply&& apply)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of("\r\n", pos);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        apply(text.substr(start, end - start));
        pos = end;
    }
}

/// Reads a whole regular file of less than 4 GiB. False when the file cannot
/// be opened, measured or read.
bool readFileBytes(const std::string& path, std::string& bytes);

/// The text of a file's bytes: cut at the first zero byte, as a C string
/// would end there, then decoded by decodeExternalText.
std::string externalFileText(std::string_view bytes);

/// Writes `text` as one field of a project-file record: a TAB inside it is
/// written as a blank, so the record always reads back field by field.
void writeRecordText(std::ostream& os, std::string text);

/// readFileBytes followed by externalFileText.
bool readExternalTextFile(const std::string& path, std::string& text);

} // namespace persona::detail
