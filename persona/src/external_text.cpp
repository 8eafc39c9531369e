/*
 * Turns bytes of unknown encoding into UTF-8. decodeExternalText asks isValidUtf8 about the whole
 * input: valid text is passed on without its byte order mark, and other input is converted byte by
 * byte from Windows-1252.
 */
#include "external_text.h"

#include <array>
#include <cstdint>

namespace persona {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Unicode code points of the Windows-1252 bytes 0x80..0x9F; the rest of the
// code page equals Latin-1.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Has no four-byte form, as the largest code point passed in is 0x2122. 0x20AC becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        // C0 and C1 could only begin overlong forms of ASCII, so they are refused as lead bytes.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is invalid; this test also keeps the loop
        // below within the bytes.
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if (!isContinuation(next))
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // E0 81 81 would decode to 0x41, which has a one-byte form, and is therefore refused.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
        // The lead byte F4 alone does not keep the value in range: F4 90 80 80 would be 0x110000.
        if (overlong || surrogate || cp > 0x10FFFF)
            return false;
        i += length;
    }
    return true;
}

std::string decodeExternalText(std::string_view bytes)
{
    // One invalid byte decides for the whole text: valid multi-byte sequences elsewhere in it are
    // then converted byte by byte too.
    if (isValidUtf8(bytes)) {
        if (bytes.starts_with(kUtf8Bom))
            bytes.remove_prefix(kUtf8Bom.size());
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else if (byte < 0xA0) {
            appendUtf8(out, kCp1252High[byte - 0x80]);
        } else {
            // From 0xA0 on the byte is its own code point: E9 becomes C3 A9.
            appendUtf8(out, byte);
        }
    }
    return out;
}

} // namespace persona
