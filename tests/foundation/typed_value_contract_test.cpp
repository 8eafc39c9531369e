// What each value class answers for itself, run for all eleven through the
// same interface: what a typed text means for it (the value it then holds,
// checked against this test's own reading of the text, or the message that
// refuses it), which links it has and which parameters its text follows,
// whether it is a scaled integer and with which scale and offset, which
// editor it wants, the longest text it takes and the texts it is chosen from.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixed_time_zone.h"
#include "iproperty_value.h"
#include "linked_parameter.h"
#include "locale_factory.h"
#include "locale_string.h"
#include "parameter.h"
#include "property.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "value_links.h"

namespace {

using gui::IPropertyValue;
using gui::ValueEditor;

const std::locale kClassic = std::locale::classic();

// Written out in full, so a change of wording in the program has to be made here as well. A comma
// between digits brings the hint about the point; other stray characters bring the first text
// alone.
constexpr const char* kNotNumeric = "Enter only numeric values.";
constexpr const char* kDecimalComma = "Enter only numeric values.\nUse \".\" as the decimal point.";
// For a text that is no bit or no real date at all; a real date in a year outside the range gets
// kDateYears instead.
constexpr const char* kNotAValue = "Error setting value!";
constexpr const char* kControlCharacter = "Enter no control characters (such as a tab or a line end).";
constexpr const char* kDateYears = "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
constexpr const char* kSettlingDateForm = "Enter a day and a month such as \"15. June\" (\"Marts\" for March, February "
                                          "with 29 days), or a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";

// The limits line depends on the class: whole numbers and floats print plainly ("-2.5 to 1000"),
// doubles and totals with six decimals ("-1000.000000 to 1000.000000").
std::string outsideLimits(const std::string& line)
{
    return "Enter number between Max and Min limit.\n" + line;
}

// What is kept alive beside a value (the parameters its links point to).
using Keep = std::vector<std::shared_ptr<gui::CParameter>>;

enum class Outcome {
    Held,          // the rule takes the text and the value holds it
    Refused,       // the rule refuses the text with `expected`
    RefusedByValue // the rule lets it through; the value's own assignment refuses it
};

// For RefusedByValue `expected` stays empty, since only the exception type is checked.
struct TypedCase {
    std::string typed;
    Outcome outcome;
    // Held: what the value then shows (texts, dates, lists), or empty for a
    // number, which is checked against the test's own reading of `typed`.
    // Refused: the message.
    std::string expected = {};
};

/// What a value answers as a scaled integer: the scale and offset it reads
/// and whether it keeps a signed number.
struct Scaling {
    // 64 bits wide, so that an unsigned scale or offset up to 4294967295 fits beside negative
    // ones.
    std::int64_t scale;
    std::int64_t offset;
    bool isSigned;
};
constexpr std::optional<Scaling> kNotScaled = std::nullopt;

/// What a value answers as the longest text it takes, and as the texts it is
/// chosen from.
constexpr std::optional<int> kNoMaximum = std::nullopt;
using ListTexts = std::optional<std::vector<std::string>>;

/// An editor the value wants for a parameter with these "Data Format" and
/// "Unit" texts (empty: the parameter has no such property).
struct EditorCase {
    std::string dataFormat;
    std::string unit;
    ValueEditor editor;
};

// A plain value used as a limit link. It refers to no parameter, so it counts as a present link
// but not as a followed ID.
std::shared_ptr<IPropertyValue> constant(int number)
{
    return std::make_shared<gui::CPropertyIntValue>(number);
}

std::shared_ptr<IPropertyValue> constantFloat(float number)
{
    return std::make_shared<gui::CPropertyFloatValue>(number, kClassic, 3, 1.0F);
}

std::shared_ptr<IPropertyValue> constantDouble(double number)
{
    return std::make_shared<gui::CPropertyDoubleValue>(number, kClassic, 3, 1.0);
}

/// A parameter "<id>" whose "Setup 1" holds the whole number `number`; the
/// link to it.
std::shared_ptr<IPropertyValue> linkToNew(Keep& keep, const std::string& id, int number)
{
    // The vector owns the parameter through a shared_ptr, so later growth of the vector moves only
    // the pointer, and the link handed out stays valid as long as `keep` holds the parameter.
    keep.push_back(calvora_test::makeParameter(id, std::make_unique<gui::CPropertyIntValue>(number)));
    return calvora_test::linkTo(*keep.back());
}

// ---------------------------------------------------------------- oracles

/// The test's own reading of a typed number: the C library's, in the type
/// the value holds.
template <typename Number>
Number readByTheTest(const std::string& text)
{
    // Read as 64 bits first, so 4000000000 reaches the unsigned type whole; base 10 keeps a
    // leading 0 from meaning octal.
    if constexpr (std::is_integral_v<Number>)
        return static_cast<Number>(std::strtoll(text.c_str(), nullptr, 10));
    else
        return static_cast<Number>(std::strtod(text.c_str(), nullptr));
}

// Exact comparison in the value's own type: typed 0.1 must be held as the float that 0.1 converts
// to, not merely be close. The failure text carries both numbers.
template <typename Number>
::testing::AssertionResult holdsNumber(Number held, const std::string& typed)
{
    const Number wanted = readByTheTest<Number>(typed);
    if (held == wanted)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "holds " << held << ", typed " << typed << " is " << wanted;
}

// Base of the cases judged by their shown text instead of a number. The suite calls
// TypeParam::holds, which finds this one by inheritance; the number cases declare their own with
// the same signature.
struct ShowsText {
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        if (setup.getString() == c.expected)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows \"" << setup.getString() << "\", not \"" << c.expected << '"';
    }
};

// ---------------------------------------------------------------- the classes

// A whole number from -100 to 100 in steps of 2, the step a scale factor
// read from parameter "11".
struct IntCase {
    static std::unique_ptr<IPropertyValue> make(Keep& keep)
    {
        // The arguments after the number are the minimum, maximum, scale and offset links. Only
        // the scale refers to a parameter; the missing offset counts as 0.
        return std::make_unique<gui::CPropertyIntValue>(0, constant(-100), constant(100), linkToNew(keep, "11", 2),
                                                        nullptr);
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getInt(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // The limits are checked before the steps: -101 is both too low and odd, and gets the
        // limits text. 3 lies within the limits but between the steps 2 and 4. An empty text also
        // gets the limits text, and a leading blank is skipped.
        return {
            {"42", Outcome::Held},
            {"-100", Outcome::Held},
            {"100", Outcome::Held},
            {" 8", Outcome::Held},
            {"102", Outcome::Refused, outsideLimits("-100 to 100")},
            {"-101", Outcome::Refused, outsideLimits("-100 to 100")},
            {"", Outcome::Refused, outsideLimits("-100 to 100")},
            {"3", Outcome::Refused, "The parameter cannot hold 3 exactly. Nearest values: 2 or 4."},
            {"3.5", Outcome::Refused, kNotNumeric},
            {"1e3", Outcome::Refused, kNotNumeric},
            {"12,5", Outcome::Refused, kDecimalComma},
            {"4a", Outcome::Refused, kNotNumeric},
            {"--4", Outcome::Refused, kNotNumeric},
        };
    }
    // The links present, in the order the links test joins them: minimum, maximum, scale, offset.
    // In other cases nullptr means that the class has no links at all, an empty text that it has
    // them but none is set.
    static constexpr const char* kLinks = "minimum maximum scale";
    static constexpr std::optional<Scaling> kScaling = Scaling{2, 0, true};
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    // A function, as a constexpr member could not hold the vector's allocated memory.
    static ListTexts listTexts() { return std::nullopt; }
    // Just the scale's parameter: the two limits are constants.
    static std::vector<std::string> followedIds() { return {"11"}; }
    static std::vector<EditorCase> editorCases()
    {
        // Both texts are compared exactly: "binary" picks the bit editor and "min" the hour and
        // minute editor, but "Binary" and "Min" fall back to the signed number.
        return {
            {"", "", ValueEditor::SignedNumber},          {"decimal", "l/h", ValueEditor::SignedNumber},
            {"binary", "", ValueEditor::BitVector},       {"", "min", ValueEditor::HourMinutes},
            {"Binary", "Min", ValueEditor::SignedNumber},
        };
    }
};

// An unsigned number from 10 to 4000000000 shown with its offset 7, which
// parameter "14" gives.
struct DWordCase {
    static std::unique_ptr<IPropertyValue> make(Keep& keep)
    {
        // The limits are DWORD values themselves, as 4000000000 is above the largest int,
        // 2147483647.
        return std::make_unique<gui::CPropertyDWordValue>(10, std::make_shared<gui::CPropertyDWordValue>(10),
                                                          std::make_shared<gui::CPropertyDWordValue>(4000000000U),
                                                          nullptr, linkToNew(keep, "14", 7));
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getDWord(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // The limits apply to the number as typed, offset or not: 10 is taken and 9 refused. -1
        // and the row of nines, too large even for 64 bits, are still numbers, so they get the
        // limits text, while 20.0 is no whole number.
        return {
            {"10", Outcome::Held},
            {"4000000000", Outcome::Held},
            {"3000000000", Outcome::Held},
            {"9", Outcome::Refused, outsideLimits("10 to 4000000000")},
            {"-1", Outcome::Refused, outsideLimits("10 to 4000000000")},
            {"4000000001", Outcome::Refused, outsideLimits("10 to 4000000000")},
            {"99999999999999999999", Outcome::Refused, outsideLimits("10 to 4000000000")},
            {"20.0", Outcome::Refused, kNotNumeric},
        };
    }
    static constexpr const char* kLinks = "minimum maximum offset";
    // Scale 1 is the answer when there is no scale link; 7 comes from parameter "14".
    static constexpr std::optional<Scaling> kScaling = Scaling{1, 7, false};
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {"14"}; }
    static std::vector<EditorCase> editorCases()
    {
        // The second row repeats the settings that change an integer's editor, to show that they
        // have no effect on this class; the cases below do the same.
        return {{"", "", ValueEditor::UnsignedNumber}, {"binary", "min", ValueEditor::UnsignedNumber}};
    }
};

// A single-precision number from -2.5 to 1000.
struct FloatCase {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyFloatValue>(0.0F, constantFloat(-2.5F), constantFloat(1000.0F), nullptr,
                                                          nullptr, 3, kClassic);
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getFloat(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // 1e39 is above the largest float (about 3.4e38) and 1e-50 below the smallest positive
        // one. Both get the limits text, even though 1e-50 lies between -2.5 and 1000. Floats near
        // 1000 are about 0.00006 apart, so 1000.001 does not round down to the limit.
        return {
            {"0.1", Outcome::Held},
            {"-2.5", Outcome::Held},
            {"1000", Outcome::Held},
            {"123.456", Outcome::Held},
            {"1e2", Outcome::Held},
            {"1000.001", Outcome::Refused, outsideLimits("-2.5 to 1000")},
            {"1e39", Outcome::Refused, outsideLimits("-2.5 to 1000")},
            {"1e-50", Outcome::Refused, outsideLimits("-2.5 to 1000")},
            {"0,5", Outcome::Refused, kDecimalComma},
            {"1.2.3", Outcome::Refused, kNotNumeric},
            {"nan", Outcome::Refused, kNotNumeric},
        };
    }
    static constexpr const char* kLinks = "minimum maximum";
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::SingleNumber}, {"binary", "min", ValueEditor::SingleNumber}};
    }
};

// A double-precision number from -1000 to 1000 shown with its offset 0.5,
// which parameter "12" gives.
struct DoubleCase {
    static std::unique_ptr<IPropertyValue> make(Keep& keep)
    {
        return std::make_unique<gui::CPropertyDoubleValue>(0.0, constantDouble(-1000), constantDouble(1000), nullptr,
                                                           linkToNew(keep, "12", 0), 3, kClassic);
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getDouble(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // 1e400 is beyond the largest double, about 1.8e308, and is refused like a number above
        // the maximum.
        return {
            {"1.25", Outcome::Held},
            {"-1000", Outcome::Held},
            {"999.875", Outcome::Held},
            {"0.1", Outcome::Held},
            {"1000.5", Outcome::Refused, outsideLimits("-1000.000000 to 1000.000000")},
            {"1e400", Outcome::Refused, outsideLimits("-1000.000000 to 1000.000000")},
            {"5 5", Outcome::Refused, kNotNumeric},
            {"x", Outcome::Refused, kNotNumeric},
        };
    }
    static constexpr const char* kLinks = "minimum maximum offset";
    // An offset link alone does not make a scaled integer; the value has to hold whole numbers
    // too.
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {"12"}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::DoubleNumber}, {"binary", "min", ValueEditor::DoubleNumber}};
    }
};

// A total from -1000 to 1000.
struct TotalCase {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        // Limits are passed as plain numbers here, so no link is set and kLinks below is empty
        // rather than nullptr.
        return std::make_unique<gui::CPropertyTotalTypeValue>(0.0, -1000.0, 1000.0);
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getDouble(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // A semicolon is not taken for a decimal comma, so the refusal carries no hint about the
        // point.
        return {
            {"999.5", Outcome::Held},
            {"-1000", Outcome::Held},
            {"0.001", Outcome::Held},
            {"1000.5", Outcome::Refused, outsideLimits("-1000.000000 to 1000.000000")},
            {"1;2", Outcome::Refused, kNotNumeric},
        };
    }
    static constexpr const char* kLinks = "";
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::TotalNumber}, {"binary", "min", ValueEditor::TotalNumber}};
    }
};

// A text of a parameter whose "Max" is 5: four characters.
struct StringCase : ShowsText {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyStringValue>("Flow", 0, 16);
    }
    // Only this case has a kMax; holder() looks for the member and then adds a "Max" property. The
    // limit is one less than its number, so 5 allows four characters.
    static constexpr const char* kMax = "5";
    static std::vector<TypedCase> typedCases()
    {
        // Length is counted in characters after trimming: the third text is four letters in eight
        // bytes and fits, and "  ab " is held without its blanks. Tab and 0x7F count as control
        // characters.
        return {
            {"abcd", Outcome::Held, "abcd"},
            {"  ab ", Outcome::Held, "ab"},
            {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", Outcome::Held, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
            {"", Outcome::Held, ""},
            {"abcde", Outcome::Refused, "Enter at most 4 characters."},
            {"a\tb", Outcome::Refused, kControlCharacter},
            {"a\x7F", Outcome::Refused, kControlCharacter},
        };
    }
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    // The value's own maximum from its constructor, independent of the parameter's "Max".
    static constexpr std::optional<int> kMaxTextLength = 16;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::Text}, {"binary", "min", ValueEditor::Text}};
    }
};

// Of the texts tried, only "1" and "0" pass: no blank is trimmed and no leading zero dropped,
// unlike the integer case, which reads " 8".
struct BitCase : ShowsText {
    static std::unique_ptr<IPropertyValue> make(Keep&) { return std::make_unique<gui::CPropertyBitValue>(false); }
    static std::vector<TypedCase> typedCases()
    {
        return {
            {"1", Outcome::Held, "1"},
            {"0", Outcome::Held, "0"},
            {"2", Outcome::Refused, kNotAValue},
            {"01", Outcome::Refused, kNotAValue},
            {" 1", Outcome::Refused, kNotAValue},
            {"", Outcome::Refused, kNotAValue},
        };
    }
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::Bit}, {"binary", "min", ValueEditor::Bit}};
    }
};

struct EnumeratedCase : ShowsText {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        auto value = std::make_unique<gui::CPropertyEnumeratedStringValue>(0);
        value->addItem(gui::CPropertyEnumeratedStringValueItem(0, "Off"));
        value->addItem(gui::CPropertyEnumeratedStringValueItem(1, "On"));
        return value;
    }
    static std::vector<TypedCase> typedCases()
    {
        // "Maybe" passes the reading; only storing it finds no such item and throws.
        return {
            {"On", Outcome::Held, "On"},
            {"Off", Outcome::Held, "Off"},
            {"Maybe", Outcome::RefusedByValue},
        };
    }
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return ListTexts{{"Off", "On"}}; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::List}, {"binary", "min", ValueEditor::List}};
    }
};

struct DateCase : ShowsText {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertyDateValue>("2004-03-01T12:00:00", kClassic);
    }
    static std::vector<TypedCase> typedCases()
    {
        // The range 2000 to 2037 holds to the second at both ends. A date that exists outside
        // these years gets the text naming them; one that does not exist (29 February 2005, hour
        // 24) or has another form gets kNotAValue. 2004 is a leap year, so its 29 February is
        // held.
        return {
            {"2005-06-15T08:30:00", Outcome::Held, "2005-06-15T08:30:00"},
            {"2000-01-01T00:00:00", Outcome::Held, "2000-01-01T00:00:00"},
            {"2037-12-31T23:59:59", Outcome::Held, "2037-12-31T23:59:59"},
            {"2004-02-29T00:00:00", Outcome::Held, "2004-02-29T00:00:00"},
            {"1999-12-31T23:59:59", Outcome::Refused, kDateYears},
            {"2038-01-01T00:00:00", Outcome::Refused, kDateYears},
            {"2005-02-29T00:00:00", Outcome::Refused, kNotAValue},
            {"2005-06-15T24:00:00", Outcome::Refused, kNotAValue},
            {"2005-06-15 08:30:00", Outcome::Refused, kNotAValue},
            {"15. June", Outcome::Refused, kNotAValue},
        };
    }
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::Date}, {"binary", "min", ValueEditor::Date}};
    }
};

struct SettlingDateCase : ShowsText {
    static std::unique_ptr<IPropertyValue> make(Keep&)
    {
        return std::make_unique<gui::CPropertySettlingDateValue>("15. June", kClassic);
    }
    static std::vector<TypedCase> typedCases()
    {
        // Stricter than the value's own assignment, which rolls 30 February over to 1 Marts and
        // reads "1. March" as 1 January: a typed text must name a real day, or it is refused
        // before it can be stored as another date. A full date is taken too, and its year then
        // drops out of the shown text.
        return {
            {"1. Marts", Outcome::Held, "1. Marts"},
            {"29. February", Outcome::Held, "29. February"},
            {"31. December", Outcome::Held, "31. December"},
            {"2004-06-15T00:00:00", Outcome::Held, "15. June"},
            {"30. February", Outcome::Refused, kSettlingDateForm},
            {"1. March", Outcome::Refused, kSettlingDateForm},
            {"0. June", Outcome::Refused, kSettlingDateForm},
            {"15.June", Outcome::Refused, kSettlingDateForm},
            {"", Outcome::Refused, kSettlingDateForm},
            {"1999-06-15T00:00:00", Outcome::Refused, kDateYears},
        };
    }
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::SettlingDate}, {"binary", "min", ValueEditor::SettlingDate}};
    }
};

// A link to parameter "13"'s "Setup 1", a whole number from 0 to 100.
struct ParameterCase {
    static std::unique_ptr<IPropertyValue> make(Keep& keep)
    {
        // The limits 0 to 100 belong to the parameter pointed to, not to the link.
        keep.push_back(calvora_test::makeParameter("13", std::make_unique<gui::CPropertyIntValue>(7, 0, 100)));
        return std::make_unique<gui::CPropertyParameterValue>(keep.back().get(), "Setup 1");
    }
    static ::testing::AssertionResult holds(const gui::CProperty& setup, const TypedCase& c)
    {
        return holdsNumber(setup.getInt(), c.typed);
    }
    static std::vector<TypedCase> typedCases()
    {
        // 101 is a number, so the reading accepts it; the limits of the parameter behind the link
        // refuse it only when it is stored.
        return {
            {"42", Outcome::Held},
            {"0", Outcome::Held},
            {"101", Outcome::RefusedByValue},
        };
    }
    // No value links, yet "13" is followed below: this value is a reference itself.
    static constexpr const char* kLinks = nullptr;
    static constexpr std::optional<Scaling> kScaling = kNotScaled;
    static constexpr std::optional<int> kMaxTextLength = kNoMaximum;
    static ListTexts listTexts() { return std::nullopt; }
    static std::vector<std::string> followedIds() { return {"13"}; }
    static std::vector<EditorCase> editorCases()
    {
        return {{"", "", ValueEditor::PlainNumber}, {"binary", "min", ValueEditor::PlainNumber}};
    }
};

// ---------------------------------------------------------------- the suite

template <typename Case>
class TypedValueContract : public ::testing::Test {
protected:
    /// A parameter holding the value as its "Setup 1", with a "Max" when the
    /// case has one and the given "Data Format" and "Unit".
    gui::CParameter& holder(const std::string& dataFormat = {}, const std::string& unit = {})
    {
        // Replaces the parameter of an earlier call, so references taken from that one are dead
        // from here on. Parameters that make() added to keep_ pile up until the test ends.
        parameter_ = calvora_test::makeParameter("0100", Case::make(keep_));
        const auto addText = [this](const char* name, const std::string& text) {
            if (!text.empty())
                parameter_->addProperty(
                    gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, 40), 0, true));
        };
        // Decided at compile time, so cases without a kMax still compile.
        if constexpr (requires { Case::kMax; })
            addText("Max", Case::kMax);
        addText("Data Format", dataFormat);
        addText("Unit", unit);
        return *parameter_;
    }
    // The reference is good until the next holder() call.
    static gui::CProperty& setup(gui::CParameter& parameter) { return parameter.getProperty("Setup 1", kClassic); }

    // Declared first and so destroyed last: the parameter goes before keep_, whose parameters its
    // links point to, and the time zone outlives both. Another order of these members could leave
    // links dangling during teardown.
    FixedTimeZone zone_;
    Keep keep_;
    std::unique_ptr<gui::CParameter> parameter_;
};

using AllValueClasses = ::testing::Types<IntCase, DWordCase, FloatCase, DoubleCase, TotalCase, StringCase, BitCase,
                                         EnumeratedCase, DateCase, SettlingDateCase, ParameterCase>;
// Runs each TYPED_TEST below once per class. A new value class joins the contract by a case struct
// with the same static members and an entry in the type list.
TYPED_TEST_SUITE(TypedValueContract, AllValueClasses);

TYPED_TEST(TypedValueContract, ATypedTextIsHeldAsItReadsOrRefusedWithItsMessage)
{
    for (const TypedCase& c : TypeParam::typedCases()) {
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        // A fresh value for each text, so that one row cannot hide or cause the failure of the
        // next.
        gui::CParameter& parameter = this->holder();
        gui::CProperty& held = this->setup(parameter);
        const std::string before = held.getString();

        // Reading and storing are two steps: this returns a verdict and a pending value, and the
        // property changes only when storeInto() is called on it.
        const gui::TypedValueReading reading = held.getValue()->readTypedText(parameter, held, c.typed);
        EXPECT_EQ(held.getString(), before) << "reading changes nothing";
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(reading.verdict.accepted);
            EXPECT_EQ(reading.verdict.message, c.expected);
            continue;
        }
        // Ends the test on an unexpected refusal, as the steps below go on to use the value of an
        // accepted reading.
        ASSERT_TRUE(reading.verdict.accepted) << reading.verdict.message;
        // The copy brings the value's own checks along, so storing can be tried, and may throw,
        // without touching `held`.
        gui::CProperty copy(held);
        if (c.outcome == Outcome::RefusedByValue) {
            EXPECT_THROW(reading.value.storeInto(copy), std::range_error);
            continue;
        }
        reading.value.storeInto(copy);
        EXPECT_TRUE(TypeParam::holds(copy, c));
    }
}

TYPED_TEST(TypedValueContract, WhatItHoldsExactlyReadsBackAsTheSameValue)
{
    for (const TypedCase& c : TypeParam::typedCases()) {
        if (c.outcome != Outcome::Held)
            continue;
        SCOPED_TRACE("typed \"" + c.typed + "\"");
        gui::CParameter& parameter = this->holder();
        gui::CProperty& held = this->setup(parameter);
        // Stored into the held property itself this time, as its exact text is what the test reads
        // next.
        held.getValue()->readTypedText(parameter, held, c.typed).value.storeInto(held);

        const std::string exact = held.peekValue()->exactText();
        // The exact text has to pass the same rule as typed text, so limits and steps must not
        // refuse what the value itself wrote.
        const gui::TypedValueReading again = held.getValue()->readTypedText(parameter, held, exact);
        ASSERT_TRUE(again.verdict.accepted) << exact << ": " << again.verdict.message;
        gui::CProperty copy(held);
        again.value.storeInto(copy);
        // Both hold what the exact text names: the same number, or the same
        // text (a settling date is its day of the year, whatever year).
        const TypedCase named{exact, Outcome::Held, held.getString()};
        // Both are judged by the exact text and by what `held` shows. The typed text would not do
        // for a settling date: "2004-06-15T00:00:00" is shown as "15. June".
        EXPECT_TRUE(TypeParam::holds(held, named));
        EXPECT_TRUE(TypeParam::holds(copy, named));
    }
}

TYPED_TEST(TypedValueContract, LinksAndTheParametersTheTextFollows)
{
    gui::CParameter& parameter = this->holder();
    const IPropertyValue& value = *this->setup(parameter).peekValue();

    const gui::CValueLinks* links = value.valueLinks();
    // Tested before any comparison, since nullptr says there is no links object to look into.
    if (TypeParam::kLinks == nullptr) {
        EXPECT_EQ(links, nullptr) << "a value of this class has no links";
    } else {
        ASSERT_NE(links, nullptr);
        std::string present;
        // The order of these pairs fixes the order of the names in kLinks, and an unset link is
        // left out.
        for (const auto& [name, link] : {std::pair{"minimum", &links->minimum}, std::pair{"maximum", &links->maximum},
                                         std::pair{"scale", &links->scale}, std::pair{"offset", &links->offset}})
            if (*link)
                present += (present.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(present, TypeParam::kLinks);
    }

    std::vector<std::string> followed;
    // The list gives pointers to const, but getProperty() is called on a non-const parameter; the
    // cast is only used to read the ID.
    for (const gui::CParameter* linked : gui::followedParameters(value))
        followed.push_back(const_cast<gui::CParameter*>(linked)->getProperty("ID", kClassic).getString());
    EXPECT_EQ(followed, TypeParam::followedIds());
    // Three answers to one question have to agree: the member, the free function and whether the
    // list of followed parameters is empty.
    EXPECT_EQ(value.refersToAParameter(), !TypeParam::followedIds().empty());
    EXPECT_EQ(gui::refersToAParameter(value), value.refersToAParameter());
}

// Only the integer and unsigned values are scaled integers; the step rules
// take their scale and offset, read from the links, from this answer alone.
TYPED_TEST(TypedValueContract, AScaledIntegerAnswersItsScaleAndOffset)
{
    gui::CParameter& parameter = this->holder();
    const std::optional<gui::IntegerScaling> scaling = this->setup(parameter).peekValue()->integerScaling();
    const std::optional<Scaling> expected = TypeParam::kScaling;

    // Asserted, as `scaling` is dereferenced below. Classes without scaling end here, with nothing
    // more to compare.
    ASSERT_EQ(scaling.has_value(), expected.has_value()) << (expected ? "a scaled integer" : "no scaled integer");
    if (!expected)
        return;
    EXPECT_EQ(scaling->scale, expected->scale);
    EXPECT_EQ(scaling->offset, expected->offset);
    EXPECT_EQ(scaling->isSigned, expected->isSigned);
}

TYPED_TEST(TypedValueContract, EachValueAsksForItsEditor)
{
    for (const EditorCase& c : TypeParam::editorCases()) {
        // Built anew for each row, because the editor can depend on the parameter's properties and
        // not on the value alone.
        gui::CParameter& parameter = this->holder(c.dataFormat, c.unit);
        EXPECT_EQ(this->setup(parameter).peekValue()->editorFor(parameter), c.editor)
            << "\"Data Format\" \"" << c.dataFormat << "\", \"Unit\" \"" << c.unit << '"';
    }
}

// Only a text answers a longest text, and only a list the texts it is
// chosen from: the grid drops down a list for a cell whose value answers
// them, and a list value alone asks for the list editor. A copy answers the
// same.
TYPED_TEST(TypedValueContract, ATextAnswersItsLongestTextAndAListTheTextsItIsChosenFrom)
{
    gui::CParameter& parameter = this->holder();
    const IPropertyValue& value = *this->setup(parameter).peekValue();

    EXPECT_EQ(value.maxTextLength(), TypeParam::kMaxTextLength);
    EXPECT_EQ(value.listTexts(), TypeParam::listTexts());
    // Holds in both directions: a value with list texts asks for the list editor, and a value
    // without them does not.
    EXPECT_EQ(value.listTexts().has_value(), value.editorFor(parameter) == ValueEditor::List);
    const std::unique_ptr<IPropertyValue> copy = value.clone();
    EXPECT_EQ(copy->maxTextLength(), TypeParam::kMaxTextLength);
    EXPECT_EQ(copy->listTexts(), TypeParam::listTexts());
}

// ---------------------------------------------------------------- texts and lists

// A text's longest text is the maximum it was made with; 0 or less sets
// none, so a password asked for it takes any length.
TEST(TypedValueContractText, TheLongestTextIsTheMaximumItWasMadeWithWhenAboveZero)
{
    struct MaximumCase {
        const char* name;
        std::unique_ptr<IPropertyValue> value;
        std::optional<int> expected;
    };
    // One limit holds for a text in two languages as well. 0 and -4 both answer none, not a limit
    // of zero characters.
    MaximumCase cases[4] = {
        {"one text, maximum 8", std::make_unique<gui::CPropertyStringValue>("secret", 0, 8), 8},
        {"texts in two languages, maximum 1",
         std::make_unique<gui::CPropertyStringValue>(
             std::vector<persona::CLocaleString>{{"English", "A"}, {"German", "B"}}, 0, 1),
         1},
        {"maximum 0", std::make_unique<gui::CPropertyStringValue>("any", 0, 0), kNoMaximum},
        {"negative maximum", std::make_unique<gui::CPropertyStringValue>("any", 0, -4), kNoMaximum},
    };
    // By reference, as the unique_ptr in each case cannot be copied.
    for (const MaximumCase& c : cases)
        EXPECT_EQ(c.value->maxTextLength(), c.expected) << c.name;
    EXPECT_EQ(gui::CPropertyStringValue().maxTextLength(), kNoMaximum) << "made without a maximum";
}

// A list is its items' texts in ascending key order, in the value's
// language; a list without items is an empty list, not none.
TEST(TypedValueContractList, TheTextsAreTheItemsInKeyOrderInTheValuesLanguage)
{
    const auto item = [](int key, const char* english, const char* german) {
        return gui::CPropertyEnumeratedStringValueItem(
            key, std::vector<persona::CLocaleString>{{"English", english}, {"German", german}});
    };
    gui::CPropertyEnumeratedStringValue value(0);
    // Added out of key order and with key 7 twice. The list comes out as -2, 0, 7, and the second
    // item with key 7 has no effect: "High" stays and "Twice" does not show.
    value.addItem(item(7, "High", "Hoch"));
    value.addItem(item(-2, "Low", "Tief"));
    value.addItem(item(0, "Off", "Aus"));
    value.addItem(item(7, "Twice", "Doppelt"));
    value.setLocale(gui::makeLocale("English"));
    EXPECT_EQ(value.listTexts(), (ListTexts{{"Low", "Off", "High"}}));
    value.setLocale(gui::makeLocale("German"));
    EXPECT_EQ(value.listTexts(), (ListTexts{{"Tief", "Aus", "Hoch"}}));

    // std::nullopt would mean that the value is no list.
    EXPECT_EQ(gui::CPropertyEnumeratedStringValue().listTexts(), ListTexts{std::vector<std::string>{}});
}

// ---------------------------------------------------------------- scale and offset links

// A scaled integer's answer reads its scale and offset links when it is
// asked, so a linked parameter's change shows at once, and reads them as its
// own kind of number: an unsigned value reads -1 as 4294967295.
TEST(TypedValueContractScaling, TheScaleAndOffsetAreReadFromTheLinksWhenAsked)
{
    struct LinkCase {
        const char* name;
        bool isUnsignedValue;
        int scale;
        int offset;
        Scaling expected;
    };
    // Signed links keep their sign, and a zero scale is answered as it is. Read as DWORD, -1
    // becomes 2^32 - 1 = 4294967295 and -7 becomes 2^32 - 7 = 4294967289.
    const LinkCase cases[] = {
        {"integer", false, -3, 5, {-3, 5, true}},
        {"integer, zero scale", false, 0, -7, {0, -7, true}},
        {"unsigned", true, 4, 9, {4, 9, false}},
        {"unsigned, negative links", true, -1, -7, {4294967295, 4294967289, false}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Keep keep;
        // Starts neutral at scale 1 and offset 0 and changes only after the value is built, so an
        // answer remembered from construction would fail.
        const auto scaleLink = linkToNew(keep, "21", 1);
        const auto offsetLink = linkToNew(keep, "22", 0);
        std::unique_ptr<IPropertyValue> value;
        if (c.isUnsignedValue)
            value = std::make_unique<gui::CPropertyDWordValue>(0, std::make_shared<gui::CPropertyDWordValue>(0),
                                                               std::make_shared<gui::CPropertyDWordValue>(100),
                                                               scaleLink, offsetLink);
        else
            value = std::make_unique<gui::CPropertyIntValue>(0, constant(-100), constant(100), scaleLink, offsetLink);
        ASSERT_TRUE(value->integerScaling());
        EXPECT_EQ(value->integerScaling()->scale, 1);
        EXPECT_EQ(value->integerScaling()->offset, 0);

        // Index 0 is the scale and 1 the offset, in the order linkToNew() pushed them.
        keep[0]->getProperty("Setup 1", kClassic).setInt(c.scale);
        keep[1]->getProperty("Setup 1", kClassic).setInt(c.offset);
        const std::optional<gui::IntegerScaling> scaling = value->integerScaling();
        ASSERT_TRUE(scaling);
        EXPECT_EQ(scaling->scale, c.expected.scale);
        EXPECT_EQ(scaling->offset, c.expected.offset);
        EXPECT_EQ(scaling->isSigned, c.expected.isSigned);
    }
}

// ---------------------------------------------------------------- every number

// The integer case's rule for any whole number, against the test's own:
// limits -100 to 100 first, then the steps of 2.
TEST(TypedValueContractRandom, WholeNumbersAreHeldWithinTheLimitsAndOnTheSteps)
{
    // Fixed seeds make a failing run repeatable; the trace below names the seed and the number.
    for (const unsigned seed : {1U, 2U, 3U, 20261218U}) {
        std::mt19937 random(seed);
        // Reaches 30 beyond each limit, so refused numbers come up as well.
        std::uniform_int_distribution<int> number(-130, 130);
        for (int i = 0; i < 300; ++i) {
            const int typed = number(random);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", typed " + std::to_string(typed));
            // Declared before the parameter, so it is destroyed after it and the scale link does
            // not dangle.
            Keep keep;
            auto parameter = calvora_test::makeParameter("0100", IntCase::make(keep));
            gui::CProperty& held = parameter->getProperty("Setup 1", kClassic);
            const auto reading = held.getValue()->readTypedText(*parameter, held, std::to_string(typed));
            if (typed < -100 || typed > 100) {
                EXPECT_EQ(reading.verdict.message, outsideLimits("-100 to 100"));
            } else if (typed % 2 != 0) {
                // Works for negative numbers too: for -3 the remainder is -1, which the test
                // against 0 still catches, and the lower neighbour -4 comes before -2. The limits
                // are even, so both neighbours of an odd number lie within them: 99 names 98 and
                // 100.
                EXPECT_EQ(reading.verdict.message, "The parameter cannot hold " + std::to_string(typed) +
                                                       " exactly. Nearest values: " + std::to_string(typed - 1) +
                                                       " or " + std::to_string(typed + 1) + ".");
            } else {
                ASSERT_TRUE(reading.verdict.accepted) << reading.verdict.message;
                reading.value.storeInto(held);
                EXPECT_EQ(held.getInt(), typed);
            }
        }
    }
}

// The float case's rule for any number of up to three decimals: held as the
// nearest float of the typed number when within -2.5 to 1000.
TEST(TypedValueContractRandom, RealNumbersAreHeldAsTheirNearestFloatWithinTheLimits)
{
    for (const unsigned seed : {1U, 2U, 3U, 20261218U}) {
        std::mt19937 random(seed);
        // Counts thousandths, so the numbers run from -5 to 1005, past the limits on both sides.
        std::uniform_int_distribution<int> thousandths(-5000, 1005000);
        for (int i = 0; i < 300; ++i) {
            const int count = thousandths(random);
            // The sign is written apart, as -42 / 1000 is 0 and would lose it. Adding 1000 and
            // dropping the first digit pads with zeros: 42 gives "1042", then "042", so -42
            // becomes "-0.042".
            const std::string typed = (count < 0 ? "-" : "") + std::to_string(std::abs(count) / 1000) + "." +
                                      std::to_string(1000 + std::abs(count) % 1000).substr(1);
            SCOPED_TRACE("seed " + std::to_string(seed) + ", typed " + typed);
            Keep keep;
            auto parameter = calvora_test::makeParameter("0100", FloatCase::make(keep));
            gui::CProperty& held = parameter->getProperty("Setup 1", kClassic);
            const auto reading = held.getValue()->readTypedText(*parameter, held, typed);
            // Compared as whole thousandths (-2.5 is -2500), so the expected side has no rounding
            // at the limits.
            if (count < -2500 || count > 1000000) {
                EXPECT_EQ(reading.verdict.message, outsideLimits("-2.5 to 1000"));
            } else {
                ASSERT_TRUE(reading.verdict.accepted) << reading.verdict.message;
                reading.value.storeInto(held);
                EXPECT_TRUE(holdsNumber(held.getFloat(), typed));
            }
        }
    }
}

} // namespace
