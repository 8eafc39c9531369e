/*
 * Checks what CParameterUpdater::update does to the stored parameters when a read or write
 * response comes in. The fixture installs a fake folder tree with one device folder, a test adds
 * parameters to that folder, and read() and write() build a request item, wrap it in a response
 * and pass it to the updater. The tests then compare the setup values, the synchronized mark, the
 * read-required flag of each setup, the messages collected by the callback and the returned proxy.
 * The tree is reached through a global pointer, so it has to be installed before an update and is
 * taken out after each test.
 */
#include "parameter_updater.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "application_locale.h"
#include "number_text.h"
#include "parameter.h"
#include "property_int_value.h"
#include "property_string_value.h"
#include "proxy_folder_tree.h"

namespace {

// One path ties the fixture together: lower-cased it is the folder's key in the tree, and as it
// stands it is the parameters' "DRIVE ALIAS" and the default alias of the responses.
constexpr const char* kMeterPath = "\\root\\Project\\Meter 1";
// Compared as a whole string, so the double space, the line breaks and the spelling have to match
// the updater's text exactly.
constexpr const char* kLimitText =
    "The value of parameter  123 is not between \n maximum and minimum limits and can not been "
    "read. \n(It is recomented to update your Calvora software.)";

// Only its typeid is used, to fill the type argument of the responses; no object of it is made.
struct Transport {};

std::locale locale()
{
    return gui::applicationLocale();
}

// A device folder owning its parameters, found by their "ID" text.
class FakeDeviceFolder : public gui::IProxyDeviceFolder {
public:
    gui::IParameter* findParameterID(std::string id) override
    {
        // The IDs are compared as text over the whole list, so "123" does not match "123.2".
        for (auto& parameter : parameters) {
            if (parameter->getProperty("ID", locale()).getString() == id)
                return parameter.get();
        }
        // A miss throws instead of returning null. The test with number 124 relies on update
        // getting through this without passing the exception on.
        throw std::range_error("CProjectDriveFolder::findParameterID -- Parameter ID not found");
    }
    // Held by pointer so that the references handed out by add() stay valid when the vector grows.
    std::vector<std::unique_ptr<gui::CParameter>> parameters;
};

class FakeFolderTree : public gui::IProxyFolderTree {
public:
    gui::IProxyDeviceFolder* findDeviceFolder(const std::string& path) override
    {
        // The path is lower-cased before the lookup, so a folder is found only if its key was
        // lower-cased too, as SetUp does.
        const auto found = folders.find(gui::toLowerAscii(path));
        if (found == folders.end()) {
            throw std::logic_error("CFolderTree::findFolder -- Cannot find folder path specified.");
        }
        return found->second;
    }
    // The tree does not own the folders; they have to live as long as it is used.
    std::map<std::string, gui::IProxyDeviceFolder*> folders;
};

gui::CProperty textProperty(const std::string& name, const std::string& text)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, 20), 1, true);
}

// A value outside minimum..maximum counts as rejected, which the limit tests use with the range
// 0..100.
gui::CProperty intProperty(const std::string& name, int value, int minimum, int maximum)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyIntValue>(value, minimum, maximum), 1, true);
}

// A parameter as the description builder and the device folder make it:
// "ID", "DRIVE ALIAS", setups 0..100, "Factory Default Read", and one
// read-required dependency entry per setup.
std::unique_ptr<gui::CParameter> numericParameter(const std::string& id, int setups, bool hasSetups = true)
{
    auto parameter = std::make_unique<gui::CParameter>(-1, hasSetups, 1);
    parameter->addProperty(textProperty("ID", id));
    parameter->addProperty(textProperty("DRIVE ALIAS", kMeterPath));
    // The factory setup and the numbered setups start at 5, which is within the limits and which
    // no test reads, so a 5 found afterwards shows that the setup was left alone.
    parameter->addProperty(intProperty("Factory Setup", 5, 0, 100));
    parameter->addProperty(intProperty("Factory Default Read", 0, INT32_MIN, INT32_MAX));
    // Setups count from 1. Each gets its value and its own read-required entry, so a test can tell
    // which setups an update has reached.
    for (int setup = 1; setup <= setups; ++setup) {
        parameter->addProperty(intProperty("Setup " + std::to_string(setup), 5, 0, 100));
        parameter->addDependencies(setup, gui::CParameterDependencies(true, false, false));
    }
    parameter->setDataType(gui::CParameter::kSint32);
    return parameter;
}

class ParameterUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same lower-casing as in findDeviceFolder; without it the lookup would miss the
        // folder.
        tree_.folders[gui::toLowerAscii(kMeterPath)] = &meter_;
        gui::setProxyFolderTree(&tree_);
    }
    // The tree is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed, or it would dangle.
    void TearDown() override { gui::setProxyFolderTree(nullptr); }

    // Passes the parameter to the fake folder and returns a reference to the stored object, which
    // stays valid until the fixture ends.
    gui::CParameter& add(std::unique_ptr<gui::CParameter> parameter)
    {
        meter_.parameters.push_back(std::move(parameter));
        return *meter_.parameters.back();
    }

    // Applies a read of `value` for parameter number / sub-index / setup.
    gui::CParameterProxy read(const std::string& value, int setup, int number = 123, int subIndex = 0,
                              bool isText = false, bool success = true, const std::string& alias = kMeterPath)
    {
        ReadValueBuffer buffer;
        int dataType = gui::CParameter::kSint32;
        if (isText) {
            dataType = gui::CParameter::kString;
            // Copies at most kTextLength characters and adds no terminator of its own.
            value.copy(buffer.text, ReadValueBuffer::kTextLength);
        } else {
            // Parsed as an unsigned 64-bit number so that a test can hand over raw bit patterns up
            // to 18446744073709551615.
            buffer.value = std::stoull(value);
        }
        const comm::CModbusParameterReadRequestItem item(alias, 1, isText ? 1 : 0, number, 400001, setup, 0, subIndex,
                                                         dataType);
        const comm::CParameterReadResponse response(item, buffer, typeid(Transport), success, "No error\n");
        // Each message is kept as a pair of text and caption. No third callback is given here; the
        // test of the scale steps passes one itself.
        return CParameterUpdater::update(response, [this](const std::string& text, const std::string& caption) {
            messages.emplace_back(text, caption);
        });
    }

    // The request carries the value 7 while the setups start at 5, so a 5 after a successful write
    // shows that a write response does not store its value.
    gui::CParameterProxy write(bool success, int number = 123, int subIndex = 0, const std::string& alias = kMeterPath)
    {
        const comm::CModbusParameterWriteRequestItem item(alias, 1, 1, number, 1, subIndex, 0, gui::CParameter::kSint32,
                                                          7, "7");
        return CParameterUpdater::update(comm::CParameterWriteResponse(item, typeid(Transport), success, "No error\n"));
    }

    static int intOf(gui::CParameter& parameter, const std::string& name)
    {
        return parameter.getProperty(name, locale()).getInt();
    }
    static std::string textOf(gui::CParameter& parameter, const std::string& name)
    {
        return parameter.getProperty(name, locale()).getString();
    }
    static bool readRequired(gui::CParameter& parameter, int setup)
    {
        return parameter.getParameterDependencies(setup).isReadRequired();
    }

    // Messages shown by the updates made through read(), in order of the calls; an empty list
    // proves that nothing was shown.
    std::vector<std::pair<std::string, std::string>> messages;

private:
    // Declared before the tree that points to it, so it is destroyed after the tree.
    FakeDeviceFolder meter_;
    FakeFolderTree tree_;
};

// A numeric read of a single setup changes the value and the flag of that setup only, while the
// synchronized mark belongs to the parameter as a whole.
TEST_F(ParameterUpdaterTest, AReadOfSetupOneStoresTheValueAndClearsTheReadRequiredFlag)
{
    gui::CParameter& parameter = add(numericParameter("123", 2));
    const gui::CParameterProxy proxy = read("42", 1);
    EXPECT_EQ(intOf(parameter, "Setup 1"), 42);
    EXPECT_EQ(intOf(parameter, "Setup 2"), 5);
    EXPECT_TRUE(parameter.isSynchronized());
    EXPECT_FALSE(readRequired(parameter, 1));
    EXPECT_TRUE(readRequired(parameter, 2));
    EXPECT_TRUE(messages.empty());
    // Comparing addresses shows that the proxy refers to the parameter in the folder and not to a
    // copy. The cast is needed because the proxy is held const.
    EXPECT_EQ(&const_cast<gui::CParameterProxy&>(proxy).getParameter(), &parameter);
    EXPECT_EQ(proxy.getId(), "123");
    EXPECT_EQ(proxy.getAlias(), kMeterPath);
}

// Number 123 with sub-index 2 becomes the ID "123.2"; sub-index 0, which the other tests use,
// gives plain "123". Both parameters exist here, so a lookup that dropped the sub-index would
// change the wrong one.
TEST_F(ParameterUpdaterTest, ASubIndexNamesTheIdWithAPoint)
{
    gui::CParameter& plain = add(numericParameter("123", 1));
    gui::CParameter& second = add(numericParameter("123.2", 1));
    const gui::CParameterProxy proxy = read("9", 1, 123, 2);
    EXPECT_EQ(proxy.getId(), "123.2");
    EXPECT_EQ(intOf(second, "Setup 1"), 9);
    EXPECT_EQ(intOf(plain, "Setup 1"), 5);
    EXPECT_FALSE(plain.isSynchronized());
}

// The counterpart of the read of setup 1: the setup number of the request picks both the property
// and the flag.
TEST_F(ParameterUpdaterTest, AReadOfSetupTwoStoresIntoSetupTwo)
{
    gui::CParameter& parameter = add(numericParameter("123", 2));
    read("77", 2);
    EXPECT_EQ(intOf(parameter, "Setup 2"), 77);
    EXPECT_EQ(intOf(parameter, "Setup 1"), 5);
    EXPECT_FALSE(readRequired(parameter, 2));
    EXPECT_TRUE(readRequired(parameter, 1));
}

TEST_F(ParameterUpdaterTest, TheRawUnsignedTextGivesBackItsSixtyFourBits)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    // The range 0..100 would refuse -1, so the setup is replaced by one that takes the whole int
    // range.
    parameter.getProperty("Setup 1", locale()) = intProperty("Setup 1", 0, INT32_MIN, INT32_MAX);
    // 4294967295 is 0xFFFFFFFF, whose 32 bits read as a signed number are -1. The 64-bit pattern
    // below has the same low 32 bits and so gives the same value.
    read("4294967295", 1); // a 32-bit -1 as the response carries it
    EXPECT_EQ(intOf(parameter, "Setup 1"), -1);
    read("18446744073709551615", 1); // a sign-extended -1
    EXPECT_EQ(intOf(parameter, "Setup 1"), -1);
}

// Setup number 0 means the property "Factory Setup". Success is recorded by setting "Factory
// Default Read" from 0 to 1 instead of clearing a read-required flag.
TEST_F(ParameterUpdaterTest, AFactoryReadStoresTheFactorySetupAndMarksItRead)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("60", 0);
    EXPECT_EQ(intOf(parameter, "Factory Setup"), 60);
    EXPECT_EQ(intOf(parameter, "Factory Default Read"), 1);
    EXPECT_TRUE(parameter.isSynchronized());
    EXPECT_TRUE(readRequired(parameter, 1)); // the factory setup has no entry of its own
}

// 101 is one above the maximum of 100. Unlike a rejected value for a numbered setup, it brings no
// message and the parameter still becomes synchronized; only "Factory Default Read" tells that the
// read did not count.
TEST_F(ParameterUpdaterTest, ARejectedFactoryValueIsNotMarkedReadAndShowsNoMessage)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("101", 0);
    EXPECT_EQ(intOf(parameter, "Factory Default Read"), 0);
    EXPECT_TRUE(parameter.isSynchronized());
    EXPECT_TRUE(messages.empty());
}

// 150 is above the maximum of 100. The parameter stays unsynchronized and its flag stays set, so
// the setup still counts as one to be read.
TEST_F(ParameterUpdaterTest, AValueAboveTheMaximumShowsTheLimitMessage)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("150", 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, kLimitText);
    EXPECT_EQ(messages[0].second, "Max Min error...");
    EXPECT_FALSE(parameter.isSynchronized());
    EXPECT_TRUE(readRequired(parameter, 1));
    // The value class stores the value before it rejects it.
    EXPECT_EQ(intOf(parameter, "Setup 1"), 150);
}

// The parameter has setup 1 only, and the response names setup 2. A property that does not exist
// ends in the same message as a value outside the limits.
TEST_F(ParameterUpdaterTest, AReadOfAMissingSetupShowsTheLimitMessage)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("7", 2);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, kLimitText);
    EXPECT_FALSE(parameter.isSynchronized());
}

TEST_F(ParameterUpdaterTest, ATextValueIsStoredAsText)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    // getProperty returns a reference, so the assignment swaps the integer setup for a text one
    // inside the parameter.
    parameter.getProperty("Setup 1", locale()) = textProperty("Setup 1", "old");
    read("FLOW 2000", 1, 123, 0, true);
    EXPECT_EQ(textOf(parameter, "Setup 1"), "FLOW 2000");
    EXPECT_FALSE(readRequired(parameter, 1));
    EXPECT_TRUE(parameter.isSynchronized());
}

// The same rejection as for the number 150, but it arrives as text: there is no message, the flag
// is cleared and the parameter becomes synchronized.
TEST_F(ParameterUpdaterTest, ARejectedTextShowsNoMessageAndStillClearsTheFlag)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("250", 1, 123, 0, true); // a text the 0..100 integer setup rejects
    EXPECT_TRUE(messages.empty());
    // The text was turned into the number 250 and stored although it is above the maximum of 100.
    EXPECT_EQ(intOf(parameter, "Setup 1"), 250);
    EXPECT_FALSE(readRequired(parameter, 1));
    EXPECT_TRUE(parameter.isSynchronized());
}

// With hasSetups false the setup number of the request does not choose the target: a read naming
// setup 2 writes 33 into setups 1 to 4 and clears all four flags.
TEST_F(ParameterUpdaterTest, AParameterWithoutSetupsStoresIntoEverySetup)
{
    gui::CParameter& parameter = add(numericParameter("123", 4, false));
    read("33", 2);
    for (int setup = 1; setup <= 4; ++setup) {
        EXPECT_EQ(intOf(parameter, "Setup " + std::to_string(setup)), 33);
        EXPECT_FALSE(readRequired(parameter, setup));
    }
    EXPECT_TRUE(messages.empty());
}

// Only setup 1 exists, so storing into all four setups gets through the first and ends at setup 2.
// The value stored before that stays, and the missing setup brings no message.
TEST_F(ParameterUpdaterTest, AParameterWithoutSetupsStopsSilentlyAtAMissingSetup)
{
    gui::CParameter& parameter = add(numericParameter("123", 1, false));
    read("33", 1);
    EXPECT_EQ(intOf(parameter, "Setup 1"), 33);
    EXPECT_TRUE(parameter.isSynchronized());
    EXPECT_TRUE(messages.empty());
    // The flags are cleared only after all four setups were stored.
    EXPECT_TRUE(readRequired(parameter, 1));
}

// The response carries 42 but is marked as failed, so neither the value, the mark nor the flag may
// change.
TEST_F(ParameterUpdaterTest, AnUnsuccessfulReadChangesNothing)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    read("42", 1, 123, 0, false, false);
    EXPECT_EQ(intOf(parameter, "Setup 1"), 5);
    EXPECT_FALSE(parameter.isSynchronized());
    EXPECT_TRUE(readRequired(parameter, 1));
}

TEST_F(ParameterUpdaterTest, AResponseForAGoneFolderOrParameterChangesNothing)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    // Two ways to miss the target: here the tree has no folder for the alias, while below the
    // folder exists but holds no parameter 124.
    const gui::CParameterProxy goneFolder = read("42", 1, 123, 0, false, true, "\\root\\Project\\Meter 2");
    const gui::CParameterProxy goneParameter = read("42", 1, 124);
    write(true, 124);
    // The proxy names what the response named, without a target.
    EXPECT_EQ(goneFolder.getAlias(), "\\root\\Project\\Meter 2");
    EXPECT_EQ(goneFolder.getId(), "123");
    EXPECT_EQ(goneParameter.getId(), "124");
    // With no parameter behind the proxy, asking for it throws, although its alias and ID can
    // still be read.
    EXPECT_ANY_THROW(const_cast<gui::CParameterProxy&>(goneParameter).getParameter());
    EXPECT_EQ(intOf(parameter, "Setup 1"), 5);
    EXPECT_FALSE(parameter.isSynchronized());
    EXPECT_TRUE(messages.empty());
}

// The exception is expected for failed responses as well as for successful ones, so a failed
// transfer does not excuse an empty alias.
TEST_F(ParameterUpdaterTest, AnEmptyAliasIsAnError)
{
    add(numericParameter("123", 1));
    for (bool success : {true, false}) {
        try {
            read("1", 1, 123, 0, false, success, "");
            FAIL() << "no exception";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), "CParameterUpdater::update -- alias is empty");
        }
        EXPECT_THROW(write(success, 123, 0, ""), std::logic_error);
    }
}

// The failed write comes first, so the mark seen afterwards can only come from the successful one.
// The read-required flag stays set because a write does not count as a read.
TEST_F(ParameterUpdaterTest, ASuccessfulWriteSetsTheParameterInStepAndNothingElse)
{
    gui::CParameter& parameter = add(numericParameter("123", 1));
    write(false);
    EXPECT_FALSE(parameter.isSynchronized());
    const gui::CParameterProxy proxy = write(true);
    EXPECT_TRUE(parameter.isSynchronized());
    EXPECT_EQ(intOf(parameter, "Setup 1"), 5);
    EXPECT_TRUE(readRequired(parameter, 1));
    EXPECT_EQ(proxy.getId(), "123");
}

// A whole number scaled by 10 with an offset of 3 holds 43 and 53, not 44:
// a read of 44 is a failed read of the parameter, in every setup it would
// go to, and nothing is stored.
TEST_F(ParameterUpdaterTest, ANumberOffTheScaleStepsIsAFailedReadAndNothingIsStored)
{
    // The last two arguments are the scale of 10 and the offset of 3, so a raw 5 shows as 5 * 10 +
    // 3 = 53. A shown 44 would need a raw 4.1, which lies between 4 (43) and 5 (53).
    const auto scaledBy = [](const std::string& name, int raw) {
        auto value = std::make_unique<gui::CPropertyIntValue>(
            raw, std::make_shared<gui::CPropertyIntValue>(-32768), std::make_shared<gui::CPropertyIntValue>(32767),
            std::make_shared<gui::CPropertyIntValue>(10), std::make_shared<gui::CPropertyIntValue>(3));
        return gui::CProperty(name, std::move(value), 1, true);
    };
    // The three cases cover the ways a value is stored: into one numbered setup, into the factory
    // setup, and into all setups of a parameter without setups.
    struct Case {
        int number; // each case its own parameter
        int setup;
        bool hasSetups;
        const char* property;
    };
    for (const Case c :
         {Case{123, 1, true, "Setup 1"}, Case{124, 0, true, "Factory Setup"}, Case{125, 2, false, "Setup 1"}}) {
        SCOPED_TRACE(c.property);
        // The list belongs to the fixture and lives through all cases, so it is emptied by hand;
        // the list of reasons is new in each round.
        messages.clear();
        std::vector<std::string> refused;
        gui::CParameter& parameter = add(numericParameter(std::to_string(c.number), 4, c.hasSetups));
        for (const char* name : {"Factory Setup", "Setup 1", "Setup 2", "Setup 3", "Setup 4"})
            parameter.getProperty(name, locale()) = scaledBy(name, 5); // shows 53
        // Set beforehand so that the false expected below shows the refused read taking the mark
        // away, not just leaving it unset.
        parameter.setSynchronized(true);
        ReadValueBuffer buffer;
        buffer.value = 44;
        const comm::CModbusParameterReadRequestItem item(kMeterPath, 1, 0, c.number, 400001, c.setup, 0, 0,
                                                         gui::CParameter::kSint16);
        const comm::CParameterReadResponse response(item, buffer, typeid(Transport), true, "No error\n");
        // Called directly because read() passes no third callback, and the reason for a refused
        // value arrives through that one.
        CParameterUpdater::update(
            response,
            [this](const std::string& text, const std::string& caption) { messages.emplace_back(text, caption); },
            [&refused](const std::string& reason) { refused.push_back(reason); });
        const std::string expected = "Error reading parameter number " + std::to_string(c.number) +
                                     ": the value 44 read is not on its steps of 10 (nearest: 43 or 53), so it was "
                                     "not stored.";
        // Exactly one reason is expected, also for parameter 125, where the value would have gone
        // to four setups.
        EXPECT_EQ(refused, std::vector<std::string>{expected});
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(intOf(parameter, c.property), 53);
        EXPECT_EQ(intOf(parameter, "Setup 2"), 53);
        EXPECT_FALSE(parameter.isSynchronized());
        // The factory setup records a read in its own property, the numbered setups in their
        // flags; neither may show a finished read.
        if (c.setup == 0)
            EXPECT_EQ(intOf(parameter, "Factory Default Read"), 0);
        else
            EXPECT_TRUE(readRequired(parameter, 1));
    }
}

} // namespace
