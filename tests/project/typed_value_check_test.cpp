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
#include "typed_value_check.h"

namespace project_test {
namespace {

const std::string kMeterPath = "\\root\\Project\\Sample";

constexpr const char* kNotNumeric = "Enter only numeric values.";
constexpr const char* kLimits = "Enter number between Max and Min limit.";
constexpr const char* kNotAValue = "Error setting value!";

gui::CProperty& setup1(gui::IParameter& parameter)
{
    return parameter.getProperty("Setup 1", gui::applicationLocale());
}

/// Every setup property of the meter's parameters, by "ID" and setup name.
std::map<std::string, gui::CProperty*> setupsOf(gui::CProjectDriveFolder& meter)
{
    std::map<std::string, gui::CProperty*> setups;
    for (const auto& parameter : meter.getParameters()) {
        for (int setup = 1; setup <= 4; ++setup) {
            const std::string name = "Setup " + std::to_string(setup);
            try {
                setups[idOf(*parameter) + "/" + name] = &parameter->getProperty(name, gui::applicationLocale());
            } catch (const std::exception&) {
                // A parameter without per-setup values need not have all four.
            }
        }
    }
    return setups;
}

class SampleMeter : public testing::Test {
protected:
    gui::CParameter& parameter(const std::string& id)
    {
        for (const auto& candidate : meter_.getParameters())
            if (idOf(*candidate) == id)
                return *candidate;
        throw std::runtime_error("no parameter " + id);
    }

    MeterProject p_;
    gui::CProjectDriveFolder& meter_ = p_.addMeter("\\root\\Project", "Sample", installedSampleDescriptor());
};

struct TypedCase {
    const char* id;
    const char* typed;
    const char* stored;  // what the value shows after storing; nullptr when refused
    const char* message; // the refusal; nullptr when accepted
};

TEST_F(SampleMeter, ATypedTextIsStoredAsTypedOrRefusedWithTheEditorsMessage)
{
    const TypedCase cases[] = {
        // "Zero offset": sint32, -100000 to 100000.
        {"16", "-100000", "-100000", nullptr},
        {"16", "100000", "100000", nullptr},
        {"16", " 42 ", "42", nullptr},
        {"16", "+7", "7", nullptr},
        {"16", "100001", nullptr, kLimits},
        {"16", "-100001", nullptr, kLimits},
        {"16", "99999999999999999999", nullptr, kLimits},
        {"16", "", nullptr, kLimits},
        {"16", "12,5", nullptr, kNotNumeric},
        {"16", "3.5", nullptr, kNotNumeric},
        {"16", "-3.5", nullptr, kNotNumeric},
        {"16", "1e3", nullptr, kNotNumeric},
        {"16", "1e999", nullptr, kNotNumeric},
        {"16", "1.2.3", nullptr, kNotNumeric},
        {"16", "12abc", nullptr, kNotNumeric},
        {"16", "5 5", nullptr, kNotNumeric},
        // "Damping": uint8, 1 to 30.
        {"13", "1", "1", nullptr},
        {"13", "30", "30", nullptr},
        {"13", "0", nullptr, kLimits},
        {"13", "31", nullptr, kLimits},
        // "Pulses per unit": uint32, 1 to 1000000; -1 must not wrap to 4294967295.
        {"31", "1000000", "1000000", nullptr},
        {"31", "-1", nullptr, kLimits},
        {"31", "4294967296", nullptr, kLimits},
        // "Low-flow cut-off": float32, 0 to 10.
        {"12", "0", "0", nullptr},
        {"12", "10", "10", nullptr},
        {"12", "2.5", "2.5", nullptr},
        {"12", "1e1", "10", nullptr},
        {"12", ".5", "0.5", nullptr},
        {"12", "10.5", nullptr, kLimits},
        {"12", "-0.1", nullptr, kLimits},
        {"12", "1e999", nullptr, kLimits},
        {"12", "1e-999", nullptr, kLimits},
        {"12", "12,5", nullptr, kNotNumeric},
        {"12", "1.2.3", nullptr, kNotNumeric},
        {"12", "0x1p3", nullptr, kNotNumeric},
        {"12", "nan", nullptr, kNotNumeric},
        // "Tag": "Max" 16, so at most 15 characters.
        {"4", "FT-102", "FT-102", nullptr},
        {"4", "123456789012345", "123456789012345", nullptr},
        {"4", "Zähler-Süd-0001", "Zähler-Süd-0001", nullptr},
        {"4", "1234567890123456", nullptr, "Enter at most 15 characters."},
        {"4", "a tag of thirty-one characters!", nullptr, "Enter at most 15 characters."},
        // "Calibration date".
        {"50", "2025-09-12T14:30:00", "2025-09-12T14:30:00", nullptr},
        {"50", "2024-02-29T23:59:59", "2024-02-29T23:59:59", nullptr},
        {"50", "2025-02-29T00:00:00", nullptr, kNotAValue},
        {"50", "2025-1x-03T08:00:00", nullptr, kNotAValue},
        {"50", "2025-13-01T00:00:00", nullptr, kNotAValue},
        {"50", "2025-11-03T24:00:00", nullptr, kNotAValue},
        {"50", "2025-11-03 08:00:00", nullptr, kNotAValue},
        {"50", "", nullptr, kNotAValue},
        // "Settling date": a day of a month, February with 29 days.
        {"23", "29. February", "29. February", nullptr},
        {"23", "31. Marts", "31. Marts", nullptr},
        {"23", "31. April", nullptr, kNotAValue},
        {"23", "June", nullptr, kNotAValue},
        // "Alarm": a bit.
        {"34", "0", "0", nullptr},
        {"34", "1", "1", nullptr},
        {"34", "2", nullptr, kNotAValue},
        // "Flow unit": the enumeration refuses what is none of its items itself.
        {"10", "gal/h", "gal/h", nullptr},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " <- \"" + c.typed + "\"");
        gui::CParameter& target = parameter(c.id);
        gui::CProperty& setup = setup1(target);
        const gui::TypedValueVerdict verdict = gui::checkTypedValue(target, setup, c.typed);
        if (c.message != nullptr) {
            EXPECT_FALSE(verdict.accepted);
            EXPECT_EQ(verdict.message, c.message);
            continue;
        }
        ASSERT_TRUE(verdict.accepted) << verdict.message;
        setup.setString(c.typed);
        EXPECT_EQ(setup.getString(), c.stored);
    }
}

TEST_F(SampleMeter, LimitsFollowALinkedLimitParameter)
{
    // "Full scale" takes its limits from "Lowest full scale" and "Highest
    // full scale", which the meter reports.
    gui::CParameter& fullScale = parameter("11");
    setup1(parameter("10001")).setString("0.5");
    setup1(parameter("20001")).setString("200");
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
        std::optional<double> minimum;
        std::optional<double> maximum;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"1e3", TypedNumberKind::Double, 0.0, 10000.0, nullptr},
        {"1e3", TypedNumberKind::Integer, 0.0, 10000.0, kNotNumeric},
        {"+-", TypedNumberKind::Integer, 0.0, 100.0, kLimits},
        {"-", TypedNumberKind::Double, {}, {}, kLimits},
        {"1;2", TypedNumberKind::Integer, {}, {}, kNotNumeric},
        // A single-precision value holds 0.1 as 0.100000001: typing the
        // limit's own text is within it.
        {"0.1", TypedNumberKind::Single, static_cast<double>(0.1F), 10.0, nullptr},
        {"1e39", TypedNumberKind::Single, {}, {}, kLimits},
        {"1e-50", TypedNumberKind::Single, {}, {}, kLimits},
        {"1e39", TypedNumberKind::Double, {}, {}, nullptr},
        {"9223372036854775808", TypedNumberKind::Integer, {}, {}, kLimits},
        {"-9223372036854775808", TypedNumberKind::Integer, {}, 0.0, nullptr},
    };
    for (const Case& c : cases) {
        const gui::TypedValueVerdict verdict = gui::checkTypedNumber(c.typed, c.kind, c.minimum, c.maximum);
        if (c.message == nullptr) {
            EXPECT_TRUE(verdict.accepted) << c.typed << ": " << verdict.message;
        } else {
            EXPECT_FALSE(verdict.accepted) << c.typed;
            EXPECT_EQ(verdict.message, c.message) << c.typed;
        }
    }
}

TEST(TypedTextCheck, TheLimitIsOneBelowMaxAndAMaxOfOneOrLessIsNone)
{
    EXPECT_EQ(gui::typedTextLimit(17), 16);
    EXPECT_EQ(gui::typedTextLimit(2), 1);
    EXPECT_FALSE(gui::typedTextLimit(1).has_value());
    EXPECT_FALSE(gui::typedTextLimit(0).has_value());
    EXPECT_TRUE(gui::checkTypedText(std::string(300, 'x'), 1).accepted);
    EXPECT_TRUE(gui::checkTypedText("ab", 3).accepted);
    EXPECT_EQ(gui::checkTypedText("abc", 3).message, "Enter at most 2 characters.");
}

// The samples' values read as the Parts have them: the strict check is only
// in front of typing.
TEST_F(SampleMeter, TheSampleValuesReadAsBefore)
{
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
        const std::string id = where.substr(0, where.find('/'));
        const std::string shown = property->getString();
        const gui::TypedValueVerdict verdict = gui::checkTypedValue(parameter(id), *property, shown);
        if (!verdict.accepted) {
            EXPECT_EQ(verdict.message, kLimits) << where << " \"" << shown << "\"";
            continue;
        }
        property->setString(shown);
        EXPECT_EQ(property->getString(), shown) << where;
        ++checked;
    }
    EXPECT_GT(checked, 30U);
}

TEST_F(SampleMeter, ASavedProjectLoadsWithTheSameValues)
{
    setup1(parameter("16")).setString("-99999");
    setup1(parameter("12")).setString("7.25");
    setup1(parameter("4")).setString("Zähler 7");
    std::map<std::string, std::string> before;
    for (const auto& [where, property] : setupsOf(meter_))
        before[where] = property->getString();
    std::ostringstream saved;
    p_.project.tree.saveProject(saved);

    MeterProject loaded;
    std::istringstream in(saved.str());
    loaded.project.tree.loadProject(in);
    auto& meter = dynamic_cast<gui::CProjectDriveFolder&>(loaded.folder(kMeterPath));
    std::map<std::string, std::string> after;
    for (const auto& [where, property] : setupsOf(meter))
        after[where] = property->getString();
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.at("16/Setup 1"), "-99999");
    EXPECT_EQ(after.at("12/Setup 1"), "7.25");
    EXPECT_EQ(after.at("4/Setup 1"), "Zähler 7");
}

TEST(StoredProject, LoadsWithTheValuesItHolds)
{
    MeterProject p;
    std::ifstream file(std::string(CALVORA_TEST_DATA_DIR) + "/projects/device_subtree.cvz", std::ios::binary);
    p.project.tree.loadProject(file);
    auto& meter = dynamic_cast<gui::CProjectDriveFolder&>(p.folder("\\root\\Project\\Plant\\Meter 1"));
    std::map<std::string, std::string> values;
    for (const auto& [where, property] : setupsOf(meter))
        values[where] = property->getString();
    const std::map<std::string, std::string> expected = {
        {"12/Setup 1", "m3/h"}, {"20/Setup 1", "1500"}, {"30/Setup 1", "6000"}};
    EXPECT_EQ(values, expected);
    // "Full scale" is limited by the stored maximum link to "Range limit".
    gui::IParameter& fullScale = *meter.getParameters()[1];
    EXPECT_TRUE(gui::checkTypedValue(fullScale, setup1(fullScale), "6000").accepted);
    EXPECT_EQ(gui::checkTypedValue(fullScale, setup1(fullScale), "6001").message, kLimits);
}

} // namespace
} // namespace project_test
