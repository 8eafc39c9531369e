/*
 * Pins down how gui::makeLocale, canonicalLocaleName and localeKey turn the many spellings of a
 * language into one locale and one stored name. The tests go from equal spellings and refused
 * names to letters beyond ASCII, and then to the rule that a canonical name fed back in gives
 * itself. Two helpers carry that rule: canonicalOf turns a refusal into an empty optional, and
 * expectFixedPoint canonicalises twice and compares. The last test changes the application's
 * locale, which outlives a single call, so it ends by putting English back.
 */
#include <gtest/gtest.h>

#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "language_facet.h"
#include "locale_factory.h"

namespace {

TEST(LocaleFactory, SpellingsOfOneLanguageGiveEqualLocales)
{
    const std::locale english = gui::makeLocale("English");
    // Case, short codes, a country after "_" or "-" and a code page after "." must all drop out:
    // "en_US.UTF-8" and "English_United States.1252" both end as "English".
    for (const char* name : {"english", "ENGLISH", "Eng", "ENU", "en", "en_US.UTF-8", "English_United States.1252",
                             "english-us", "American"}) {
        EXPECT_EQ(gui::makeLocale(name), english) << name;
        EXPECT_EQ(gui::canonicalLocaleName(name), "English") << name;
    }
    EXPECT_NE(gui::makeLocale("German"), english);
    EXPECT_EQ(gui::makeLocale("German_Germany.1252"), gui::makeLocale("deu"));
    EXPECT_NE(gui::makeLocale("Danish"), gui::makeLocale("German"));
}

TEST(LocaleFactory, CopiesCompareEqual)
{
    const std::locale a = gui::makeLocale("English");
    // std::locale counts two locales as equal when one is a copy of the other or both carry the
    // same name, so equality has to survive copy construction here and assignment below.
    const std::locale b = a; // NOLINT(performance-unnecessary-copy-initialization)
    std::locale c;
    c = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(gui::localeKey(c), "English");
}

TEST(LocaleFactory, UnknownButWellFormedNameGetsALanguageOfItsOwn)
{
    const std::locale klingon = gui::makeLocale("Klingon");
    // An unlisted name goes through the same steps as a known one: the country and code page are
    // cut off and the case is evened out, which leaves "Klingon" for both spellings.
    EXPECT_EQ(gui::makeLocale("KLINGON_Empire.1252"), klingon);
    EXPECT_NE(klingon, gui::makeLocale("English"));
    EXPECT_EQ(gui::localeKey(klingon), "Klingon");
}

TEST(LocaleFactory, EmptyOrMalformedNamesThrow)
{
    // Each entry breaks one rule: blanks at either end, a control character, digits alone, bytes
    // that are not UTF-8, a symbol among the letters, or too great a length. "é" with 127 times
    // "a" is 128 characters but 129 bytes. Some literals are split because a hex escape takes
    // every hex digit that follows: the "a" of "ais" would otherwise become part of the escape.
    for (const std::string& name :
         {std::string(), std::string(" English"), std::string("English "), std::string("Eng\tlish"),
          std::string("1252"),
          std::string("Fran\xE7"
                      "ais"),      // Windows-1252, not UTF-8
          std::string("Fran\xC3"), // a character cut short
          std::string("Fran\xC2\xBD"
                      "ais"),                  // "½" is no letter
          std::string("\xC3\xA9\xE2\x82\xAC"), // "é€"
          std::string("\xC3\xA9" + std::string(127, 'a')), std::string("a;rm -rf"), std::string(300, 'a')}) {
        EXPECT_THROW(gui::makeLocale(name), std::runtime_error) << name;
    }
}

TEST(LocaleFactory, NamesWithLettersBeyondAsciiAreLanguagesMatchedWithoutCase)
{
    struct Case {
        const char* name;
        const char* key;
    };
    // Keys have a capital first letter and small letters after it, beyond ASCII too:
    // "öSTERREICHISCH" gives "Österreichisch". Known languages written in their own tongue map to
    // the English name, as "Français" does to "French".
    const Case cases[] = {
        {"Fran\xC3\xA7"
         "ais",
         "French"},
        {"FRAN\xC3\x87"
         "AIS",
         "French"},
        {"fran\xC3\xA7"
         "ais_Canada.1252",
         "French"},
        {"Espa\xC3\xB1"
         "ol",
         "Spanish"},
        {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", // Ελληνικά
         "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
        {"\xCE\xB5\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC", // ελληνικά
         "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC"},
        {"\xC3\x96sterreichisch", "\xC3\x96sterreichisch"}, // Österreichisch
        {"\xC3\xB6STERREICHISCH", "\xC3\x96sterreichisch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::locale loc = gui::makeLocale(c.name);
        EXPECT_EQ(gui::localeKey(loc), c.key);
        EXPECT_EQ(gui::canonicalLocaleName(c.name), c.key);
        EXPECT_EQ(loc, gui::makeLocale(c.key));
    }
    EXPECT_NE(gui::makeLocale("Fran\xC3\xA7"
                              "ais"),
              gui::makeLocale("English"));
}

TEST(LocaleFactory, LocalesKeepClassicNumbers)
{
    const std::locale german = gui::makeLocale("German");
    // Selecting German must not bring in a decimal comma or digit grouping, so numbers written
    // with this locale keep their classic form; the language travels in the facet checked below.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(german).decimal_point(), '.');
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(german).grouping(), "");
    EXPECT_TRUE(std::has_facet<gui::CLanguageFacet>(german));
}

TEST(LocaleFactory, ClassicLocaleKeepsItsName)
{
    EXPECT_EQ(gui::localeKey(std::locale::classic()), "C");
    EXPECT_EQ(gui::makeLocale("C"), std::locale::classic());
    EXPECT_EQ(gui::makeLocale("POSIX"), std::locale::classic());
}

// The canonical name of a canonical name is that name itself: records store
// canonical names and file what they read under canonicalLocaleName again.
// Gives the canonical name, or nothing for a name that is refused.
std::optional<std::string> canonicalOf(const std::string& name)
{
    // Only std::runtime_error counts as a refusal; any other exception passes through and fails
    // the test that called.
    try {
        return gui::canonicalLocaleName(name);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A refused name passes without a check, since the rule concerns only names that are accepted.
// ASSERT_TRUE leaves just this function, so a caller that wants to stop at a failure has to look
// for it itself.
void expectFixedPoint(const std::string& name)
{
    const std::optional<std::string> once = canonicalOf(name);
    if (!once)
        return;
    const std::optional<std::string> twice = canonicalOf(*once);
    ASSERT_TRUE(twice.has_value()) << "canonical name of \"" << name << "\" is refused: \"" << *once << '"';
    EXPECT_EQ(*twice, *once) << "name \"" << name << '"';
}

// Encodes one code point as UTF-8, without checking for surrogates, which the caller has to leave
// out. For example 0x23A takes the two-byte branch: 0x23A >> 6 is 8, giving 0xC8, and the low six
// bits 0x3A give 0xBA.
std::string utf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

TEST(LocaleFactory, TrickyNamesKeepTheirLanguageThroughACanonicalName)
{
    struct Case {
        std::string name;
        std::string canonical;
    };
    // The first letter is made a capital only where that keeps it the same letter. "é" becomes
    // "É", which lowers back to "é"; "ı" would become "I" and then "i", turning "ıT" into the code
    // for Italian, so it stays as it is.
    const Case cases[] = {
        {"\xC4\xB1T", "\xC4\xB1t"},           // "ıT": dotless i, whose capital "I" lowers to "i"
        {"\xC4\xB1talian", "\xC4\xB1talian"}, // "ıtalian" is not Italian
        {"\xC5\xBF"
         "wedish",
         "\xC5\xBF"
         "wedish"},               // "ſwedish": long s, capital "S"
        {"\xC4\xB0t", "Italian"}, // "İt": capital dotted I lowers to "i"
        {"\xC3\x9F"
         "a",
         "\xC3\x9F"
         "a"},                                  // "ßa": no single capital
        {"\xC7\x85x", "\xC7\x84x"},             // "ǅx": title case to capital
        {"\xC3\xA9tranger", "\xC3\x89tranger"}, // "étranger"
        {"IT", "Italian"},
        {"it_IT.UTF-8", "Italian"},
        {"Foo _Bar", "Foo"}, // blanks before the country
        {"posix", "C"},
        {"Klingon (Empire)", "Klingon (empire)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gui::canonicalLocaleName(c.name), c.canonical);
        EXPECT_EQ(gui::canonicalLocaleName(c.canonical), c.canonical);
    }
    EXPECT_NE(gui::makeLocale("\xC4\xB1T"), gui::makeLocale("Italian"));
    EXPECT_EQ(gui::makeLocale("\xC4\xB1T"), gui::makeLocale("\xC4\xB1t"));
}

TEST(LocaleFactory, NameThatLengthensWhenLoweredIsRefusedOnceItIsTooLong)
{
    // "Ⱥ" (two bytes) lowers to "ⱥ" (three bytes).
    std::string name;
    // Counted as given, the name has 128 bytes; with the first letter kept as a capital and 63
    // lowered to three bytes each it would grow to 2 + 63 * 3 = 191. The length therefore has to
    // be checked after lowering as well.
    for (int i = 0; i < 64; ++i)
        name += "\xC8\xBA";
    ASSERT_EQ(name.size(), 128u);
    EXPECT_THROW(gui::canonicalLocaleName(name), std::runtime_error);
    // 84 bytes are 42 whole letters, so the cut splits none of them. One stays at two bytes and 41
    // grow to three, 125 bytes in all, which is still accepted.
    const std::string shorter = name.substr(0, 84);
    EXPECT_EQ(gui::canonicalLocaleName(shorter).size(), 2u + 41u * 3u);
    expectFixedPoint(shorter);
}

TEST(LocaleFactory, EveryCharacterGivesACanonicalNameThatIsItsOwn)
{
    // Every letter of the first two planes as a name's first letter, in the
    // middle and at its end, beside letters that fold in odd ways. (Names
    // with other characters beyond ASCII are refused before any folding.)
    const std::locale unicodeLocale("C.UTF-8");
    // The test needs the system to provide "C.UTF-8", as the std::locale constructor throws
    // otherwise, and a wchar_t wide enough for code points above 0xFFFF.
    const auto& unicode = std::use_facet<std::ctype<wchar_t>>(unicodeLocale);
    for (char32_t c = 0x41; c < 0x20000; ++c) {
        // Surrogates are not characters and have no UTF-8 form. Below 0x80 nothing is skipped, so
        // signs such as "[" are tried too; if they are refused, expectFixedPoint lets them pass.
        if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && !unicode.is(std::ctype_base::alpha, static_cast<wchar_t>(c))))
            continue;
        const std::string letter = utf8(c);
        for (const std::string& name :
             {letter, letter + "T", "a" + letter, "\xC4\xB1" + letter + "k", letter + letter + "_" + letter}) {
            expectFixedPoint(name);
            // Stops at the first bad letter; without this, one broken folding rule could report
            // failures for thousands of names.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(ApplicationLocale, IsEnglishUnlessSet)
{
    EXPECT_EQ(gui::applicationLocale(), gui::makeLocale("english"));
    gui::setApplicationLocale(gui::makeLocale("German"));
    EXPECT_EQ(gui::localeKey(gui::applicationLocale()), "German");
    // Put back so that tests run later in the same process find the English default they count on.
    gui::setApplicationLocale(gui::makeLocale("english"));
    EXPECT_EQ(gui::localeKey(gui::applicationLocale()), "English");
}

} // namespace
