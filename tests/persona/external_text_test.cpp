/*
 * Pins down how text of unknown encoding becomes UTF-8: bytes that are valid UTF-8 pass through,
 * less a leading byte-order mark, and any other sequence is read as a whole as Windows-1252, one
 * character per byte.
 */
#include <gtest/gtest.h>

#include "external_text.h"

namespace persona {
namespace {

TEST(ExternalText, ValidUtf8IsKept)
{
    EXPECT_EQ(decodeExternalText("Zählwerk €"), "Zählwerk €");
    EXPECT_EQ(decodeExternalText("\xEF\xBB\xBFtext"), "text");
    EXPECT_EQ(decodeExternalText("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(decodeExternalText(""), "");
}

TEST(ExternalText, AnythingElseIsWindows1252)
{
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    // The five bytes without a Windows-1252 character become the control character of the same
    // number: 0x81 is U+0081, in UTF-8 C2 81.
    const Case cases[] = {
        {"Z\xE4hlwerk", "Zählwerk"},
        {"\x80 \x9F \xFF", "€ Ÿ ÿ"},
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"\xC0\xAF", "À¯"},                        // overlong '/'
        {"\xED\xA0\x80", "í\xC2\xA0\xE2\x82\xAC"}, // a surrogate: í, no-break space, €
        {"\xC3", "Ã"},                             // cut sequence
        {"\xF4\x90\x80\x80", "ô\xC2\x90€€"},       // above U+10FFFF
        {"\xEF\xBB\xBF\xE4", "ï»¿ä"},              // a byte-order mark does not make it UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(isValidUtf8(c.bytes)) << c.utf8;
        EXPECT_EQ(decodeExternalText(c.bytes), c.utf8);
        EXPECT_TRUE(isValidUtf8(decodeExternalText(c.bytes)));
    }
}

} // namespace
} // namespace persona
