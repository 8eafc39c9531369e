#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "linked_parameter.h"
#include "test_support.h"
#include "property_int_value.h"
#include "property_parameter_value.h"

namespace {

using calvora_test::makeParameter;
using foundation_test::errorOf;
using foundation_test::recordOf;
using gui::CPropertyParameterValue;

const std::locale kClassic = std::locale::classic();

TEST(ParameterValue, ShowsTheReferencedPropertyAsItIsNow)
{
    auto unit = makeParameter("15", std::make_unique<gui::CPropertyStringValue>("m3/h", 0, 16));
    CPropertyParameterValue link(unit.get(), "Setup 1");
    EXPECT_EQ(link.getParameterId(), "15");
    EXPECT_EQ(static_cast<std::string>(link), "m3/h");

    unit->setProperty("Setup 1", kClassic).setString("l/s");
    EXPECT_EQ(static_cast<std::string>(link), "l/s");
}

TEST(ParameterValue, ForwardsConversionsAssignmentsAndDefaults)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7, 0, 100));
    CPropertyParameterValue link(target.get(), "Setup 1");
    EXPECT_EQ(static_cast<int>(link), 7);
    EXPECT_EQ(static_cast<double>(link), 7.0);
    EXPECT_EQ(static_cast<gui::DWORD>(link), 7U);
    EXPECT_EQ(static_cast<std::int64_t>(link), 7);

    EXPECT_FALSE(target->getProperty("Setup 1", kClassic).isValueSet());
    link = 42;
    EXPECT_TRUE(target->getProperty("Setup 1", kClassic).isValueSet());
    EXPECT_EQ(target->getProperty("Setup 1", kClassic).getInt(), 42);
    EXPECT_FALSE(link.isDefault());
    link.resetToDefault();
    EXPECT_EQ(target->getProperty("Setup 1", kClassic).getInt(), 7);
    link.setDefault(9);
    EXPECT_FALSE(link.isDefault());

    // The referenced value's own range error passes through unchanged.
    EXPECT_THROW(link = 101, std::range_error);
}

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
    link.detachReferences();
    EXPECT_FALSE(link.isBound());
    EXPECT_EQ(static_cast<int>(*copy), 7);
    EXPECT_THROW(static_cast<void>(static_cast<int>(link)), std::runtime_error);

    // A property copy holding the link refers to the same parameter.
    gui::CProperty property("Unit", copy->clone(), 0, true);
    gui::CProperty propertyCopy(property);
    target->setProperty("Setup 1", kClassic).setInt(8);
    EXPECT_EQ(propertyCopy.getInt(), 8);
}

TEST(ParameterValue, LinkOutlivingItsParameterThrowsNamingTheId)
{
    auto target = makeParameter("3", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 1");
    target.reset();
    EXPECT_FALSE(link.isBound());
    EXPECT_EQ(errorOf<std::runtime_error>([&] { static_cast<void>(static_cast<std::string>(link)); }),
              "CPropertyParameterValue::operator CString() -- the parameter \"3\" no longer exists");
    EXPECT_THROW(link = 1, std::runtime_error);
    EXPECT_THROW(link.resetToDefault(), std::runtime_error);
    EXPECT_NO_THROW(link.setLocale(kClassic)); // nothing to pass the locale to
}

TEST(ParameterValue, StoresNameAndIdAndLoadsUnbound)
{
    auto target = makeParameter("0100", std::make_unique<gui::CPropertyIntValue>(7));
    CPropertyParameterValue link(target.get(), "Setup 1");
    const std::string record = recordOf(link);
    EXPECT_EQ(record, "CPropertyParameterValue\tSetup 1\t0100\t");

    std::istringstream in(record);
    auto loaded = gui::createPropertyValue(in, kClassic);
    auto* loadedLink = dynamic_cast<CPropertyParameterValue*>(loaded.get());
    ASSERT_NE(loadedLink, nullptr);
    EXPECT_EQ(loadedLink->getPropertyName(), "Setup 1");
    EXPECT_EQ(loadedLink->getParameterId(), "0100");
    EXPECT_FALSE(loadedLink->isBound());
    EXPECT_EQ(errorOf<std::runtime_error>([&] { static_cast<void>(static_cast<int>(*loadedLink)); }),
              "CPropertyParameterValue::operator int() -- the link to \"0100\" is not bound "
              "to a parameter");

    loadedLink->setParameter(target.get());
    EXPECT_EQ(static_cast<int>(*loadedLink), 7);
    EXPECT_EQ(recordOf(*loadedLink), record);
}

TEST(ParameterValue, TruncatedRecordThrows)
{
    CPropertyParameterValue link;
    std::istringstream in("Setup 1\t12");
    EXPECT_THROW(link.load(in, kClassic), std::runtime_error);
    EXPECT_EQ(link.getPropertyName(), "");
}

} // namespace
