/*
 * Trims text, parses hexadecimal digits, loads whole files and writes record fields. File text
 * takes one path: readFileBytes fetches the raw bytes, externalFileText cuts and decodes them, and
 * readExternalTextFile joins the two. Both file readers assign their output argument only once the
 * read has succeeded.
 */
#include "persona_text.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "external_text.h"
#include "record_io.h"

namespace persona::detail {

std::string_view trimLeft(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(kWhiteSpace);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

std::string_view trim(std::string_view text)
{
    text = trimLeft(text);
    const std::size_t end = text.find_last_not_of(kWhiteSpace);
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Stops at the first character that is no hex digit: "1Fz" gives 1 * 16 + 15 = 31.
std::uint32_t parseHexDigits(std::string_view text)
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        // Clamping at every digit keeps value within 32 bits, so the next multiplication cannot
        // overflow 64 bits; once at kMax it stays there.
        value = std::min(value * 16 + static_cast<std::uint64_t>(digit), kMax);
    }
    return static_cast<std::uint32_t>(value);
}

bool readFileBytes(const std::string& path, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > std::numeric_limits<std::uint32_t>::max())
        return false;

    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string content(static_cast<std::size_t>(size), '\0');
    // Fewer bytes than measured set the fail state, so a file that shrank meanwhile gives false;
    // an empty file succeeds with empty bytes.
    if (!in.read(content.data(), static_cast<std::streamsize>(content.size())))
        return false;
    bytes = std::move(content);
    return true;
}

std::string externalFileText(std::string_view bytes)
{
    return decodeExternalText(bytes.substr(0, bytes.find('\0')));
}

void writeRecordText(std::ostream& os, std::string text)
{
    gui::replaceTabs(text);
    gui::writeField(os, text);
}

bool readExternalTextFile(const std::string& path, std::string& text)
{
    std::string bytes;
    if (!readFileBytes(path, bytes))
        return false;
    text = externalFileText(bytes);
    return true;
}

} // namespace persona::detail
