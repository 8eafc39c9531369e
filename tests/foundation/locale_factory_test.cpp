#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "language_facet.h"
#include "locale_factory.h"

namespace {

TEST(LocaleFactory, SpellingsOfOneLanguageGiveEqualLocales)
{
    const std::locale english = gui::makeLocale("English");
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
    EXPECT_EQ(gui::makeLocale("KLINGON_Empire.1252"), klingon);
    EXPECT_NE(klingon, gui::makeLocale("English"));
    EXPECT_EQ(gui::localeKey(klingon), "Klingon");
}

TEST(LocaleFactory, EmptyOrMalformedNamesThrow)
{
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

TEST(ApplicationLocale, IsEnglishUnlessSet)
{
    EXPECT_EQ(gui::applicationLocale(), gui::makeLocale("english"));
    gui::setApplicationLocale(gui::makeLocale("German"));
    EXPECT_EQ(gui::localeKey(gui::applicationLocale()), "German");
    gui::setApplicationLocale(gui::makeLocale("english"));
    EXPECT_EQ(gui::localeKey(gui::applicationLocale()), "English");
}

} // namespace
