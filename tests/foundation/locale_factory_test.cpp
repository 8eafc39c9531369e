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
    for (const std::string& name : {std::string(), std::string(" English"), std::string("English "),
                                    std::string("Eng\tlish"), std::string("1252"),
                                    std::string("Fran\xC3\xA7"
                                                "ais"),
                                    std::string("a;rm -rf"), std::string(300, 'a')}) {
        EXPECT_THROW(gui::makeLocale(name), std::runtime_error) << name;
    }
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
