/*
 * Checks a property value made of an integer key and a table of items, where an item pairs a key
 * with texts in several languages. Assignments look up the new text or number in that table, and
 * conversions read the item under the current key, so a key without an item makes either fail with
 * a fixed message. An unknown text or time leaves the value alone, while an unknown number moves
 * it to a "Not Defined" item. Later tests cover languages, defaults, copies and the tab-separated
 * record that store writes and load or createPropertyValue reads back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "create_property_value.h"
#include "locale_factory.h"
#include "property.h"
#include "property_enumerated_string_value.h"
#include "test_support.h"

namespace gui {
namespace {

using foundation_test::errorOf;

using persona::CLocaleString;

// Shared by int, DWORD, 64-bit, float and double assignments, although the text names DWORD. Text
// and CTime assignments have messages of their own.
constexpr const char* kNumberRefused =
    "CPropertyEnumeratedStringValue::operator = (DWORD rhs) -- Invalid index or empty map";

// The order of the texts counts: an item that lacks the wanted language shows its first text, here
// the English one.
CPropertyEnumeratedStringValueItem item(int key, const char* english, const char* german)
{
    return CPropertyEnumeratedStringValueItem(key,
                                              std::vector<CLocaleString>{{"English", english}, {"German", german}});
}

// A switch as a meter description gives it: 0 Off, 1 On, in two languages.
CPropertyEnumeratedStringValue onOff(int key = 0)
{
    // The key is accepted before any item exists. It also becomes the default key, which is why
    // onOff(1) reports isDefault() straight away.
    CPropertyEnumeratedStringValue value(key);
    value.addItem(item(0, "Off", "Aus"));
    value.addItem(item(1, "On", "Ein"));
    return value;
}

std::string stored(IPropertyValue& value)
{
    std::ostringstream os;
    // The output starts with the type name, and a tab closes each field including the last, so the
    // expected strings end in a tab.
    value.store(os, applicationLocale());
    return os.str();
}

// Texts are compared whole and in the language being shown: "On " fails on its trailing blank and
// "Ein" because the value shows English. Ignoring case reaches past ASCII into accented Latin and
// Cyrillic letters in UTF-8, so lowering single ASCII bytes would not be enough. Malformed UTF-8
// has to end in the ordinary refusal as well.
TEST(EnumeratedValue, TextAssignmentIgnoresCaseAndRefusesUnknownTexts)
{
    struct Case {
        const char* text;
        // -1 would be ambiguous as a mark, because it is the key of the "Not Defined" item.
        int key; // -2: refused
    };
    const Case cases[] = {
        {"On", 1},
        {"on", 1},
        {"ON", 1},
        {"oFF", 0},
        {"Ein", -2},
        {"maybe", -2},
        {"", -2},
        {"On ", -2},
        {"\xC3\x84NDERN", 2},                                    // ÄNDERN
        {"\xC3\xA4ndern", 2},                                    // ändern
        {"\xC3\x84nDeRn", 2},                                    // ÄnDeRn
        {"andern", -2},                                          // no accent folding
        {"\xC3\x89LAN", 3},                                      // ÉLAN
        {"\xD0\xA0\xD0\x90\xD0\xA1\xD0\xA5\xD0\x9E\xD0\x94", 4}, // РАСХОД
        {"\xD1\x80\xD0\xB0\xD1\x81\xD1\x85\xD0\xBE\xD0\xB4", 4}, // расход
        {"\xC3", -2},                                            // cut short
        {"\xC4NDERN", -2},                                       // Windows-1252 Ä
    };
    for (const auto& c : cases) {
        auto value = onOff(1);
        value.addItem(CPropertyEnumeratedStringValueItem(2, "\xC3\xA4ndern"));
        value.addItem(CPropertyEnumeratedStringValueItem(3, "\xC3\xA9lan"));
        value.addItem(CPropertyEnumeratedStringValueItem(4, "\xD0\xA0\xD0\xB0\xD1\x81\xD1\x85\xD0\xBE\xD0\xB4"));
        // Moves the key from 1 to 0, so a row expecting 1 to 4 proves a real change and a refused
        // row has a known key to keep.
        value = std::string("Off");
        if (c.key == -2) {
            EXPECT_EQ(errorOf<std::range_error>([&] { value = std::string(c.text); }),
                      "CPropertyEnumeratedStringValue::operator=(const CString&) -- Invalid index "
                      "or empty map")
                << c.text;
            // A refused text keeps the old key, unlike a refused number, which selects -1.
            EXPECT_EQ(static_cast<int>(value), 0) << c.text;
        } else {
            value = std::string(c.text);
            EXPECT_EQ(static_cast<int>(value), c.key) << c.text;
        }
    }
}

// Fractions are cut toward zero: 1.9 selects 1, and both 0.5 and -0.9 select 0. For 64-bit numbers
// the low 16 bits decide: 65537 is 0x10001 and gives 1, 65536 is 0x10000 and gives 0, and -65535
// ends in 0x0001 in two's complement and gives 1 again.
TEST(EnumeratedValue, NumbersSelectByKey64BitNumbersByTheirLow16Bits)
{
    struct Case {
        const char* what;
        std::function<void(CPropertyEnumeratedStringValue&)> assign;
        int key;
    };
    const Case cases[] = {
        {"int 1", [](auto& v) { v = 1; }, 1},
        {"DWORD 1", [](auto& v) { v = DWORD{1}; }, 1},
        {"double 1.9", [](auto& v) { v = 1.9; }, 1},
        {"float 0.5", [](auto& v) { v = 0.5F; }, 0},
        {"double -0.9", [](auto& v) { v = -0.9; }, 0},
        {"int64 1", [](auto& v) { v = std::int64_t{1}; }, 1},
        {"int64 65537", [](auto& v) { v = std::int64_t{65537}; }, 1},
        {"int64 65536", [](auto& v) { v = std::int64_t{65536}; }, 0},
        {"int64 -65535", [](auto& v) { v = std::int64_t{-65535}; }, 1},
        {"int64 2^40+1", [](auto& v) { v = (std::int64_t{1} << 40) + 1; }, 1},
        {"CTime 1", [](auto& v) { v = CTime(1); }, 1},
    };
    for (const auto& c : cases) {
        auto value = onOff(0);
        value = std::string("On");
        value = std::string("Off");
        // Leaves the value on the key that is not expected: rows for 0 start at "On", rows for 1
        // at "Off". An assignment that did nothing would therefore fail.
        if (c.key == 0)
            value = std::string("On");
        c.assign(value);
        EXPECT_EQ(static_cast<int>(value), c.key) << c.what;
        // A number that is found must not add the "Not Defined" item, so the table stays at two.
        EXPECT_EQ(value.getItems().size(), 2U) << c.what;
    }
}

// The refusal throws, yet it also changes the value: the key becomes -1 and an item for it joins
// the table. Callers that catch the error therefore hold a value that still converts to text and
// int.
TEST(EnumeratedValue, UnknownNumberSelectsNotDefinedAndKeepsTheItems)
{
    auto value = onOff(0);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = 7; }), kNumberRefused);
    EXPECT_EQ(static_cast<std::string>(value), "Not Defined");
    EXPECT_EQ(static_cast<int>(value), -1);
    // Off and On plus the new item under -1.
    ASSERT_EQ(value.getItems().size(), 3U);
    EXPECT_EQ(value.getItems().at(0).getText(), "Off");
    EXPECT_EQ(value.getItems().at(1).getText(), "On");
    // The added item carries one text, filed under the application's language, so its locale name
    // has to equal that locale's key.
    EXPECT_EQ(value.getItems().at(-1).getTexts().at(0).getLocaleName(), localeKey(applicationLocale()));

    // The refusal is not final: the original items are still there and can be selected again.
    value = 1;
    EXPECT_EQ(static_cast<std::string>(value), "On");

    // Every numeric kind takes the same road with the same text; the item -1
    // is added only once.
    const std::vector<std::function<void()>> assignments = {
        [&] { value = DWORD{7}; },
        [&] { value = 7.5; },
        [&] { value = 7.5F; },
        [&] { value = std::int64_t{65543}; },
        [&] { value = std::nan(""); }, // no key at all
        [&] { value = 1e12; },         // beyond int
        [&] { value = -std::numeric_limits<float>::infinity(); },
    };
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        // Leaves -1 first, so that "Not Defined" below is the result of this assignment and not of
        // the previous round. 65543 is 65536 + 7, so its low 16 bits give the unknown key 7. NaN,
        // 1e12 and infinity need a range check before the cast, since converting them to int is
        // undefined in C++.
        value = 0;
        EXPECT_EQ(errorOf<std::range_error>(assignments[i]), kNumberRefused) << i;
        EXPECT_EQ(static_cast<std::string>(value), "Not Defined") << i;
        EXPECT_EQ(value.getItems().size(), 3U) << i;
    }
}

// Time keys differ from the other numbers in two ways: a refusal leaves key and items as they
// were, and the message names CTime.
TEST(EnumeratedValue, UnknownTimeKeyChangesNothing)
{
    auto value = onOff(1);
    EXPECT_EQ(errorOf<std::range_error>([&] { value = CTime(7); }),
              "CPropertyEnumeratedStringValue::operator = (CTime rhs) -- Invalid index or empty map");
    // 2^32 + 1 would become the valid key 1 if the time were cut to 32 bits; it has to be refused
    // instead.
    EXPECT_EQ(errorOf<std::range_error>([&] { value = CTime(std::int64_t{1} << 32 | 1); }),
              "CPropertyEnumeratedStringValue::operator = (CTime rhs) -- Invalid index or empty map");
    EXPECT_EQ(static_cast<int>(value), 1);
    EXPECT_EQ(value.getItems().size(), 2U);
}

// The messages show which conversions share a path: int64 and CTime report "operator DWORD()", and
// double reports "operator float()". Only the part between the class name and the common ending
// differs.
TEST(EnumeratedValue, ConversionsOfAKeyWithoutItemThrowTheirTexts)
{
    // Constructing with a key that has no item is allowed; the error comes with the first
    // conversion.
    CPropertyEnumeratedStringValue value(5); // no items
    struct Case {
        std::function<void()> convert;
        const char* operation;
    };
    const Case cases[] = {
        {[&] { static_cast<void>(static_cast<std::string>(value)); }, "operator const CString&()"},
        {[&] { static_cast<void>(static_cast<int>(value)); }, "operator int()"},
        {[&] { static_cast<void>(static_cast<DWORD>(value)); }, "operator DWORD()"},
        {[&] { static_cast<void>(static_cast<std::int64_t>(value)); }, "operator DWORD()"},
        {[&] { static_cast<void>(static_cast<CTime>(value)); }, "operator DWORD()"},
        {[&] { static_cast<void>(static_cast<float>(value)); }, "operator float()"},
        {[&] { static_cast<void>(static_cast<double>(value)); }, "operator float()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf<std::range_error>(c.convert),
                  std::string("CPropertyEnumeratedStringValue::") + c.operation + " -- Invalid index or empty map");
}

TEST(EnumeratedValue, ConversionsOfTheCurrentItem)
{
    auto value = onOff(1);
    EXPECT_EQ(static_cast<std::string>(value), "On");
    EXPECT_EQ(static_cast<DWORD>(value), 1U);
    EXPECT_EQ(static_cast<std::int64_t>(value), 1);
    EXPECT_EQ(static_cast<CTime>(value), CTime(1));
    EXPECT_EQ(static_cast<double>(value), 1.0);
    // Negative keys are legal. As a DWORD, -3 wraps to 2^32 - 3, which is 0xFFFFFFFD, while the
    // 64-bit result must keep the sign and not pass through that unsigned number.
    value.addItem(item(-3, "Minus", "Minus"));
    value = -3;
    EXPECT_EQ(static_cast<std::int64_t>(value), -3); // sign-extended
    EXPECT_EQ(static_cast<DWORD>(value), 0xFFFFFFFDU);
}

// Changing the locale replaces the text shown by each item but leaves the key alone, so key 1
// turns from "On" to "Ein". Text assignment follows the switch: "aus" is now found and "Off" is
// refused.
TEST(EnumeratedValue, LocaleSwitchesEveryItemsText)
{
    auto value = onOff(1);
    EXPECT_EQ(static_cast<std::string>(value), "On");
    value.setLocale(makeLocale("German"));
    EXPECT_EQ(static_cast<std::string>(value), "Ein");
    EXPECT_EQ(value.getItems().at(0).getText(), "Aus");
    value = std::string("aus"); // texts are matched in the current language
    EXPECT_EQ(static_cast<int>(value), 0);
    EXPECT_THROW(value = std::string("Off"), std::range_error);
    // The short spelling "eng" has to select the texts stored under "English".
    value.setLocale(makeLocale("eng"));
    EXPECT_EQ(static_cast<std::string>(value), "Off");

    // A language without texts shows the first text.
    value.setLocale(makeLocale("French"));
    EXPECT_EQ(static_cast<std::string>(value), "Off");
}

// An item without texts is legal and shows an empty string. Setting the application's locale on it
// passes, but another language throws because there is no text to choose.
TEST(EnumeratedValue, ItemWithoutTexts)
{
    CPropertyEnumeratedStringValueItem empty;
    EXPECT_EQ(empty.getText(), "");
    EXPECT_NO_THROW(empty.setLocale(applicationLocale()));
    EXPECT_EQ(errorOf<std::runtime_error>([&] { empty.setLocale(makeLocale("German")); }),
              "CPropertyEnumeratedStringValueItem has no strings");
    // A value keeps its locale and items when one item cannot take a locale.
    auto value = onOff(1);
    value.addItem(CPropertyEnumeratedStringValueItem(5, std::vector<CLocaleString>{}));
    // Items 0 and 1 do have German texts, but item 5 fails, so the whole switch must be dropped: a
    // half-switched table would mix languages.
    EXPECT_THROW(value.setLocale(makeLocale("German")), std::runtime_error);
    EXPECT_EQ(static_cast<std::string>(value), "On");
}

// The default is a plain key that is never checked against the items: 2 and -2 are accepted
// although neither exists here. Floating-point defaults are cut toward zero, and 1e300 is held at
// the largest int.
TEST(EnumeratedValue, DefaultsAndAddItem)
{
    auto value = onOff(1);
    EXPECT_TRUE(value.isDefault());
    value.setDefault(std::string("0"));
    EXPECT_EQ(value.getDefaultKey(), 0);
    // The current key is still 1 while the default is now 0; setDefault does not move the value.
    EXPECT_FALSE(value.isDefault());
    value.setDefault(std::string("On")); // not looked up: atoi gives 0
    EXPECT_EQ(value.getDefaultKey(), 0);
    value.setDefault(std::string("1"));
    EXPECT_EQ(value.getDefaultKey(), 1);
    value.setDefault(2.9);
    EXPECT_EQ(value.getDefaultKey(), 2);
    value.setDefault(-2.9F);
    EXPECT_EQ(value.getDefaultKey(), -2);
    value.setDefault(1e300);
    EXPECT_EQ(value.getDefaultKey(), std::numeric_limits<int>::max());
    value.setDefault(DWORD{0});
    // Selects "On" so that the reset to default key 0 has something to change.
    value = 1;
    value.resetToDefault();
    EXPECT_EQ(static_cast<std::string>(value), "Off");

    value.addItem(item(1, "Again", "Nochmal")); // the first item of a key stays
    value = 1;
    EXPECT_EQ(static_cast<std::string>(value), "On");
}

// Fixes the stored format byte for byte. After the type name come the key, the default key, the
// key-given flag and the number of items. An item is its number of texts, then language and text
// pairs, then its key: "2, English, Off, German, Aus, 0".
TEST(EnumeratedValue, GoldenRecordAndRoundTrip)
{
    auto value = onOff(1);
    value.setDefault(0);
    // A tab inside a text would split the field when read back, so the record holds "Tab here"
    // with a blank.
    value.addItem(CPropertyEnumeratedStringValueItem(2, std::vector<CLocaleString>{{"English", "Tab\there"}}));
    const std::string expected = "CPropertyEnumeratedStringValue\t1\t0\t1\t3\t"
                                 "2\tEnglish\tOff\tGerman\tAus\t0\t"
                                 "2\tEnglish\tOn\tGerman\tEin\t1\t"
                                 "1\tEnglish\tTab here\t2\t";
    EXPECT_EQ(stored(value), expected);

    // The type name and its tab take 31 characters, so substr(31) starts at the key. The
    // lower-case "c" shows that the name is recognised in that spelling too, while storing again
    // writes the capital.
    std::istringstream is("cPropertyEnumeratedStringValue\t" + expected.substr(31));
    auto loaded = createPropertyValue(is, applicationLocale());
    ASSERT_NE(dynamic_cast<CPropertyEnumeratedStringValue*>(loaded.get()), nullptr);
    EXPECT_EQ(static_cast<std::string>(*loaded), "On");
    EXPECT_EQ(stored(*loaded), expected);
    // Shows that the default key 0 came back from the record along with the current key 1.
    loaded->resetToDefault();
    EXPECT_EQ(static_cast<std::string>(*loaded), "Off");
}

TEST(EnumeratedValue, LoadedItemsShowTheirFirstTextUntilTheLocaleChanges)
{
    // German texts first: loading does not choose, so the English program
    // shows them until the value gets another locale.
    const std::string record = "0\t0\t0\t1\t2\tGerman\tAus\tEnglish\tOff\t0\t";
    CPropertyEnumeratedStringValue value;
    std::istringstream is(record);
    value.load(is, applicationLocale());
    // The third field of the record is 0, and it comes back as a key that was not given.
    EXPECT_FALSE(value.isKeyGiven());
    EXPECT_EQ(static_cast<std::string>(value), "Aus");
    value.setLocale(makeLocale("German"));
    EXPECT_EQ(static_cast<std::string>(value), "Aus");
    value.setLocale(makeLocale("English"));
    EXPECT_EQ(static_cast<std::string>(value), "Off");

    // Another spelling of the value's language is the same locale: no choice.
    CPropertyEnumeratedStringValue other;
    std::istringstream again(record);
    other.load(again, makeLocale("English_United States.1252"));
    EXPECT_EQ(static_cast<std::string>(other), "Aus");
}

// The record announces two items, both with key 1. The second is read but dropped, the same rule
// addItem follows, so the table ends with one item.
TEST(EnumeratedValue, LoadKeepsTheFirstItemOfAKey)
{
    const std::string record = "1\t1\t1\t2\t1\tEnglish\tFirst\t1\t1\tEnglish\tSecond\t1\t";
    CPropertyEnumeratedStringValue value;
    std::istringstream is(record);
    value.load(is, applicationLocale());
    EXPECT_EQ(value.getItems().size(), 1U);
    EXPECT_EQ(static_cast<std::string>(value), "First");
}

// A load must succeed completely or change nothing. The value starts as "On" with two items, and
// both must survive whatever part of the record was read before the error.
TEST(EnumeratedValue, BrokenRecordsThrowAndKeepTheValue)
{
    const char* records[] = {
        "1\t0\t1\t2\t2\tEnglish\tOff\tGerman\tAus\t0\t", // one item short
        "1\t0\t1\t99999999\t",                           // absurd count
        "1\t0\tx\t0\t",                                  // malformed flag
        "1\t0\t1\t1\t1\tEnglish\tOff\t",                 // item without key
    };
    for (const char* record : records) {
        auto value = onOff(1);
        std::istringstream is(record);
        EXPECT_THROW(value.load(is, applicationLocale()), std::runtime_error) << record;
        EXPECT_EQ(static_cast<std::string>(value), "On") << record;
        EXPECT_EQ(value.getItems().size(), 2U) << record;
    }
}

// Copies must own their items and also carry the chosen language; otherwise they would fall back
// to the first text and show "On" instead of "Ein".
TEST(EnumeratedValue, CopiesThroughAPropertyKeepItemsAndLocale)
{
    auto value = onOff(1);
    value.setLocale(makeLocale("German"));
    // The property owns its value through a unique_ptr, so copying the property below has to
    // duplicate the value.
    CProperty property("Setup 1", std::make_unique<CPropertyEnumeratedStringValue>(value), 1, true);
    property.setLocale(makeLocale("German"));
    const CProperty copy(property);
    EXPECT_EQ(copy.getString(), "Ein");
    EXPECT_EQ(copy.getInt(), 1);

    const CPropertyEnumeratedStringValue direct(value);
    EXPECT_EQ(static_cast<std::string>(direct), "Ein");
    EXPECT_TRUE(direct.isKeyGiven());
    EXPECT_EQ(direct.getItems().size(), 2U);
}

} // namespace
} // namespace gui
