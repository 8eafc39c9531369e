/*
 * Checks how a parameter group keeps one name per language and how it survives being stored as a
 * tab-separated record and loaded again. Names are filed under a canonical language name, so
 * adding, looking up and loading all accept other spellings of the same language. Loading works on
 * an existing group: it replaces the number, adds names for new languages and leaves existing
 * names alone. A record that cannot be read in full throws and leaves the group as it was.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "application_locale.h"
#include "locale_factory.h"
#include "parameter_group.h"

namespace persona {
namespace {

std::string stored(CParameterGroup group)
{
    std::ostringstream os;
    group.store(os, gui::applicationLocale());
    return os.str();
}

// Takes the group by reference, so tests can see what loading does to names and numbers that are
// already there.
void loadInto(CParameterGroup& group, const std::string& record)
{
    std::istringstream is(record);
    group.load(is, gui::applicationLocale());
}

CParameterGroup flowGroup()
{
    CParameterGroup group(3);
    // German is added before English, so a record that lists English first shows sorting and not
    // the order of adding.
    group.addName(gui::makeLocale("German"), "Durchfluss");
    group.addName(gui::makeLocale("English"), "Flow");
    return group;
}

TEST(ParameterGroup, StoresNamesSortedByLanguage)
{
    // The record holds the number, the count of names and then a language and a name for each.
    // Every field ends with a tab, the last one too.
    EXPECT_EQ(stored(flowGroup()), "3\t2\tEnglish\tFlow\tGerman\tDurchfluss\t");
}

TEST(ParameterGroup, GroupWithoutNamesStoresNumberAndZero)
{
    EXPECT_EQ(stored(CParameterGroup(7)), "7\t0\t");
    EXPECT_EQ(stored(CParameterGroup(-1)), "-1\t0\t");
}

TEST(ParameterGroup, RoundTrip)
{
    const std::string record = stored(flowGroup());
    CParameterGroup copy;
    loadInto(copy, record);
    EXPECT_EQ(copy, flowGroup());
    EXPECT_EQ(copy.getNumber(), 3);
    EXPECT_EQ(copy.getName(gui::applicationLocale()), "Flow");
    // Storing the copy gives the same bytes, so repeated saving does not alter a record.
    EXPECT_EQ(stored(copy), record);
}

TEST(ParameterGroup, SpellingsOfOneLanguageShareOneName)
{
    CParameterGroup group(0);
    // All three spellings mean English. The first name added stays, and the later ones are dropped
    // without an error.
    group.addName(gui::makeLocale("Eng"), "Flow");
    group.addName(gui::makeLocale("English_United States.1252"), "Second");
    group.addName(gui::makeLocale("ENU"), "Third");
    EXPECT_EQ(group.getNames().size(), 1u);
    EXPECT_EQ(group.getName(gui::makeLocale("english")), "Flow");
}

TEST(ParameterGroup, NameForAMissingLocaleThrows)
{
    CParameterGroup group(1);
    group.addName(gui::makeLocale("German"), "Zählwerke");
    EXPECT_EQ(group.getName(gui::makeLocale("Deu")), "Zählwerke");
    try {
        group.getName(gui::applicationLocale()); // English unless a test changed it
        // Without this line the test would pass even if nothing were thrown.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CParameterGroup::getName -- no name defined for that locale");
    }
}

TEST(ParameterGroup, LoadFilesOtherSpellingsUnderTheCanonicalName)
{
    CParameterGroup group;
    // "deu" is filed under German. "!!" is no language name that can be brought into canonical
    // form, so it is kept as the key and looked up directly in the map.
    loadInto(group, "2\t3\tEnglish_United States.1252\tTotals\tdeu\tZähler\t!!\tkept as stored\t");
    EXPECT_EQ(group.getNumber(), 2);
    EXPECT_EQ(group.getName(gui::makeLocale("English")), "Totals");
    EXPECT_EQ(group.getName(gui::makeLocale("German")), "Zähler");
    EXPECT_EQ(group.getNames().at("!!"), "kept as stored");
}

TEST(ParameterGroup, LoadAddsToExistingNamesAndReplacesTheNumber)
{
    CParameterGroup group(9);
    group.addName(gui::makeLocale("English"), "Old");
    // The number 9 becomes 4 and German is new, but English already has a name, so "New" is
    // dropped and "Old" stays.
    loadInto(group, "4\t2\tEnglish\tNew\tGerman\tNeu\t");
    EXPECT_EQ(group.getNumber(), 4);
    EXPECT_EQ(group.getName(gui::makeLocale("English")), "Old");
    EXPECT_EQ(group.getName(gui::makeLocale("German")), "Neu");
}

TEST(ParameterGroup, LongNamesLoad)
{
    // At 300 characters, a name cut to a 255-character buffer would come back shorter and fail the
    // comparison.
    const std::string longName(300, 'n');
    CParameterGroup group(1);
    group.addName(gui::makeLocale("English"), longName);
    CParameterGroup copy;
    loadInto(copy, stored(group));
    EXPECT_EQ(copy.getName(gui::makeLocale("English")), longName);
}

TEST(ParameterGroup, TabInANameIsStoredAsABlank)
{
    CParameterGroup group(1);
    // Tabs separate the fields, so a stored tab would split this name in two and shift all that
    // follows. Only the record gets the blank; the group in memory keeps the tab.
    group.addName(gui::makeLocale("English"), "Flow\tand more");
    EXPECT_EQ(stored(group), "1\t1\tEnglish\tFlow and more\t");
    EXPECT_EQ(group.getName(gui::makeLocale("English")), "Flow\tand more");
}

TEST(ParameterGroup, NamesOfEveryLanguageSurviveSaveAndReload)
{
    // Language names whose case folds oddly, beside the languages they could
    // be mistaken for; each keeps its own name through any number of saves.
    const std::string record = "5\t8\t"
                               "\xC4\xB1T\tdotless\t" // "ıT"
                               "Italian\tGruppo\t"
                               "\xC5\xBF"
                               "wedish\tlong s\t" // "ſwedish"
                               "Swedish\tGrupp\t"
                               "\xC3\x9F"
                               "a\tsharp s\t" // "ßa"
                               "Foo _Bar\tfoo\t"
                               "\xC7\x85x\ttitle case\t" // "ǅx"
                               "!!\tmalformed\t";
    CParameterGroup group;
    loadInto(group, record);
    ASSERT_EQ(group.getNames().size(), 8u);
    EXPECT_EQ(group.getName(gui::makeLocale("\xC4\xB1T")), "dotless");
    EXPECT_EQ(group.getName(gui::makeLocale("Italian")), "Gruppo");
    EXPECT_EQ(group.getName(gui::makeLocale("\xC5\xBF"
                                            "wedish")),
              "long s");
    EXPECT_EQ(group.getName(gui::makeLocale("Swedish")), "Grupp");
    // "Foo _Bar" is found as "Foo", so the part from the underscore on does not belong to the
    // language name.
    EXPECT_EQ(group.getName(gui::makeLocale("Foo")), "foo");

    CParameterGroup reloaded;
    loadInto(reloaded, stored(group));
    EXPECT_EQ(reloaded, group);
    // A second save and load would reveal a key that changes a little each time, which a single
    // round trip could miss.
    CParameterGroup again;
    loadInto(again, stored(reloaded));
    EXPECT_EQ(stored(again), stored(group));
}

TEST(ParameterGroup, BadRecordsThrowAndChangeNothing)
{
    // The records lack a count, lack the last name, have a number that is no number, a negative
    // count, or a last field without its closing tab. One announces 4000000000 names and brings
    // one; it too must end in a std::runtime_error, since a std::bad_alloc would escape the catch
    // below.
    const std::string bad[] = {
        "",
        "3\t",
        "3\t2\tEnglish\tFlow\tGerman\t",
        "x\t0\t",
        "3\t-1\t",
        "3\t4000000000\tEnglish\tFlow\t",
        "3\t1\tEnglish\tFlow",
    };
    for (const std::string& record : bad) {
        // Each record gets a new group, so damage done by one cannot be blamed on the next.
        CParameterGroup group = flowGroup();
        try {
            loadInto(group, record);
            ADD_FAILURE() << "no exception for: " << record;
        } catch (const std::runtime_error& error) {
            // Searching backwards from position 0 can only match at the very start, so this checks
            // the prefix and leaves the rest of the message open.
            EXPECT_EQ(std::string(error.what()).rfind("CParameterGroup::load -- ", 0), 0u) << error.what();
        }
        // Loading may change the group only after the whole record has been read, even when the
        // number and the first name were good.
        EXPECT_EQ(group, flowGroup());
    }
}

} // namespace
} // namespace persona
