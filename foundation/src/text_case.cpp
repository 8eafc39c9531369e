/*
 * Compares, lowers and capitalizes UTF-8 text and checks whether its characters beyond ASCII are
 * letters. Text is decoded one character at a time; each step yields the character and the bytes
 * it took, and the walk moves on by that many. Case mapping and letter classes come from one
 * shared wide-character facet; without it, only ASCII letters change case. Ill-formed bytes go
 * through decoding, mapping and encoding unchanged, so they are kept rather than dropped or
 * replaced.
 */
#include "text_case.h"

#include <locale>
#include <stdexcept>

namespace gui {
namespace {

static_assert(sizeof(wchar_t) >= 4, "characters beyond the first plane need a 32-bit wchar_t");

// An ill-formed byte is carried as a number above every character, so that
// it is never folded and only equals itself.
constexpr char32_t kIllFormedBase = 0x110000;

// The length counts the bytes read, not the bytes a mapped character needs when written. It is at
// least 1, so loops that advance by it come to an end.
struct Decoded {
    char32_t character;
    std::size_t length;
};

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0U) == 0x80U;
}

// The character that starts at `at`, or the single ill-formed byte there.
// Overlong forms, surrogates and numbers above U+10FFFF are ill-formed.
Decoded decodeAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const Decoded illFormed{kIllFormedBase + lead, 1};
    if (lead < 0x80U)
        return {lead, 1};
    std::size_t length = 0;
    char32_t character = 0;
    // The smallest number that needs this many bytes: C0 80 decodes to 0, which is below 0x80, so
    // that overlong pair is refused.
    char32_t lowest = 0;
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        character = lead & 0x1FU;
        lowest = 0x80;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        character = lead & 0x0FU;
        lowest = 0x800;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        character = lead & 0x07U;
        lowest = 0x10000;
    } else {
        return illFormed;
    }
    // A sequence cut off by the end of the text is refused here, before the loop could read past
    // it.
    if (at + length > text.size())
        return illFormed;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuation(byte))
            return illFormed;
        // Each further byte adds six bits: for C3 A9, 3 shifted by six is 0xC0, and 0x29 from the
        // second byte makes it 0xE9.
        character = (character << 6U) | (byte & 0x3FU);
    }
    if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return illFormed;
    return {character, length};
}

void appendEncoded(std::string& out, char32_t character)
{
    // Must come first: these numbers also lie above 0x10000 and would otherwise be written as four
    // bytes. 0x1100FF gives back the single byte FF.
    if (character >= kIllFormedBase) {
        out += static_cast<char>(character - kIllFormedBase);
    } else if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0U | (character >> 6U));
        out += static_cast<char>(0x80U | (character & 0x3FU));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0U | (character >> 12U));
        out += static_cast<char>(0x80U | ((character >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (character & 0x3FU));
    } else {
        out += static_cast<char>(0xF0U | (character >> 18U));
        out += static_cast<char>(0x80U | ((character >> 12U) & 0x3FU));
        out += static_cast<char>(0x80U | ((character >> 6U) & 0x3FU));
        out += static_cast<char>(0x80U | (character & 0x3FU));
    }
}

// The character classes and case mappings of Unicode, from the C.UTF-8
// locale; none when the system lacks it.
const std::ctype<wchar_t>* unicodeClasses()
{
    static const std::ctype<wchar_t>* const classes = []() -> const std::ctype<wchar_t>* {
        try {
            // Static because the returned facet pointer is good only while a locale holds the
            // facet. A failed attempt is remembered too, as the outer static then keeps nullptr.
            static const std::locale unicode("C.UTF-8");
            return &std::use_facet<std::ctype<wchar_t>>(unicode);
        } catch (const std::runtime_error&) {
            return nullptr;
        }
    }();
    return classes;
}

char32_t asciiLower(char32_t c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

char32_t asciiUpper(char32_t c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

char32_t lowered(char32_t character)
{
    if (character >= kIllFormedBase)
        return character;
    const auto* classes = unicodeClasses();
    if (classes == nullptr)
        return asciiLower(character);
    return static_cast<char32_t>(classes->tolower(static_cast<wchar_t>(character)));
}

char32_t raised(char32_t character)
{
    if (character >= kIllFormedBase)
        return character;
    const auto* classes = unicodeClasses();
    if (classes == nullptr)
        return asciiUpper(character);
    return static_cast<char32_t>(classes->toupper(static_cast<wchar_t>(character)));
}

bool isLetter(char32_t character)
{
    const auto* classes = unicodeClasses();
    // Without the facet no character can be ruled out, so hasOnlyLettersBeyondAscii then refuses
    // only ill-formed bytes.
    if (classes == nullptr)
        return true;
    return classes->is(std::ctype_base::alpha, static_cast<wchar_t>(character));
}

} // namespace

bool equalsIgnoreCaseMultibyte(std::string_view a, std::string_view b)
{
    // Two positions, because characters that match may differ in length: the Kelvin sign takes
    // three bytes and the "k" it lowers to takes one.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const Decoded x = decodeAt(a, i);
        const Decoded y = decodeAt(b, j);
        if (lowered(x.character) != lowered(y.character))
            return false;
        i += x.length;
        j += y.length;
    }
    return i == a.size() && j == b.size();
}

std::string toLowerMultibyte(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        appendEncoded(out, lowered(d.character));
        i += d.length;
    }
    return out;
}

std::string capitalizeMultibyte(std::string_view text)
{
    if (text.empty())
        return {};
    const Decoded first = decodeAt(text, 0);
    // A letter whose capital lowers to another letter ("ı" to "I" to "i")
    // stays as it is, so that lowering the result gives the text back.
    const char32_t capital = raised(first.character);
    std::string out;
    appendEncoded(out, lowered(capital) == first.character ? capital : first.character);
    out += text.substr(first.length);
    return out;
}

// ASCII characters pass whatever they are, digits and signs included, and so does an empty text.
bool hasOnlyLettersBeyondAscii(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        if (d.character >= kIllFormedBase)
            return false;
        if (d.character >= 0x80 && !isLetter(d.character))
            return false;
        i += d.length;
    }
    return true;
}

} // namespace gui
