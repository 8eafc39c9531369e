// The check of a typed text before it is stored, on the parameters of the
// installed sample meter: what each text stores, or the message that refuses
// it. And the other side: the values the samples and a saved project hold
// read exactly as before, and every text a value shows passes the check
// unless its own limits refuse it.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "meter_test_support.h"
#include "setup_value_paste.h"
#include "typed_value_check.h"

namespace project_test {
namespace {

// Must match the folder and name the fixture passes to addMeter, because the reloaded project is
// searched by this path.
const std::string kMeterPath = "\\root\\Project\\Sample";

// The tests compare refusals as whole strings, so a change of wording in the checker has to be
// repeated in these constants.
constexpr const char* kNotNumeric = "Enter only numeric values.";
constexpr const char* kLimits = "Enter number between Max and Min limit.";
constexpr const char* kNotAValue = "Error setting value!";
// Begins with the text of kNotNumeric; only the second line tells a decimal comma from other text
// that is not a number.
constexpr const char* kUseDecimalPoint = "Enter only numeric values.\nUse \".\" as the decimal point.";
constexpr const char* kControlCharacter = "Enter no control characters (such as a tab or a line end).";
constexpr const char* kDateYears = "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
constexpr const char* kSettlingDateForm = "Enter a day and a month such as \"15. June\" (\"Marts\" for March, February "
                                          "with 29 days), or a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";

/// The limits refusal with the line naming the limits as the cell shows them.
std::string limits(const std::string& line)
{
    return std::string(kLimits) + "\n" + line;
}

// The line end after kLimits is part of the test: a bare kLimits, as checkTypedNumber returns it
// when given no text for the limits, does not match.
bool isLimitsRefusal(const std::string& message)
{
    return message.rfind(std::string(kLimits) + "\n", 0) == 0 && message.find(" to ") != std::string::npos;
}

// Returns the parameter's own property, so a setString on the result is seen by the next setup1
// call for the same parameter.
gui::CProperty& setup1(gui::IParameter& parameter)
{
    return parameter.getProperty("Setup 1", gui::applicationLocale());
}

/// Every setup property of the meter's parameters, by "ID" and setup name.
std::map<std::string, gui::CProperty*> setupsOf(gui::CProjectDriveFolder& meter)
{
    // The pointers lead into the meter's parameters, so the map is of use only while the meter
    // lives. A key looks like "16/Setup 1".
    std::map<std::string, gui::CProperty*> setups;
    for (const auto& parameter : meter.getParameters()) {
        for (int setup = 1; setup <= 4; ++setup) {
            const std::string name = "Setup " + std::to_string(setup);
            try {
                // Since C++17 the right side of an assignment is evaluated first, so when
                // getProperty throws, no null entry is left in the map under that name.
                setups[idOf(*parameter) + "/" + name] = &parameter->getProperty(name, gui::applicationLocale());
            } catch (const std::exception&) {
                // A parameter without per-setup values need not have all four.
            }
        }
    }
    return setups;
}

// GoogleTest builds a new fixture for each test, so a value stored in one test does not reach the
// next and tests can rely on the sample's initial values.
class SampleMeter : public testing::Test {
protected:
    gui::CParameter& parameter(const std::string& id)
    {
        for (const auto& candidate : meter_.getParameters())
            if (idOf(*candidate) == id)
                return *candidate;
        // Throwing makes a wrong ID in a table fail the test with that ID in the message, where a
        // null result would have to be checked by every caller.
        throw std::runtime_error("no parameter " + id);
    }

    MeterProject p_;
    // Initialised from p_, so it must stay declared after it: members are constructed in order of
    // declaration.
    gui::CProjectDriveFolder& meter_ = p_.addMeter("\\root\\Project", "Sample", installedSampleDescriptor());
};

// An empty message marks an accepted row. A refused row has no stored text, and its null pointer
// must not reach a comparison.
struct TypedCase {
    const char* id;
    const char* typed;
    const char* stored;  // what the value shows after storing; nullptr when refused
    std::string message; // the refusal; empty when accepted
};

TEST_F(SampleMeter, ATypedTextIsStoredAsTypedOrRefusedWithTheEditorsMessage)
{
    // The kind of number decides which refusal comes first. "1e999" is not numeric for the integer
    // "16", which reads no exponents, but beyond the limits for the float "12". Digits too many
    // for the integer type, as in "99999999999999999999", still get the limits refusal, and so
    // does an empty text for a number, while an empty date is not a value at all.
    const TypedCase cases[] = {
        // "Zero offset": sint32, -100000 to 100000.
        {"16", "-100000", "-100000", {}},
        {"16", "100000", "100000", {}},
        {"16", " 42 ", "42", {}},
        {"16", "+7", "7", {}},
        {"16", "100001", nullptr, limits("-100000 to 100000")},
        {"16", "-100001", nullptr, limits("-100000 to 100000")},
        {"16", "99999999999999999999", nullptr, limits("-100000 to 100000")},
        {"16", "", nullptr, limits("-100000 to 100000")},
        {"16", "12,5", nullptr, kUseDecimalPoint},
        {"16", "3.5", nullptr, kNotNumeric},
        {"16", "-3.5", nullptr, kNotNumeric},
        {"16", "1e3", nullptr, kNotNumeric},
        {"16", "1e999", nullptr, kNotNumeric},
        {"16", "1.2.3", nullptr, kNotNumeric},
        {"16", "12abc", nullptr, kNotNumeric},
        {"16", "5 5", nullptr, kNotNumeric},
        // "Damping": uint8, 1 to 30.
        {"13", "1", "1", {}},
        {"13", "30", "30", {}},
        {"13", "0", nullptr, limits("1 to 30")},
        {"13", "31", nullptr, limits("1 to 30")},
        // "Pulses per unit": uint32, 1 to 1000000; -1 must not wrap to 4294967295.
        {"31", "1000000", "1000000", {}},
        {"31", "-1", nullptr, limits("1 to 1000000")},
        {"31", "4294967296", nullptr, limits("1 to 1000000")},
        // "Low-flow cut-off": float32, 0 to 10.
        {"12", "0", "0", {}},
        {"12", "10", "10", {}},
        {"12", "2.5", "2.5", {}},
        {"12", "1e1", "10", {}},
        {"12", ".5", "0.5", {}},
        {"12", "10.5", nullptr, limits("0 to 10")},
        {"12", "-0.1", nullptr, limits("0 to 10")},
        {"12", "1e999", nullptr, limits("0 to 10")},
        {"12", "1e-999", nullptr, limits("0 to 10")},
        {"12", "12,5", nullptr, kUseDecimalPoint},
        {"12", "1.2.3", nullptr, kNotNumeric},
        {"12", "0x1p3", nullptr, kNotNumeric},
        {"12", "nan", nullptr, kNotNumeric},
        // "Tag": "Max" 16, so at most 15 characters.
        {"4", "FT-102", "FT-102", {}},
        {"4", "123456789012345", "123456789012345", {}},
        {"4", "Zähler-Süd-0001", "Zähler-Süd-0001", {}},
        {"4", "1234567890123456", nullptr, "Enter at most 15 characters."},
        {"4", "a tag of thirty-one characters!", nullptr, "Enter at most 15 characters."},
        // "Calibration date".
        {"50", "2025-09-12T14:30:00", "2025-09-12T14:30:00", {}},
        {"50", "2024-02-29T23:59:59", "2024-02-29T23:59:59", {}},
        {"50", "2025-02-29T00:00:00", nullptr, kNotAValue},
        {"50", "2025-1x-03T08:00:00", nullptr, kNotAValue},
        {"50", "2025-13-01T00:00:00", nullptr, kNotAValue},
        {"50", "2025-11-03T24:00:00", nullptr, kNotAValue},
        {"50", "2025-11-03 08:00:00", nullptr, kNotAValue},
        {"50", "", nullptr, kNotAValue},
        // "Settling date": a day of a month, February with 29 days.
        {"23", "29. February", "29. February", {}},
        {"23", "31. Marts", "31. Marts", {}},
        {"23", "31. April", nullptr, kSettlingDateForm},
        {"23", "June", nullptr, kSettlingDateForm},
        {"23", "15. March", nullptr, kSettlingDateForm},
        {"23", "31. February", nullptr, kSettlingDateForm},
        // "Alarm": a bit.
        {"34", "0", "0", {}},
        {"34", "1", "1", {}},
        {"34", "2", nullptr, kNotAValue},
        // "Flow unit": the enumeration refuses what is none of its items itself.
        {"10", "gal/h", "gal/h", {}},
    };
    for (const TypedCase& c : cases) {
        // Names the row in each failure message, since the assertions below are shared by the
        // whole table.
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        gui::CParameter& target = parameter(c.id);
        gui::CProperty& setup = setup1(target);
        const gui::TypedValueVerdict verdict = gui::checkTypedValue(target, setup, c.typed);
        if (!c.message.empty()) {
            EXPECT_FALSE(verdict.accepted);
            EXPECT_EQ(verdict.message, c.message);
            // Leaves before the store step, because a refused row has nothing to compare there.
            continue;
        }
        ASSERT_TRUE(verdict.accepted) << verdict.message;
        const gui::TypedValueStore store = gui::storeTypedValue(target, setup, c.typed);
        // The next line dereferences the result, so this has to be an ASSERT; it ends the whole
        // test, and the rows after a failing one do not run.
        ASSERT_TRUE(store.accepted.has_value());
        // Compares with the text the value shows, which may differ from what was typed: "+7" shows
        // as 7, "1e1" as 10 and ".5" as 0.5.
        EXPECT_EQ(store.accepted->getString(), c.stored);
    }
}

TEST_F(SampleMeter, LimitsFollowALinkedLimitParameter)
{
    // "Full scale" takes its limits from "Lowest full scale" and "Highest
    // full scale", which the meter reports.
    gui::CParameter& fullScale = parameter("11");
    // The limit parameters change after fullScale was fetched, so the checks below pass only if
    // the limits are looked up at the time of the check.
    setup1(parameter("10001")).setString("0.5");
    setup1(parameter("20001")).setString("200");
    // Both ends belong to the range: 0.5 and 200 pass, 0.4 and 200.5 do not.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"0.5", true}, {"200", true}, {"0.4", false}, {"200.5", false}};
    for (const auto& [typed, accepted] : cases)
        EXPECT_EQ(gui::checkTypedValue(fullScale, setup1(fullScale), typed).accepted, accepted) << typed;
}

TEST(TypedNumberCheck, NumberKindsAndLimits)
{
    using gui::TypedNumberKind;
    struct Case {
        const char* typed;
        TypedNumberKind kind;
        // An empty limit leaves that side open, but the range of the number kind still holds: 1e39
        // is refused as Single and accepted as Double with no limits given.
        std::optional<double> minimum;
        std::optional<double> maximum;
        const char* message; // nullptr: accepted
    };
    // Literals with hex escapes are split before the "5", because a hex escape takes in every hex
    // digit that follows it. The two rows with 9223372036854775808 mark the ends of a signed
    // 64-bit integer: the negative number fits, the positive one is one too large.
    const Case cases[] = {
        {"1e3", TypedNumberKind::Double, 0.0, 10000.0, nullptr},
        {"1e3", TypedNumberKind::Integer, 0.0, 10000.0, kNotNumeric},
        // Signs without a number are not a number; only a text of blanks
        // or nothing is the limits' refusal, as the editor gives it.
        {"+-", TypedNumberKind::Integer, 0.0, 100.0, kNotNumeric},
        {"-", TypedNumberKind::Double, {}, {}, kNotNumeric},
        {"  ", TypedNumberKind::Double, {}, {}, kLimits},
        {"\xE2\x88\x92"
         "5",
         TypedNumberKind::Integer, -10.0, 10.0, kNotNumeric},
        {"\xC2\xA0"
         "5",
         TypedNumberKind::Double, -10.0, 10.0, kNotNumeric},
        {"--5", TypedNumberKind::Integer, -10.0, 10.0, kNotNumeric},
        {"+-5", TypedNumberKind::Double, -10.0, 10.0, kNotNumeric},
        {"1;2", TypedNumberKind::Integer, {}, {}, kNotNumeric},
        // A single-precision value holds 0.1 as 0.100000001: typing the
        // limit's own text is within it.
        {"0.1", TypedNumberKind::Single, static_cast<double>(0.1F), 10.0, nullptr},
        {"1e39", TypedNumberKind::Single, {}, {}, kLimits},
        {"1e-50", TypedNumberKind::Single, {}, {}, kLimits},
        {"1e39", TypedNumberKind::Double, {}, {}, nullptr},
        {"9223372036854775808", TypedNumberKind::Integer, {}, {}, kLimits},
        {"-9223372036854775808", TypedNumberKind::Integer, {}, 0.0, nullptr},
        // A float holds 16777217 as 16777216 and 1.23456789 as 1.2345679:
        // within its seven digits. Below its normal range it holds fewer.
        {"16777217", TypedNumberKind::Single, {}, {}, nullptr},
        {"1.23456789", TypedNumberKind::Single, {}, {}, nullptr},
        {"1e-40", TypedNumberKind::Single, {}, {}, kLimits},
        {"-1e-999", TypedNumberKind::Double, {}, {}, kLimits},
        {"12,5", TypedNumberKind::Double, {}, {}, kUseDecimalPoint},
    };
    for (const Case& c : cases) {
        // No text for the limits is passed, so a limits refusal comes back as kLimits alone,
        // without a second line.
        const gui::TypedValueVerdict verdict = gui::checkTypedNumber(c.typed, c.kind, c.minimum, c.maximum);
        if (c.message == nullptr) {
            EXPECT_TRUE(verdict.accepted) << c.typed << ": " << verdict.message;
        } else {
            EXPECT_FALSE(verdict.accepted) << c.typed;
            EXPECT_EQ(verdict.message, c.message) << c.typed;
        }
    }
}

TEST(TypedNumberCheck, TheNumberReadIsTheNearestOfItsKindWithinItsPrecision)
{
    using gui::TypedNumberKind;
    // 16777217 is 2^24 + 1, and a float has 24 significant bits, so the nearest float is 16777216.
    // A double holds the number exactly.
    EXPECT_EQ(gui::readTypedNumberWithin("16777217", TypedNumberKind::Single, {}, {}).number, 16777216.0);
    EXPECT_EQ(gui::readTypedNumberWithin("16777217", TypedNumberKind::Double, {}, {}).number, 16777217.0);
    // The result is a double even for a Single, so the expected value is rounded to float first
    // and then widened; the plain double 1.23456789 would not be equal.
    EXPECT_EQ(gui::readTypedNumberWithin("1.23456789", TypedNumberKind::Single, {}, {}).number,
              static_cast<double>(1.23456789F));
    EXPECT_EQ(gui::readTypedNumberWithin("1e-7", TypedNumberKind::Double, {}, {}).number, 1e-7);
    EXPECT_EQ(gui::readTypedNumberWithin("007", TypedNumberKind::Integer, {}, {}).number, 7.0);
    // The fifth argument is the text of the limits, which becomes the second line of the refusal.
    EXPECT_EQ(gui::readTypedNumberWithin("31", TypedNumberKind::Integer, 1.0, 30.0, "1 to 30").verdict.message,
              "Enter number between Max and Min limit.\n1 to 30");
}

TEST(TypedTextCheck, TheLimitIsOneBelowMaxAndAMaxOfOneOrLessIsNone)
{
    // One below Max: 17 allows 16 characters, and 2 allows a single one.
    EXPECT_EQ(gui::typedTextLimit(17), 16);
    EXPECT_EQ(gui::typedTextLimit(2), 1);
    EXPECT_FALSE(gui::typedTextLimit(1).has_value());
    EXPECT_FALSE(gui::typedTextLimit(0).has_value());
    // A Max of 1 sets no limit, where the plain rule of one below would allow no text at all;
    // hence 300 characters pass.
    EXPECT_TRUE(gui::checkTypedText(std::string(300, 'x'), 1).accepted);
    // Two characters are the most a Max of 3 allows, so this and the next line test both sides of
    // the border.
    EXPECT_TRUE(gui::checkTypedText("ab", 3).accepted);
    EXPECT_EQ(gui::checkTypedText("abc", 3).message, "Enter at most 2 characters.");
}

/// One typed text and what the setup holds afterwards: a number (compared as
/// a number), a text, or the refusal ("limits" for a limits refusal whose
/// line names limits too long to write here).
struct HeldCase {
    const char* id;
    const char* typed;
    // Optional, so that a row can expect the number 0 and still differ from a row that expects no
    // number.
    std::optional<double> number;
    const char* text;
    // Empty for an accepted row; a row with a message leaves both number and text unset.
    std::string message;
};

// A marker and not a message: the test answers it with isLimitsRefusal instead of comparing the
// text.
constexpr const char* kAnyLimits = "limits";

std::vector<HeldCase> heldCases()
{
    const std::string sixteen = "ABCDEFGHIJKLMNOP";
    // Blanks around a number are dropped before the limits count: " 12" is held as 12 by "16",
    // while "12" refuses it because 12 is above its limit of 10. Numbers for the float "12" are
    // written as widened floats, since that is what getDouble gives back. A number too small to be
    // held, such as "-1e-999", is refused and not taken as 0. The "A\x7f" literal is split because
    // "B" would count as a hex digit of the escape.
    return {
        // "Zero offset": signed, -100000 to 100000.
        {"16", "007", 7, nullptr, {}},
        {"16", "1e-7", {}, nullptr, kNotNumeric},
        {"16", "1.23456789", {}, nullptr, kNotNumeric},
        {"16", "16777217", {}, nullptr, limits("-100000 to 100000")},
        {"16", "12,5", {}, nullptr, kUseDecimalPoint},
        {"16", "-1e-999", {}, nullptr, kNotNumeric},
        {"16", "1e999", {}, nullptr, kNotNumeric},
        {"16", " 12", 12, nullptr, {}},
        {"16", "-100000", -100000, nullptr, {}},
        {"16", "-100001", {}, nullptr, limits("-100000 to 100000")},
        {"16", "100000", 100000, nullptr, {}},
        {"16", "100001", {}, nullptr, limits("-100000 to 100000")},
        // "Damping": 1 to 30.
        {"13", "007", 7, nullptr, {}},
        {"13", "0", {}, nullptr, limits("1 to 30")},
        {"13", "30", 30, nullptr, {}},
        {"13", "31", {}, nullptr, limits("1 to 30")},
        // "Pulses per unit": unsigned, 1 to 1000000.
        {"31", "007", 7, nullptr, {}},
        {"31", "16777217", {}, nullptr, limits("1 to 1000000")},
        {"31", "1e999", {}, nullptr, kNotNumeric},
        {"31", "1", 1, nullptr, {}},
        {"31", "0", {}, nullptr, limits("1 to 1000000")},
        {"31", "1000000", 1000000, nullptr, {}},
        {"31", "1000001", {}, nullptr, limits("1 to 1000000")},
        // "Low-flow cut-off": float, 0 to 10.
        {"12", "007", 7, nullptr, {}},
        {"12", "1e-7", static_cast<double>(1e-7F), nullptr, {}},
        {"12", "1.23456789", static_cast<double>(1.23456789F), nullptr, {}},
        {"12", "16777217", {}, nullptr, limits("0 to 10")},
        {"12", "12,5", {}, nullptr, kUseDecimalPoint},
        {"12", "-1e-999", {}, nullptr, limits("0 to 10")},
        {"12", "1e999", {}, nullptr, limits("0 to 10")},
        {"12", " 12", {}, nullptr, limits("0 to 10")},
        {"12", "0", 0, nullptr, {}},
        {"12", "-0.5", {}, nullptr, limits("0 to 10")},
        {"12", "10", 10, nullptr, {}},
        {"12", "10.5", {}, nullptr, limits("0 to 10")},
        // "Flow": double, no limits of its own.
        {"15", "007", 7, nullptr, {}},
        {"15", "1e-7", 1e-7, nullptr, {}},
        {"15", "1.23456789", 1.23456789, nullptr, {}},
        {"15", "16777217", 16777217, nullptr, {}},
        {"15", "12,5", {}, nullptr, kUseDecimalPoint},
        {"15", "-1e-999", {}, nullptr, kAnyLimits},
        {"15", "1e999", {}, nullptr, kAnyLimits},
        {"15", " 12", 12, nullptr, {}},
        // "Forward total".
        {"20", "1e-7", 1e-7, nullptr, {}},
        {"20", "1.23456789", 1.23456789, nullptr, {}},
        {"20", "16777217", 16777217, nullptr, {}},
        {"20", "-1e-999", {}, nullptr, kAnyLimits},
        // "Tag": at most 15 characters, blanks at the ends trimmed.
        {"4", " 12", {}, "12", {}},
        {"4", "12 \t", {}, "12", {}},
        {"4", "ABCDEFGHIJKLMNO", {}, "ABCDEFGHIJKLMNO", {}},
        {"4", "ABCDEFGHIJKLMNOP", {}, nullptr, "Enter at most 15 characters."},
        {"4", "A\tB", {}, nullptr, kControlCharacter},
        {"4", "A\nB", {}, nullptr, kControlCharacter},
        {"4",
         "A\x7f"
         "B",
         {},
         nullptr,
         kControlCharacter},
        // "Calibration date": years 2000 to 2037.
        {"50", "1969-12-31T23:59:59", {}, nullptr, kDateYears},
        {"50", "2038-01-19T03:14:08", {}, nullptr, kDateYears},
        {"50", "1999-12-31T00:00:00", {}, nullptr, kDateYears},
        {"50", "2300-01-01T00:00:00", {}, nullptr, kDateYears},
        {"50", "2000-01-01T00:00:00", {}, "2000-01-01T00:00:00", {}},
        {"50", "2037-12-31T23:59:59", {}, "2037-12-31T23:59:59", {}},
        // "Settling date".
        {"23", "1999-12-31T00:00:00", {}, nullptr, kDateYears},
        {"23", "2000-01-01T00:00:00", {}, "1. January", {}},
        {"23", "2037-12-31T23:59:59", {}, "31. December", {}},
        // "Alarm": a bit.
        {"34", "1", 1, nullptr, {}},
        {"34", "007", {}, nullptr, kNotAValue},
        // "Flow unit": a list.
        {"10", "gal/min", {}, "gal/min", {}},
    };
}

TEST_F(SampleMeter, TheValueHeldIsTheValueTypedOrTheTextIsRefusedNamingWhy)
{
    for (const HeldCase& c : heldCases()) {
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        gui::CParameter& target = parameter(c.id);
        gui::CProperty& setup = setup1(target);
        // Checks and converts in one step but leaves the setup as it is; the result holds the
        // verdict, the value to write and a property showing what would be held.
        const gui::TypedValueStore store = gui::storeTypedValue(target, setup, c.typed);
        if (!c.message.empty()) {
            ASSERT_FALSE(store.verdict.accepted);
            if (c.message == kAnyLimits) {
                EXPECT_TRUE(isLimitsRefusal(store.verdict.message)) << store.verdict.message;
            } else {
                EXPECT_EQ(store.verdict.message, c.message);
            }
            // A refusal must not come with a value that a caller could go on to store.
            EXPECT_FALSE(store.accepted.has_value());
            continue;
        }
        ASSERT_TRUE(store.verdict.accepted) << store.verdict.message;
        // Only this call writes the setup, so it has to come before the values are read from it
        // below.
        gui::storeTypedValueInto(store.value, setup);
        // Tests whether a number is expected, not whether it differs from zero, so the row that
        // types "0" is compared too.
        if (c.number) {
            EXPECT_EQ(setup.getDouble(), *c.number);
        }
        if (c.text) {
            EXPECT_EQ(setup.getString(), c.text);
        }
        // What was promised before the write must be what the setup holds after it.
        EXPECT_TRUE(gui::holdsSameValue(setup, *store.accepted));
    }
}

// A paste carries the copied value's text: a text value can carry any of
// the typed texts, and the target's rule answers as for typing.
TEST_F(SampleMeter, APastedTextGetsTheAnswerOfTheSameTextTyped)
{
    // A second meter from the same descriptor, so source and target are the same parameter with
    // the same rule, and a refusal can only come from the text.
    gui::CProjectDriveFolder& source = p_.addMeter("\\root\\Project", "Source", installedSampleDescriptor());
    gui::IParameter& sourceTag = *source.findParameterID("4");
    for (const HeldCase& c : heldCases()) {
        // Only the rows for "Tag" are used, because a number or date property could not carry
        // texts such as these to the paste.
        if (std::string(c.id) != "4")
            continue;
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        // setString goes past the typed check, which lets the source hold a tab or 16 characters
        // that typing would refuse.
        setup1(sourceTag).setString(c.typed);
        ASSERT_EQ(setup1(sourceTag).getString(), c.typed) << "the copied value carries the text";
        // A known start value shows whether a refused paste left the target alone.
        setup1(parameter("4")).setString("before");
        const gui::SetupPasteOutcome outcome =
            gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, sourceTag, parameter("4"), gui::applicationLocale());
        if (c.message.empty()) {
            EXPECT_FALSE(outcome.refusal.has_value());
            // The target's rule trims as for typing: the source holds " 12" with its blank, and
            // the target ends up with "12".
            EXPECT_EQ(setup1(parameter("4")).getString(), c.text);
        } else {
            ASSERT_TRUE(outcome.refusal.has_value());
            EXPECT_EQ(outcome.refusal->reason, c.message);
            EXPECT_EQ(setup1(parameter("4")).getString(), "before");
        }
    }
}

// What a paste carries: the held value written so that the target's rule
// reads back the very number, where the cell's text rounds it.
TEST_F(SampleMeter, TheHeldValueTextNamesEveryDigitTheValueHolds)
{
    const struct {
        const char* id;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*hold)(gui::CProperty&);
        const char* shown;
        const char* held;
    } cases[] = {
        {"16", [](gui::CProperty& p) { p.setInt(-99999); }, "-99999", "-99999"},
        {"31", [](gui::CProperty& p) { p.setDWord(1000000); }, "1000000", "1000000"},
        {"12", [](gui::CProperty& p) { p.setFloat(0.12345678F); }, "0.1234568", "0.12345678"},
        {"12", [](gui::CProperty& p) { p.setFloat(1e-7F); }, "0.0000001", "1e-07"},
        {"15", [](gui::CProperty& p) { p.setDouble(1e-7); }, "0.000000", "1e-07"},
        {"15", [](gui::CProperty& p) { p.setDouble(1.23456789); }, "1.234568", "1.23456789"},
        {"15", [](gui::CProperty& p) { p.setDouble(-16777217); }, "-16777217.000000", "-16777217"},
        {"20", [](gui::CProperty& p) { p.setDouble(12345.0000001); }, "12345.000000", "12345.0000001"},
        {"4", [](gui::CProperty& p) { p.setString("FT 7"); }, "FT 7", "FT 7"},
        {"10", [](gui::CProperty& p) { p.setString("gal/min"); }, "gal/min", "gal/min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " holding " + c.held);
        gui::CParameter& held = parameter(c.id);
        gui::CProperty& setup = setup1(held);
        // Sets the number directly, because a typed text would already have gone through the rule
        // that is tested below.
        c.hold(setup);
        // Shows the rounding that makes the cell's text unfit for a paste: the double 1e-7 appears
        // as 0.000000 and would arrive as 0.
        EXPECT_EQ(setup.getString(), c.shown);
        const std::string text = gui::heldValueText(setup);
        EXPECT_EQ(text, c.held);
        // The target's rule reads the same value back from it.
        const gui::TypedValueStore store = gui::storeTypedValue(held, setup, text);
        ASSERT_TRUE(store.verdict.accepted) << store.verdict.message;
        // The setup still holds the original number, as storeTypedValue does not write to it, so
        // this compares the original with the value read back from the text.
        EXPECT_TRUE(gui::holdsSameValue(setup, *store.accepted));
    }
}

TEST_F(SampleMeter, AValueStoredAgainChangesNothingAndADifferentNumberOfTheSameTextDoes)
{
    gui::CParameter& flow = parameter("15");
    gui::CProperty& setup = setup1(flow);
    // Chosen because 0 and 1e-7 both show as 0.000000 with six decimals, so only the numbers tell
    // them apart.
    setup.setDouble(0);
    const gui::TypedValueStore store = gui::storeTypedValue(flow, setup, "1e-7");
    ASSERT_TRUE(store.verdict.accepted);
    ASSERT_EQ(store.accepted->getString(), setup.getString()) << "both show 0.000000";
    // Returns true when the setup changed. A comparison of the shown texts would find no
    // difference here and lose the new number.
    EXPECT_TRUE(gui::storeTypedValueInto(store.value, setup));
    EXPECT_EQ(setup.getDouble(), 1e-7);
    // The same value a second time is no change, so a caller can tell a real edit from a mere
    // confirmation.
    EXPECT_FALSE(gui::storeTypedValueInto(store.value, setup));
}

// The samples' values read as the Parts have them: the strict check is only
// in front of typing.
TEST_F(SampleMeter, TheSampleValuesReadAsBefore)
{
    // Nothing is stored before these are read, so they are the values the meter starts with. "15"
    // and "20" show six decimals, while the float "12" shows only the digits it needs.
    const std::map<std::string, std::string> expected = {
        {"16", "-250"},
        {"12", "0.5"},
        {"15", "3.250000"},
        {"4", ""},
        {"31", "1000"},
        {"10", "m3/h"},
        {"13", "4"},
        {"34", "1"},
        {"30001", "1"},
        {"30004", "5"},
        {"30", "-12"},
        {"20", "12345.500000"},
        {"10001", "-340282300000000000000000000000000000000"},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(setup1(parameter(id)).getString(), text) << id;
}

// A value's own text, typed again, must be taken unchanged (unless its own
// limits refuse it): otherwise a user could not confirm a cell as it stands.
TEST_F(SampleMeter, EveryShownTextPassesTheCheckAndStoresUnchanged)
{
    std::size_t checked = 0;
    for (const auto& [where, property] : setupsOf(meter_)) {
        // The map's keys join ID and setup name, so "16/Setup 1" gives "16".
        const std::string id = where.substr(0, where.find('/'));
        const std::string shown = property->getString();
        const gui::TypedValueVerdict verdict = gui::checkTypedValue(parameter(id), *property, shown);
        if (!verdict.accepted) {
            // Only the value's own limits may refuse its text; any other refusal fails the test
            // here.
            EXPECT_TRUE(isLimitsRefusal(verdict.message)) << where << " \"" << shown << "\": " << verdict.message;
            continue;
        }
        // Writes the shown text back, so the next line proves that reading and formatting agree
        // and that confirming a cell does not shift its text.
        property->setString(shown);
        EXPECT_EQ(property->getString(), shown) << where;
        ++checked;
    }
    // Without this count the loop would also pass if the map were empty or the limits refused
    // every value.
    EXPECT_GT(checked, 30U);
}

TEST_F(SampleMeter, ASavedProjectLoadsWithTheSameValues)
{
    // Three kinds of value that differ from the sample's own: a negative integer, a fraction and a
    // text with a letter outside ASCII, which must survive being written and read.
    setup1(parameter("16")).setString("-99999");
    setup1(parameter("12")).setString("7.25");
    setup1(parameter("4")).setString("Zähler 7");
    std::map<std::string, std::string> before;
    // Taken before saving and for each setup, so a change to a value this test does not set is
    // noticed as well.
    for (const auto& [where, property] : setupsOf(meter_))
        before[where] = property->getString();
    std::ostringstream saved;
    p_.project.tree.saveProject(saved);

    // A separate project that gets its contents from the saved text alone, so no value can carry
    // over in memory.
    MeterProject loaded;
    std::istringstream in(saved.str());
    loaded.project.tree.loadProject(in);
    // A cast to a reference throws if the loaded folder is of another type, which fails the test
    // before any value is compared.
    auto& meter = dynamic_cast<gui::CProjectDriveFolder&>(loaded.folder(kMeterPath));
    std::map<std::string, std::string> after;
    for (const auto& [where, property] : setupsOf(meter))
        after[where] = property->getString();
    // Comparing whole maps also catches a setup that is missing or added after loading.
    EXPECT_EQ(after, before);
    // These show that the values set above were really stored; if setString had done nothing,
    // before and after would still be equal.
    EXPECT_EQ(after.at("16/Setup 1"), "-99999");
    EXPECT_EQ(after.at("12/Setup 1"), "7.25");
    EXPECT_EQ(after.at("4/Setup 1"), "Zähler 7");
}

TEST(StoredProject, LoadsWithTheValuesItHolds)
{
    MeterProject p;
    // Opened in binary mode so that the stored bytes reach the loader without any translation of
    // line ends.
    std::ifstream file(std::string(CALVORA_TEST_DATA_DIR) + "/projects/device_subtree.cvz", std::ios::binary);
    p.project.tree.loadProject(file);
    auto& meter = dynamic_cast<gui::CProjectDriveFolder&>(p.folder("\\root\\Project\\Plant\\Meter 1"));
    std::map<std::string, std::string> values;
    for (const auto& [where, property] : setupsOf(meter))
        values[where] = property->getString();
    const std::map<std::string, std::string> expected = {
        {"12/Setup 1", "m3/h"}, {"20/Setup 1", "1500"}, {"30/Setup 1", "6000"}};
    // The whole map is compared, so the three values must be there and no further setup may
    // appear.
    EXPECT_EQ(values, expected);
    // "Full scale" is limited by the stored maximum link to "Range limit".
    gui::IParameter& fullScale = *meter.getParameters()[1];
    // The maximum itself is allowed: 6000 passes and 6001 is the first whole number refused, with
    // a message that names the limits.
    EXPECT_TRUE(gui::checkTypedValue(fullScale, setup1(fullScale), "6000").accepted);
    EXPECT_TRUE(isLimitsRefusal(gui::checkTypedValue(fullScale, setup1(fullScale), "6001").message));
}

} // namespace
} // namespace project_test
