/*
 * Tests text values that hold one text per locale name plus a separate default, and the locale
 * texts they are made of. The value's locale decides which text is read and changed, with the
 * first text as fallback and the default when the list is empty. Numbers are turned into text and
 * back by C library rules, whatever the process locale. Records are compared byte for byte, and a
 * failed load must leave the value as it was.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "create_property_value.h"
#include "locale_factory.h"
#include "property_string_value.h"
#include "test_support.h"

namespace {

using foundation_test::recordOf;
using gui::CPropertyStringValue;
using persona::CLocaleString;

// Calls the conversion through the interface, so the same helper serves values built here and
// values returned by the factory.
std::string text(const gui::IPropertyValue& value)
{
    return value.operator std::string();
}

// Loads through the factory, so the record must start with the class name. The classic locale
// matches none of the text names used in these tests.
std::shared_ptr<gui::IPropertyValue> loadValue(const std::string& record)
{
    std::istringstream in(record);
    auto value = gui::createPropertyValue(in, std::locale::classic());
    EXPECT_TRUE(value);
    return value;
}

// German stands first on purpose of the fallback: a value that shows "Flow" must have matched the
// locale, while "Durchfluss" can also mean that nothing matched.
const std::vector<CLocaleString> kGermanFirst = {CLocaleString("German", "Durchfluss"),
                                                 CLocaleString("English", "Flow")};

TEST(LocaleString, RecordReplacesTabsInTheObjectToo)
{
    // Storing changes the object too: after recordOf() its text reads "a b", so object and record
    // agree.
    CLocaleString s("English", "a\tb");
    EXPECT_EQ(recordOf(s), "English\ta b\t");
    EXPECT_EQ(s.getText(), "a b");
    CLocaleString loaded;
    // The blank before the TAB belongs to the text. Only the TAB ends a field, so reading must not
    // split or trim at blanks.
    std::istringstream in("Eng\tlong text \t");
    loaded.load(in, std::locale::classic());
    EXPECT_EQ(loaded, CLocaleString("Eng", "long text "));
}

// Texts hold one shared copy of each locale name; equality and records
// still go by the names' texts.
TEST(LocaleString, TextsOfOneLocaleNameShareItsName)
{
    const CLocaleString made("German", "Durchfluss");
    CLocaleString loaded;
    // Two records stand in one stream, so each load must stop right behind its last TAB. "Germany"
    // begins with "German", which would expose a lookup of shared names by prefix.
    std::istringstream in("German\tFluss\tGermany\tFluss\t");
    loaded.load(in, std::locale::classic());
    CLocaleString other;
    other.load(in, std::locale::classic());

    // Compares addresses, not contents: a loaded and a directly built text must refer to the same
    // name object.
    EXPECT_EQ(&loaded.getLocaleName(), &made.getLocaleName());
    EXPECT_EQ(loaded.getLocaleName(), "German");
    EXPECT_EQ(other.getLocaleName(), "Germany");
    EXPECT_EQ(loaded, CLocaleString("German", "Fluss"));
    EXPECT_FALSE(loaded == other);
    EXPECT_FALSE(loaded == made);
    EXPECT_EQ(CLocaleString().getLocaleName(), "");
    CLocaleString copy = other;
    EXPECT_EQ(recordOf(copy), "Germany\tFluss\t");
}

TEST(StringValue, SingleTextRecordIsExact)
{
    // A value made from one text files it under the application's language, here English, and also
    // takes it as the default.
    CPropertyStringValue value("Flow rate", 0, 16);
    EXPECT_EQ(recordOf(value), "CPropertyStringValue\t1\tEnglish\tFlow rate\tFlow rate\t");
    EXPECT_TRUE(value.isDefault());
    EXPECT_EQ(value.getMaxLength(), 16);
}

TEST(StringValue, StoreLoadStoreGivesIdenticalBytes)
{
    CPropertyStringValue value(kGermanFirst, 0, 16);
    // Only the last field changes. Neither the German nor the English text may be touched by a new
    // default.
    value.setDefault(std::string("Standard"));
    const std::string first = recordOf(value);
    EXPECT_EQ(first, "CPropertyStringValue\t2\tGerman\tDurchfluss\tEnglish\tFlow\tStandard\t");
    auto loaded = loadValue(first);
    EXPECT_EQ(recordOf(*loaded), first);
}

TEST(StringValue, TabsInTextsAreStoredAsBlanks)
{
    CPropertyStringValue value("a\tb", 0, 16);
    value.setDefault(std::string("x\ty"));
    EXPECT_EQ(recordOf(value), "CPropertyStringValue\t1\tEnglish\ta b\tx y\t");
    EXPECT_EQ(text(value), "a b");
    EXPECT_EQ(value.getDefaultText(), "x y");
}

TEST(StringValue, CurrentTextFollowsTheLocale)
{
    CPropertyStringValue value(kGermanFirst, 0, 16);
    EXPECT_EQ(text(value), "Flow"); // English application locale
    value.setLocale(gui::makeLocale("German"));
    EXPECT_EQ(text(value), "Durchfluss");
    // A locale without a text of its own falls back to the first entry, not to the text shown
    // before. Here both are German, and "ENU" then has to find the English entry.
    value.setLocale(gui::makeLocale("Danish")); // no Danish text: the first
    EXPECT_EQ(text(value), "Durchfluss");
    value.setLocale(gui::makeLocale("ENU"));
    EXPECT_EQ(text(value), "Flow");
}

TEST(StringValue, NumberAssignmentsFormatLikeTheCLibrary)
{
    CPropertyStringValue value("x", 0, 16);
    value = 5;
    EXPECT_EQ(text(value), "5");
    value = 1.5F;
    EXPECT_EQ(text(value), "1.500000");
    // An assigned int is written as an unsigned 32-bit number, so -1 becomes 2^32 - 1 =
    // 4294967295.
    value = -1;
    EXPECT_EQ(text(value), "4294967295");
    value = 2.25;
    EXPECT_EQ(text(value), "2.250000");
    value = gui::DWORD{4000000000U};
    EXPECT_EQ(text(value), "4000000000");
    // 2^32 + 7 keeps only its low 32 bits, which leaves 7. The next case shows that these bits are
    // written as signed: -1 stays "-1", unlike the int above.
    value = std::int64_t{(std::int64_t{1} << 32) + 7};
    EXPECT_EQ(text(value), "7");
    value = std::int64_t{-1};
    EXPECT_EQ(text(value), "-1");
    // The time lies above 2147483647, the largest signed 32-bit number, so it would come out
    // negative if it were cut to that type.
    value = gui::CTime(4102444800); // 2100-01-01, past 32 bits
    EXPECT_EQ(text(value), "4102444800");
}

TEST(StringValue, ConversionsReadTheTextLikeAtoiAndAtof)
{
    CPropertyStringValue value("12abc", 0, 16);
    // Reading stops at the first character that does not fit, so "12abc" gives 12 and not an
    // error.
    EXPECT_EQ(static_cast<int>(value), 12);
    value = std::string("-1");
    EXPECT_EQ(value.operator gui::DWORD(), 4294967295U);
    EXPECT_EQ(value.operator std::int64_t(), -1);
    // 4294967296 is 2^32, beyond the int range. Even the 64-bit conversion gives 2147483647, so it
    // is limited to the int range as well.
    value = std::string("4294967296");
    EXPECT_EQ(value.operator int(), 2147483647); // saturates
    EXPECT_EQ(value.operator std::int64_t(), 2147483647);
    value = std::string("2.5e1");
    EXPECT_EQ(value.operator double(), 25.0);
    EXPECT_EQ(value.operator float(), 25.0F);
    // A time is read as a whole number and stops at the point, giving 2, while the floating
    // conversions above read the exponent too and give 25.
    EXPECT_EQ(value.operator gui::CTime().getTime(), 2);
}

TEST(StringValue, ConversionsIgnoreACommaDecimalProcessLocale)
{
    // Under such a locale the C library would write "1,500000" and would read "2.5" as 2, stopping
    // at the point. Records have to stay the same on any machine.
    foundation_test::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be made";
    CPropertyStringValue value("x", 0, 16);
    value = 1.5F;
    EXPECT_EQ(text(value), "1.500000");
    value.setDefault(0.25);
    EXPECT_EQ(value.getDefaultText(), "0.250000");
    value = std::string("2.5");
    EXPECT_EQ(value.operator double(), 2.5);
}

TEST(StringValue, DefaultsAndReset)
{
    // A value built from a list has an empty default, unlike one built from a single text, so it
    // does not start at its default and a reset empties it.
    CPropertyStringValue fromList(kGermanFirst, 0, 16);
    EXPECT_FALSE(fromList.isDefault());
    fromList.resetToDefault();
    EXPECT_EQ(text(fromList), "");
    EXPECT_TRUE(fromList.isDefault());

    CPropertyStringValue value("x", 0, 16);
    // A default int is written as signed: -3 gives "-3", whereas assigning -1 as a value gives
    // 4294967295.
    value.setDefault(-3);
    EXPECT_EQ(value.getDefaultText(), "-3");
    value.setDefault(gui::DWORD{4294967295U});
    EXPECT_EQ(value.getDefaultText(), "4294967295");
    value.setDefault(1.5F);
    EXPECT_EQ(value.getDefaultText(), "1.500000");
    value.resetToDefault();
    EXPECT_EQ(text(value), "1.500000");
}

TEST(StringValue, EmptyListStoresLoadsAndShowsTheDefault)
{
    CPropertyStringValue empty;
    empty.setDefault(std::string("none"));
    const std::string record = recordOf(empty);
    // With no texts, the count 0 is followed directly by the default, which is also what the value
    // shows.
    EXPECT_EQ(record, "CPropertyStringValue\t0\tnone\t");

    auto loaded = loadValue(record); // loads with another locale: must not throw
    EXPECT_EQ(text(*loaded), "none");
    EXPECT_TRUE(loaded->isDefault());
    EXPECT_NO_THROW(loaded->setLocale(gui::makeLocale("German")));
    EXPECT_EQ(recordOf(*loaded), record);

    *loaded = std::string("set"); // an assignment gives it a first text
    EXPECT_EQ(text(*loaded), "set");
    // The new first text is filed under the locale set just before, German, and the default "none"
    // is left alone.
    EXPECT_EQ(recordOf(*loaded), "CPropertyStringValue\t1\tGerman\tset\tnone\t");
}

// Loading with the classic locale does not fail when nothing matches. The first text is shown
// until setLocale() picks another one.
TEST(StringValue, LoadedValueShowsFirstTextUntilItsLocaleChanges)
{
    auto loaded = loadValue("CPropertyStringValue\t2\tGerman\tDurchfluss\tEnglish\tFlow\t\t");
    EXPECT_EQ(text(*loaded), "Durchfluss"); // classic locale matches no text
    loaded->setLocale(gui::applicationLocale());
    EXPECT_EQ(text(*loaded), "Flow");
}

// Each bad record is loaded into a value with known content, whose record must be the same
// afterwards.
TEST(StringValue, BadRecordsThrowAndLeaveTheValueAsItWas)
{
    const std::string good = "2\tGerman\tDurchfluss\tEnglish\tFlow\tStandard\t";
    const char* const corrupt[] = {
        "x\tGerman\tA\tB\t",            // malformed count
        "4000000000\tGerman\tA\tB\t",   // absurd count
        "2\tGerman\tA\t\tB\tdefault\t", // empty locale name
        "1\tGer;man\tA\tdefault\t",     // malformed locale name
    };
    std::vector<std::string> records(std::begin(corrupt), std::end(corrupt));
    // The last cut removes only the closing TAB of the default, which already makes the record
    // incomplete.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        records.push_back(good.substr(0, cut)); // every truncation

    for (const auto& record : records) {
        CPropertyStringValue value("keep", 0, 16);
        const std::string before = recordOf(value);
        std::istringstream in(record);
        try {
            value.load(in, std::locale::classic());
            ADD_FAILURE() << "loaded: " << record;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // The prefix depends on the level that failed: the list and its default report as the
            // value, a single entry as the locale text.
            EXPECT_TRUE(what.rfind("CPropertyStringValue::load -- ", 0) == 0 ||
                        what.rfind("CLocaleString::load -- ", 0) == 0)
                << what;
        }
        EXPECT_EQ(recordOf(value), before) << record;
    }
}

TEST(StringValue, FieldsLongerThanTheOldBuffersLoad)
{
    // The length limit of 16 used in other tests does not apply to loading. The same long text is
    // stored as the default, so any cut in one of them would make isDefault() false.
    const std::string longText(60000, 't');
    auto loaded = loadValue("CPropertyStringValue\t1\tEnglish\t" + longText + "\t" + longText + "\t");
    EXPECT_EQ(text(*loaded), longText);
    EXPECT_TRUE(loaded->isDefault());
}

} // namespace

namespace {

TEST(StringValue, RecordWithALanguageNameBeyondAsciiLoads)
{
    // "Français" / "Débit" before "English" / "Flow", as a French-first
    // description writes them.
    const std::string record = "2\tFran\xC3\xA7"
                               "ais\tD\xC3\xA9"
                               "bit\tEnglish\tFlow\t\t";
    CPropertyStringValue value;
    std::istringstream is(record);
    value.load(is, std::locale::classic());
    // The match must get past a first entry whose name holds bytes outside ASCII before it finds
    // the English one.
    value.setLocale(gui::applicationLocale());
    EXPECT_EQ(static_cast<std::string>(value), "Flow");
    value.setLocale(gui::makeLocale("French"));
    // The literal is split because a hex escape takes in all hex digits that follow: written in
    // one piece, the 'b' of "bit" would become part of the escape.
    EXPECT_EQ(static_cast<std::string>(value), "D\xC3\xA9"
                                               "bit");
    EXPECT_EQ(recordOf(value), std::string("CPropertyStringValue\t") + record);
}

} // namespace
