// The one rule for a typed text, for every value class and for scaled
// whole numbers, fed seeded random texts: each text is either refused with a
// message, leaving the setup as it was, or stored so that the setup holds
// exactly the number the text names and shows it. The number a text names
// is read here by the test's own reading (a strict decimal form and the C
// library's strtod), not by the program's.

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "application_locale.h"
#include "setup_value_paste.h"
#include "meter_test_support.h"
#include "typed_value_check.h"

namespace project_test {
namespace {

constexpr const char* kZeroScaleCell = "Not shown: scale 0";

enum class Kind {
    Signed,   // sint16, sint32, uint8, uint16
    Unsigned, // uint32
    Single,   // float32
    Double,   // float64 and totals
};

/// One setup a text is typed into, with what the test knows of it from the
/// description: its kind, limits, scale and offset.
struct Target {
    const char* file;
    const char* id;
    Kind kind;
    double minimum;
    double maximum;
    double scale; // as the value reads it: a whole number for whole kinds
    double offset;
    std::optional<float> step; // "Step" (1) of scaled_values.dsc, set first
    bool total = false;        // a total's raw whole part must fit 32 bits
};

const std::vector<Target>& targets()
{
    static const std::vector<Target> all = {
        // Unscaled values of every kind.
        {"typed_values.dsc", "2", Kind::Signed, -100, 100, 1, 0, {}},
        {"typed_values.dsc", "3", Kind::Unsigned, 1, 1000000, 1, 0, {}},
        {"typed_values.dsc", "4", Kind::Single, 0, 100, 1, 0, {}},
        {"typed_values.dsc", "14", Kind::Single, -100000000, 100000000, 1, 0, {}},
        {"typed_values.dsc", "5", Kind::Double, -100000000, 100000000, 1, 0, {}},
        {"typed_values.dsc", "6", Kind::Double, 0, 100000000, 1, 0, {}, true},
        // A double shown as raw x 10 + 3 through two links.
        {"typed_values.dsc", "13", Kind::Double, -DBL_MAX, DBL_MAX, 10, 3, {}},
        // Real values without limits of their own.
        {"scaled_values.dsc", "20", Kind::Double, -DBL_MAX, DBL_MAX, 1, 0, {}, true},
        {"scaled_values.dsc", "21", Kind::Single, -FLT_MAX, FLT_MAX, 1, 0, {}},
        {"scaled_values.dsc", "22", Kind::Double, -DBL_MAX, DBL_MAX, 1, 0, {}},
        // Whole numbers with constant scale factors 1, 4, 10 (offset 3), 0.5.
        {"scaled_values.dsc", "10", Kind::Signed, -32768, 32767, 1, 0, {}},
        {"scaled_values.dsc", "11", Kind::Signed, 0, 65535, 4, 0, {}},
        {"scaled_values.dsc", "12", Kind::Signed, -32768, 32767, 10, 3, {}},
        {"scaled_values.dsc", "13", Kind::Signed, -100000, 100000, 0, 0, {}},
        // Whole numbers scaled by a link set to 0.5, 2 and 20.
        {"scaled_values.dsc", "14", Kind::Signed, -32768, 32767, 0, 3, 0.5F},
        {"scaled_values.dsc", "14", Kind::Signed, -32768, 32767, 2, 3, 2.0F},
        {"scaled_values.dsc", "14", Kind::Signed, -32768, 32767, 20, 3, 20.0F},
        {"scaled_values.dsc", "15", Kind::Unsigned, 0, 4000000000.0, 0, 0, 0.5F},
        {"scaled_values.dsc", "15", Kind::Unsigned, 0, 4000000000.0, 2, 0, 2.0F},
        {"scaled_values.dsc", "15", Kind::Unsigned, 0, 4000000000.0, 20, 0, 20.0F},
    };
    return all;
}

std::string describe(const Target& target)
{
    std::string text = std::string(target.file) + " #" + target.id;
    if (target.step)
        text += " (Step " + std::to_string(*target.step) + ")";
    return text;
}

/// The number a text names by the strict form: blanks (space, tab) around
/// an optional sign, digits with at most one point, an optional exponent;
/// none for anything else. `whole` when it has neither point nor exponent.
struct OracleNumber {
    double value = 0;
    bool whole = false;
    bool beyondDouble = false; // too large, or below the normal range
};

std::optional<OracleNumber> oracleRead(const std::string& text)
{
    static const std::regex form(R"(^[ \t]*([+-]?)(\d*)(\.(\d*))?([eE][+-]?\d+)?[ \t]*$)");
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        return std::nullopt;
    if (parts[2].length() + parts[4].length() == 0)
        return std::nullopt; // no digit
    OracleNumber number;
    number.whole = !parts[3].matched && !parts[5].matched;
    errno = 0;
    number.value = std::strtod(text.c_str(), nullptr);
    number.beyondDouble =
        errno == ERANGE || std::isinf(number.value) || (number.value != 0 && !std::isnormal(number.value));
    return number;
}

/// What the setup must do with a text the oracle read as `n`: accept it
/// (true) or refuse it.
bool mustAccept(const Target& target, const OracleNumber& n)
{
    if (n.beyondDouble)
        return false;
    switch (target.kind) {
    case Kind::Signed:
    case Kind::Unsigned: {
        if (!n.whole || target.scale == 0 || n.value < target.minimum || n.value > target.maximum)
            return false;
        // On the steps of the scale: (n - offset) a multiple of it.
        return std::fmod(n.value - target.offset, target.scale) == 0;
    }
    case Kind::Single: {
        // A number the float holds only as 0 or below its normal range is
        // another number than typed.
        const float single = static_cast<float>(n.value);
        if (!std::isfinite(single) || (n.value != 0 && !std::isnormal(single)))
            return false;
        return single >= static_cast<float>(target.minimum) && single <= static_cast<float>(target.maximum);
    }
    case Kind::Double:
        if (target.total) {
            // The registers carry the raw number's whole part in 32 bits.
            const double raw = std::trunc((n.value - target.offset) / target.scale);
            if (raw < -2147483648.0 || raw > 2147483647.0)
                return false;
        }
        return n.value >= target.minimum && n.value <= target.maximum;
    }
    return false;
}

/// Random texts: digits, signs (two, or a Unicode minus), points,
/// exponents, blanks (also a no-break space), a stray letter or comma; and
/// numbers at, next to and beyond the limits and the steps.
class TextMaker {
public:
    TextMaker(unsigned seed, const Target& target) : rng_(seed)
    {
        const auto add = [this](double number) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.17g", number);
            special_.emplace_back(buffer);
            std::snprintf(buffer, sizeof buffer, "%.0f", number);
            special_.emplace_back(buffer);
        };
        for (const double limit : {target.minimum, target.maximum}) {
            add(limit);
            add(std::nextafter(limit, 0.0));
            add(std::nextafter(limit, limit < 0 ? -DBL_MAX : DBL_MAX));
            add(limit - 1);
            add(limit + 1);
            if (target.scale != 0) {
                const double step = std::floor((limit - target.offset) / target.scale);
                add(step * target.scale + target.offset);
                add((step + 1) * target.scale + target.offset);
            }
        }
        for (const double near : {target.offset, target.offset + target.scale, target.offset - target.scale,
                                  target.offset + 1, 2147483647.0, 2147483648.0, -2147483649.0, 4294967296.0})
            add(near);
        for (const char* text : {"3.4028235e38",
                                 "3.4028236e38",
                                 "-3.4028235e38",
                                 "1.7976931348623157e308",
                                 "1.7976931348623159e308",
                                 "1e300",
                                 "1e-320",
                                 "1.1754944e-38",
                                 "1e-45",
                                 "1e-38",
                                 "0",
                                 "-0",
                                 "+0",
                                 "0.0",
                                 ".5",
                                 "5.",
                                 "1e3",
                                 "15",
                                 "19",
                                 "25",
                                 "-15",
                                 "5",
                                 "13",
                                 "100",
                                 "-7",
                                 "44",
                                 "43",
                                 "53"})
            special_.emplace_back(text);
    }

    std::string next()
    {
        if (chance(30))
            return special_[pick(special_.size())];
        std::string text = blanks();
        static const char* const signs[] = {"", "", "", "-", "+", "--", "+-", "\xE2\x88\x92"};
        text += signs[pick(std::size(signs))];
        text += digits(pick(9));
        if (chance(40))
            text += "." + digits(pick(7));
        if (chance(25)) {
            text += chance(50) ? "e" : "E";
            static const char* const exponentSigns[] = {"", "-", "+"};
            text += exponentSigns[pick(3)];
            text += digits(1 + pick(3));
        }
        if (chance(5))
            text += chance(50) ? "x" : ",5";
        text += blanks();
        return text;
    }

private:
    bool chance(unsigned percent) { return pick(100) < percent; }
    std::size_t pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(rng_); }
    std::string digits(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += static_cast<char>('0' + pick(10));
        return text;
    }
    std::string blanks()
    {
        static const char* const kinds[] = {"", "", "", "", " ", "\t", "  ", "\xC2\xA0"};
        return kinds[pick(std::size(kinds))];
    }

    std::mt19937 rng_;
    std::vector<std::string> special_;
};

gui::CProperty& setup1(gui::IParameter& parameter)
{
    return parameter.getProperty("Setup 1", gui::applicationLocale());
}

/// "%f" of a number, as the double and total values show themselves.
std::string fixedText(double number)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", number);
    return buffer;
}

class TypedValueProperty : public testing::Test {
protected:
    /// The setup of `target` in a meter of its own description, with
    /// "Step" set first.
    gui::CParameter& parameterOf(const Target& target)
    {
        gui::CProjectDriveFolder& meter = p_.addMeter("\\root\\Project", "M" + std::to_string(++meters_), target.file);
        if (target.step)
            setup1(*meter.findParameterID("1")).setFloat(*target.step);
        return dynamic_cast<gui::CParameter&>(*meter.findParameterID(target.id));
    }

    /// One text: refused with a message and nothing changed, or stored so
    /// that the setup holds and shows the number the text names. Returns a
    /// failure text, empty when the text was handled rightly.
    static std::string check(const Target& target, gui::CParameter& parameter, const std::string& text)
    {
        gui::CProperty& setup = setup1(parameter);
        const gui::CProperty before(setup);
        const gui::TypedValueStore store = gui::storeTypedValue(parameter, setup, text);
        if (!gui::holdsSameValue(before, setup))
            return "the check changed the setup";
        const std::optional<OracleNumber> number = oracleRead(text);
        const bool expected = number && mustAccept(target, *number);
        if (!store.verdict.accepted) {
            if (store.verdict.message.empty())
                return "refused without a message";
            if (expected)
                return "refused: " + store.verdict.message;
            if (target.scale == 0 && (target.kind == Kind::Signed || target.kind == Kind::Unsigned) &&
                store.verdict.message.find("scale factor") == std::string::npos)
                return "a zero scale refused without naming the scale factor: " + store.verdict.message;
            return {};
        }
        if (!expected)
            return "accepted a text the setup cannot hold";
        gui::storeTypedValueInto(store.value, setup);
        return heldRightly(target, setup, number->value);
    }

    static std::string heldRightly(const Target& target, gui::CProperty& setup, double typed)
    {
        const std::string shown = setup.getString();
        switch (target.kind) {
        case Kind::Signed:
        case Kind::Unsigned: {
            const auto whole = static_cast<std::int64_t>(typed);
            const std::int64_t held =
                target.kind == Kind::Signed ? std::int64_t{setup.getInt()} : std::int64_t{setup.getDWord()};
            if (held != whole)
                return "holds " + std::to_string(held);
            if (shown != std::to_string(whole))
                return "shows " + shown;
            return {};
        }
        case Kind::Single: {
            const float held = setup.getFloat();
            if (held != static_cast<float>(typed))
                return "holds " + std::to_string(held);
            // Seven significant digits: the text reads back within them.
            const double read = std::strtod(shown.c_str(), nullptr);
            if (std::fabs(read - held) > 5e-7 * std::fabs(static_cast<double>(held)))
                return "shows " + shown;
            return {};
        }
        case Kind::Double: {
            const double held = setup.getDouble();
            const double rounding = 4 * DBL_EPSILON * (std::fabs(typed) + 2 * std::fabs(target.offset));
            if (target.scale == 1 && target.offset == 0 ? held != typed : std::fabs(held - typed) > rounding)
                return "holds " + fixedText(held);
            if (shown != fixedText(held))
                return "shows " + shown;
            return {};
        }
        }
        return "no kind";
    }

    MeterProject p_;
    int meters_ = 0;
};

// Texts that once went wrong, and the cases the rule was mended for: each
// must stay as it is here.
TEST_F(TypedValueProperty, KeptCases)
{
    struct Kept {
        std::size_t target; // index into targets()
        const char* text;
        bool accepted;
    };
    const Kept kept[] = {
        // Scale 10, offset 3: 43 and 53 are held, the numbers between not.
        {12, "15", false},
        {12, "19", false},
        {12, "25", false},
        {12, "-15", false},
        {12, "44", false},
        {12, "43", true},
        {12, "-7", true},
        // Scale 4: 5 would be held as 4.
        {11, "5", false},
        {11, "8", true},
        // A link of 0.5 reads as a zero scale: nothing is held.
        {14, "13", false},
        {14, "100", false},
        {14, "3", false},
        // A link of 2, offset 3: the odd numbers.
        {15, "-7", true},
        {15, "8", false},
        // Texts that are no numbers.
        {10,
         "\xE2\x88\x92"
         "5",
         false},
        {10,
         "\xC2\xA0"
         "5",
         false},
        {10, "--5", false},
        {10, "+-5", false},
        // The largest float and double are within their types' limits; a
        // total's registers carry no 1e300.
        {8, "3.4028235e38", true},
        {9, "1.7976931348623157e308", true},
        {7, "1e300", false},
        {7, "2147483647", true},
        {7, "2147483648", false},
        {7, "-2147483648", true},
        {7, "1e-320", false},
        // Found by seed 1: a float below its normal range, which a project
        // file keeps as 0.
        {3, "1e-38", false},
        {3, "-6e-156", false},
    };
    for (const Kept& c : kept) {
        const Target& target = targets()[c.target];
        SCOPED_TRACE(describe(target) + " <- \"" + c.text + "\"");
        gui::CParameter& parameter = parameterOf(target);
        const std::optional<OracleNumber> number = oracleRead(c.text);
        ASSERT_EQ(number && mustAccept(target, *number), c.accepted) << "the oracle disagrees with the row";
        EXPECT_EQ(check(target, parameter, c.text), "");
        EXPECT_EQ(gui::storeTypedValue(parameter, setup1(parameter), c.text).verdict.accepted, c.accepted);
    }
}

// Fixed seeds: the same texts on every run. A seed that finds a fault keeps
// its text as a row of KeptCases.
TEST_F(TypedValueProperty, EveryRandomTextIsRefusedOrHeldExactly)
{
    constexpr int kTextsPerSeed = 300;
    std::size_t accepted = 0;
    std::size_t refused = 0;
    for (const unsigned seed : {1U, 2U, 3U}) {
        for (std::size_t index = 0; index < targets().size(); ++index) {
            const Target& target = targets()[index];
            gui::CParameter& parameter = parameterOf(target);
            TextMaker maker(seed * 1000 + static_cast<unsigned>(index), target);
            for (int i = 0; i < kTextsPerSeed; ++i) {
                const std::string text = maker.next();
                const std::string failure = check(target, parameter, text);
                EXPECT_EQ(failure, "") << describe(target) << " <- \"" << text << "\" (seed " << seed << ")";
                if (!failure.empty())
                    return; // the first failure says enough
                (gui::checkTypedValue(parameter, setup1(parameter), text).accepted ? accepted : refused) += 1;
            }
        }
    }
    // Both answers occur often: the texts reach both sides of the rule.
    EXPECT_GT(accepted, 1000U);
    EXPECT_GT(refused, 1000U);
}

// A value with a zero scale shows no number and says why.
TEST_F(TypedValueProperty, AZeroScaleShowsNoNumber)
{
    for (const std::size_t index : {13U, 14U, 17U}) {
        const Target& target = targets()[index];
        SCOPED_TRACE(describe(target));
        gui::CParameter& parameter = parameterOf(target);
        EXPECT_EQ(setup1(parameter).getString(), kZeroScaleCell);
        const gui::TypedValueVerdict verdict = gui::checkTypedValue(parameter, setup1(parameter), "3");
        EXPECT_FALSE(verdict.accepted);
        EXPECT_NE(verdict.message.find(target.step ? "parameter 1" : "its description"), std::string::npos)
            << verdict.message;
    }
}

// A paste carries the copied number and gets the answer typing it would.
TEST_F(TypedValueProperty, APastedNumberOffTheStepsIsRefusedAndNothingIsStored)
{
    gui::CParameter& trim = parameterOf(targets()[10]);   // x 1
    gui::CParameter& cutOff = parameterOf(targets()[12]); // x 10 + 3
    setup1(cutOff).setInt(53);
    setup1(trim).setInt(44);
    gui::SetupPasteOutcome outcome =
        gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, trim, cutOff, gui::applicationLocale());
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.refusal->reason, "The parameter cannot hold 44 exactly. Nearest values: 43 or 53.");
    EXPECT_EQ(setup1(cutOff).getInt(), 53);

    setup1(trim).setInt(43);
    outcome = gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, trim, cutOff, gui::applicationLocale());
    EXPECT_FALSE(outcome.refusal.has_value());
    EXPECT_EQ(setup1(cutOff).getInt(), 43);

    // A value with a zero scale holds no number to carry: its offset is not
    // pasted as if it were one.
    gui::CParameter& zeroScaled = parameterOf(targets()[14]);
    setup1(trim).setInt(7);
    outcome = gui::tryPasteSetupValues(gui::identitySetupMap(), {1}, zeroScaled, trim, gui::applicationLocale());
    ASSERT_TRUE(outcome.refusal.has_value());
    EXPECT_EQ(outcome.refusal->reason, "Enter only numeric values.");
    EXPECT_EQ(setup1(trim).getInt(), 7);
}

} // namespace
} // namespace project_test
