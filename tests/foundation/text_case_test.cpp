#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "text_case.h"

namespace {

TEST(TextCase, EqualIgnoringCaseBeyondAscii)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"ON", "on", true},
        {"\xC3\x84NDERN", "\xC3\xA4ndern", true}, // ÄNDERN, ändern
        {"\xC3\x89LAN", "\xC3\xA9lan", true},     // ÉLAN, élan
        {"\xD0\xA0\xD0\x90\xD0\xA1\xD0\xA5\xD0\x9E\xD0\x94", "\xD1\x80\xD0\xB0\xD1\x81\xD1\x85\xD0\xBE\xD0\xB4",
         true},                              // РАСХОД, расход
        {"\xC3\x84ndern", "andern", false},  // no folding of accents
        {"\xC3\xA4", "\xC3\xA4x", false},    // lengths differ
        {"Gr\xF6\xDF", "GR\xF6\xDF", true},  // ill-formed bytes equal themselves
        {"Gr\xF6\xDF", "GR\xD6\xDF", false}, // and nothing else
        {"\xC3", "\xC3\x84", false},         // a character cut short
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gui::equalsIgnoreCaseMultibyte(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(gui::equalsIgnoreCaseMultibyte(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(TextCase, FoldingDoesNotDependOnTheProcessLocale)
{
    // The program runs in the C locale, in which the C library's own case
    // mapping knows only ASCII.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_TRUE(gui::equalsIgnoreCaseMultibyte("\xC3\x84", "\xC3\xA4"));
    EXPECT_EQ(gui::toLowerMultibyte("\xC3\x84NDERN Gr\xF6\xDF"), "\xC3\xA4ndern gr\xF6\xDF");
    EXPECT_EQ(gui::capitalizeMultibyte("\xC3\xB6sterreich"), "\xC3\x96sterreich");
    EXPECT_EQ(gui::capitalizeMultibyte("english"), "English");
    EXPECT_EQ(gui::capitalizeMultibyte(""), "");
}

TEST(TextCase, LettersBeyondAscii)
{
    EXPECT_TRUE(gui::hasOnlyLettersBeyondAscii("Fran\xC3\xA7"
                                               "ais 1252 (x)"));
    EXPECT_TRUE(gui::hasOnlyLettersBeyondAscii("\xE4\xB8\xAD\xE6\x96\x87")); // 中文
    EXPECT_FALSE(gui::hasOnlyLettersBeyondAscii("\xC2\xBD"));                // ½
    EXPECT_FALSE(gui::hasOnlyLettersBeyondAscii("\xE2\x82\xAC"));            // €
    EXPECT_FALSE(gui::hasOnlyLettersBeyondAscii("Fran\xE7"
                                                "ais"));          // Windows-1252
    EXPECT_FALSE(gui::hasOnlyLettersBeyondAscii("\xC0\x80"));     // overlong
    EXPECT_FALSE(gui::hasOnlyLettersBeyondAscii("\xED\xA0\x80")); // surrogate
}

} // namespace
