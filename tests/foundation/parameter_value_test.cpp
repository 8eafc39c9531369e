/*
 * Tests a value that holds no data of its own but stands for a property of another parameter.
 * Reads, assignments and defaults go through the link to the target, and errors raised there pass
 * back unchanged. A link stores a property name and a parameter id; after loading it is unbound
 * until setParameter() connects it. The link does not keep its target alive, so several tests
 * destroy or detach the target and check what remains. The last test follows links through further
 * parameters to collect those a value depends on.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "create_property_value.h"
#include "linked_parameter.h"
#include "test_support.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "value_links.h"

namespace {

using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyParameterValue;

const std::locale kClassic = std::locale::classic();

TEST(ParameterValue, ShowsTheReferencedPropertyAsItIsNow)
{
    // The helper files the value under "Setup 1" and the first argument as the parameter's id,
    // which is what the link reports.
    auto unit = makeParameter("15", std::make_unique<gui::CPropertyStringValue>("m3/h", 0, 16));
    CPropertyParameterValue link(unit.get(), "Setup 1");
    EXPECT_EQ(link.getParameterId(), "15");
    EXPECT_EQ(static_cast<std::string>(link), "m3/h");

    // The link must look the text up on each read. A text kept from the first conversion would
    // still give "m3/h" here.
    unit->setProperty("Setup 1", kClassic).setString("l/s");
    EXPECT_EQ(static_cast<std::string>(link), "l/s");
}

// Any operation on the link should leave the target as if it had been called there directly, so
// the checks read the target property as well as the link.
TEST(ParameterValue, ForwardsConversionsAssignmentsAndDefaults)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7, 0, 100));
    CPropertyParameterValue link(target.get(), "Setup 1");
    EXPECT_EQ(static_cast<int>(link), 7);
    EXPECT_EQ(static_cast<double>(link), 7.0);
    EXPECT_EQ(static_cast<gui::DWORD>(link), 7U);
    EXPECT_EQ(static_cast<std::int64_t>(link), 7);

    EXPECT_FALSE(target->getProperty("Setup 1", kClassic).isValueSet());
    // The assignment goes through the property and not straight to its value, which is why the
    // target also becomes marked as set.
    link = 42;
    EXPECT_TRUE(target->getProperty("Setup 1", kClassic).isValueSet());
    EXPECT_EQ(target->getProperty("Setup 1", kClassic).getInt(), 42);
    EXPECT_FALSE(link.isDefault());
    link.resetToDefault();
    EXPECT_EQ(target->getProperty("Setup 1", kClassic).getInt(), 7);
    // Only the default moves to 9. The value is still 7 from the reset above, so the two differ
    // and isDefault() is false.
    link.setDefault(9);
    EXPECT_FALSE(link.isDefault());

    // The referenced value's own range error passes through unchanged.
    EXPECT_THROW(link = 101, std::range_error);
}

// The name is not checked when the link is made, only when it is used. Reading and assigning then
// fail with different texts because they go through getProperty() and setProperty().
TEST(ParameterValue, MissingPropertyFailsWithTheParameterLookupText)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 2");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { static_cast<void>(static_cast<int>(link)); }),
              "CParameter::getProperty could not find property");
    EXPECT_EQ(errorOf<std::runtime_error>([&] { link = 1; }), "CParameter::setProperty could not find property");
}

TEST(ParameterValue, CopiesReferToTheSameParameterAndDetachIndependently)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 1");
    auto copy = link.clone();
    // Detaching affects this link alone. The copy made before it holds its own reference and still
    // reads 7.
    link.detachReferences();
    EXPECT_FALSE(link.isBound());
    EXPECT_EQ(static_cast<int>(*copy), 7);
    EXPECT_THROW(static_cast<void>(static_cast<int>(link)), std::runtime_error);

    // A property copy holding the link refers to the same parameter.
    gui::CProperty property("Unit", copy->clone(), 0, true);
    gui::CProperty propertyCopy(property);
    // The change is made on the target after both properties were made, so reading 8 shows that
    // the copy holds a link and not the number it had when copied.
    target->setProperty("Setup 1", kClassic).setInt(8);
    EXPECT_EQ(propertyCopy.getInt(), 8);
}

TEST(ParameterValue, LinkOutlivingItsParameterThrowsNamingTheId)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 1");
    // Destroys the target while the link still points to it. The link must notice this by itself
    // and not touch the freed object.
    target.reset();
    EXPECT_FALSE(link.isBound());
    // The id is still known after the parameter is gone, since the link keeps it as text, and the
    // message uses it to say which target was lost.
    EXPECT_EQ(errorOf<std::runtime_error>([&] { static_cast<void>(static_cast<std::string>(link)); }),
              "CPropertyParameterValue::operator CString() -- the parameter \"3\" no longer exists");
    EXPECT_THROW(link = 1, std::runtime_error);
    EXPECT_THROW(link.resetToDefault(), std::runtime_error);
    EXPECT_NO_THROW(link.setLocale(kClassic)); // nothing to pass the locale to
}

TEST(ParameterValue, StoresNameAndIdAndLoadsUnbound)
{
    // The id is text and not a number: "0100" has to keep its leading zero through storing and
    // loading.
    auto target = makeParameter("0100", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 1");
    const std::string record = recordOf(link);
    EXPECT_EQ(record, "CPropertyParameterValue\tSetup 1\t0100\t");

    std::istringstream in(record);
    // The factory reads the class name and creates the matching value, which then loads the
    // remaining fields. The result is an interface pointer, so the cast below also checks the
    // class chosen.
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto* loadedLink = dynamic_cast<CPropertyParameterValue*>(loaded.get());
    ASSERT_NE(loadedLink, nullptr);
    EXPECT_EQ(loadedLink->getPropertyName(), "Setup 1");
    EXPECT_EQ(loadedLink->getParameterId(), "0100");
    EXPECT_FALSE(loadedLink->isBound());
    // An unbound link gives a different message from one whose parameter has been destroyed, so
    // the two states can be told apart.
    EXPECT_EQ(errorOf<std::runtime_error>([&] { static_cast<void>(static_cast<int>(*loadedLink)); }),
              "CPropertyParameterValue::operator int() -- the link to \"0100\" is not bound "
              "to a parameter");

    // Binding by hand makes the loaded link usable. The record stays the same, as it holds name
    // and id whether the link is bound or not.
    loadedLink->setParameter(target.get());
    EXPECT_EQ(static_cast<int>(*loadedLink), 7);
    EXPECT_EQ(recordOf(*loadedLink), record);
}

TEST(ParameterValue, TruncatedRecordThrows)
{
    CPropertyParameterValue link;
    // The class name is left out because load() is called directly. "12" lacks its closing TAB and
    // so counts as incomplete; the name before it was complete but must not be taken over either.
    std::istringstream in("Setup 1\t12");
    EXPECT_THROW(link.load(in, kClassic), std::runtime_error);
    EXPECT_EQ(link.getPropertyName(), "");
}

} // namespace

namespace {

// What a value's text follows: the parameters its links are bound to, and
// in turn those their values follow, each once, also around a cycle; an
// unbound link and one whose parameter is gone add nothing.
TEST(FollowedParameters, AreTheLinkedParametersAtAnyDepthEachOnce)
{
    using calvora_test::linkTo;
    const auto constant = [](int number) { return std::make_shared<gui::CPropertyIntValue>(number); };
    // A scaled integer value with constant limits.
    const auto scaled = [&](int value, gui::CValueLinks::Link maximum, gui::CValueLinks::Link scale,
                            gui::CValueLinks::Link offset) {
        // A null maximum is replaced by the constant 1000, while a null scale or offset is passed
        // on as it is. Constant limits are plain values and add no parameter to the result.
        return std::make_unique<gui::CPropertyIntValue>(value, constant(-1000), maximum ? maximum : constant(1000),
                                                        std::move(scale), std::move(offset));
    };
    auto scale = makeParameter("5", std::make_unique<gui::CPropertyIntValue>(10));
    auto offset = makeParameter("6", std::make_unique<gui::CPropertyIntValue>(3));
    // A maximum that is itself scaled by "5".
    auto maximum = makeParameter("8", scaled(10, nullptr, linkTo(*scale), nullptr));
    // The scale "5" is reached twice, directly and through the maximum "8", yet it may appear only
    // once in the expected list.
    const auto flow = scaled(2, linkTo(*maximum), linkTo(*scale), linkTo(*offset));
    EXPECT_EQ(gui::followedParameters(*flow),
              (std::vector<const gui::CParameter*>{maximum.get(), scale.get(), offset.get()}));

    const gui::CPropertyParameterValue unit(scale.get(), "Setup 1");
    EXPECT_EQ(gui::followedParameters(unit), (std::vector<const gui::CParameter*>{scale.get()}));
    EXPECT_TRUE(gui::followedParameters(gui::CPropertyIntValue(4, 0, 9)).empty());
    EXPECT_TRUE(gui::followedParameters(gui::CPropertyParameterValue()).empty()) << "unbound";

    // Two parameters scaled by each other.
    auto first = makeParameter("1", std::make_unique<gui::CPropertyIntValue>(1));
    auto second = makeParameter("2", scaled(1, nullptr, linkTo(*first), nullptr));
    // A cycle cannot be built in one go: "2" needs "1" to exist first. So "1" starts with a plain
    // number, which is then replaced by a value scaled by "2".
    first->getProperty("Setup 1", kClassic) =
        gui::CProperty("Setup 1", scaled(1, nullptr, linkTo(*second), nullptr), 1, false);
    // The walk goes from this value to "1", on to "2" and back to "1", where it has to stop
    // because "1" is already listed.
    const auto looped = scaled(1, nullptr, linkTo(*first), nullptr);
    EXPECT_EQ(gui::followedParameters(*looped), (std::vector<const gui::CParameter*>{first.get(), second.get()}));

    const gui::CPropertyParameterValue orphan(offset.get(), "Setup 1");
    offset.reset();
    EXPECT_TRUE(gui::followedParameters(orphan).empty()) << "the parameter is gone";
}

} // namespace
