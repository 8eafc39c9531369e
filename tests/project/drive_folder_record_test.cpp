// The device folder's record: golden bytes written by hand, round trips,
// damaged records, the description lookup and unresolvable links.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "application_locale.h"
#include "message_service.h"
#include "meter_test_support.h"
#include "persona_manager_access.h"
#include "property_parameter_value.h"
#include "scripted_message_service.h"

namespace project_test {
namespace {

using gui::CProjectDriveFolder;

// Each member is one tab-separated field that a test may vary, held as text so that malformed
// values such as "5x" can be spliced in unchanged. The defaults describe a record that loads
// without error and is stored back byte for byte.
struct RecordFields {
    std::string firstAddress = "5";
    std::string expanded = "1";
    std::string flowMeter = "1";
    std::string codePresent = "0";
    std::string limitsRead = "0";
    std::string unitLink = "12";
    std::string lastAddress = "5";
};

// Every field ends with a tab, including the last, so the pieces can be joined without separators;
// the two tabs after the text leave one empty field at the end.
std::string stringProperty(const std::string& access, const std::string& name, const std::string& text)
{
    return access + "\t0\t" + name + "\tCPropertyStringValue\t1\tEnglish\t" + text + "\t\t";
}

// A meter of two parameters: "12" (the unit) and "20", whose "Unit" links to
// the parameter its ID names.
std::string deviceRecord(const RecordFields& f = {})
{
    const std::string alias = stringProperty("0", "DRIVE ALIAS", "\\root\\Project\\Meter 1");
    // The address goes in twice, near the front and as the very last field, so a test can make the
    // two disagree. Changing the parameter block also affects the damage test, which finds its
    // splice point by searching for a run of these fields.
    return "CProjectDriveFolder\tMeter 1\t" + f.firstAddress + "\t" + f.expanded + "\t0\t" + f.flowMeter + "\t" +
           "korrin_mf10_v103.dsc\t\tKorrin MF-10\tNone\t\t\tOstra Metering\t\t3\t0\t1\t3\t0\t0\t0\t0\t0\t" +
           "90\t\t12\t\t" + f.codePresent + "\t" + f.limitsRead + "\t" + "2\t" +
           "1\t1\t1\t6\t5\t0\t0\t0\t0\t0\t0\t4\t" + alias + stringProperty("0", "ID", "12") +
           stringProperty("1", "Name", "Flow unit") + stringProperty("1", "Setup 1", "m3/h") +
           "1\t1\t1\t12\t5\t0\t0\t0\t0\t0\t0\t4\t" + alias + stringProperty("0", "ID", "20") +
           stringProperty("1", "Name", "Full scale") + "0\t0\tUnit\tCPropertyParameterValue\tSetup 1\t" + f.unitLink +
           "\t" + "reserved one\treserved two\t" + f.lastAddress + "\t";
}

// The classic locale keeps number parsing independent of the machine's settings. A failed load
// throws out of here, so callers only ever receive a loaded folder.
std::unique_ptr<CProjectDriveFolder> loadedDevice(const std::string& record)
{
    auto folder = std::make_unique<CProjectDriveFolder>();
    std::istringstream is(record);
    folder->load(is, std::locale::classic());
    return folder;
}

// A record with fewer than two parameters, or a "Unit" value of another type, ends in an exception
// instead of a bad reference. The result refers into the folder and must not outlive it.
gui::CPropertyParameterValue& unitLinkOf(CProjectDriveFolder& folder)
{
    gui::CParameter& parameter = *folder.getParameters().at(1);
    return dynamic_cast<gui::CPropertyParameterValue&>(
        *parameter.getProperty("Unit", gui::applicationLocale()).getValue());
}

class DriveFolderRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The accessor is global and captures this fixture, handing out manager_ by reference, so
        // it has to be removed before the fixture is destroyed.
        gui::setPersonaManagerAccessor([this]() -> const persona::CFlowMeterPersonaManager& { return manager_; });
    }
    void TearDown() override
    {
        gui::setPersonaManagerAccessor({});
        // Also covers a test that leaves early with its own message service still installed.
        gui::setMessageService(nullptr);
    }

    persona::CFlowMeterPersonaManager manager_;
};

TEST_F(DriveFolderRecord, GoldenBytesLoadAndStoreAgain)
{
    auto folder = loadedDevice(deviceRecord());
    EXPECT_EQ(folder->getName(), "Meter 1");
    EXPECT_EQ(folder->getDeviceAddress(), 5);
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_EQ(folder->getDriverId(), 0);
    EXPECT_TRUE(folder->isFlowMeter());
    EXPECT_EQ(folder->getPersona().getDeviceName(), "Korrin MF-10");
    EXPECT_EQ(folder->getPersona().getPasswordParameterId(), "90");
    EXPECT_EQ(folder->getPersona().getUnitParameterId(), "12");
    ASSERT_EQ(folder->getParameters().size(), 2u);
    EXPECT_EQ(folder->findParameterID("20"), folder->getParameters()[1].get());
    // The lookup by name yields an index, while the lookup by ID yields a pointer to the
    // parameter.
    EXPECT_EQ(folder->findParameterByName("Flow unit"), 0);
    EXPECT_TRUE(unitLinkOf(*folder).isBound());
    // The text comes through the link: "Unit" names parameter 12 and its "Setup 1" property, which
    // holds "m3/h".
    EXPECT_EQ(folder->getParameters()[1]->getProperty("Unit", gui::applicationLocale()).getString(), "m3/h");
    EXPECT_EQ(storedRecord(*folder), deviceRecord());
}

TEST_F(DriveFolderRecord, LookupsFindTheParametersOfTheLastLoadAndNewOnes)
{
    auto folder = loadedDevice(deviceRecord());
    EXPECT_EQ(folder->findParameterID("20"), folder->getParameters()[1].get());
    RecordFields other;
    other.unitLink = "12";
    std::istringstream again(deviceRecord(other));
    // The second load reads the same bytes into the same folder, so the lookups must now return
    // the parameter objects the folder holds after this load, not pointers kept from the first.
    folder->load(again, std::locale::classic());
    EXPECT_EQ(folder->findParameterID("20"), folder->getParameters()[1].get());
    EXPECT_EQ(folder->findParameterID("12"), folder->getParameters()[0].get());

    // A parameter added later is found; of two with one ID the first wins.
    auto twin = std::make_unique<gui::CParameter>(*folder->getParameters()[0]);
    folder->addParameter(std::move(twin));
    EXPECT_EQ(folder->findParameterID("12"), folder->getParameters()[0].get());
    // The ID changes on a parameter already in the folder, and the copy added next carries "77"
    // too. Indexes 2 and 3 then share the ID, and index 2 must be found.
    folder->getParameters()[2]->getProperty("ID", gui::applicationLocale()).setString("77");
    folder->addParameter(std::make_unique<gui::CParameter>(*folder->getParameters()[2]));
    EXPECT_EQ(folder->findParameterID("77"), folder->getParameters()[2].get());
    folder->clearParameters();
    // An ID that is not found is reported by an exception, not by a null pointer.
    EXPECT_THROW(folder->findParameterID("12"), std::range_error);
}

TEST_F(DriveFolderRecord, AnEnteredPasswordLeavesNoTrace)
{
    auto folder = loadedDevice(deviceRecord());
    folder->getPersona().setEnteredPassword("Quill-2718");
    const std::string record = storedRecord(*folder);
    EXPECT_EQ(record.find("Quill-2718"), std::string::npos);
    EXPECT_EQ(record, deviceRecord());
    EXPECT_FALSE(loadedDevice(record)->getPersona().isPasswordEntered());
}

TEST_F(DriveFolderRecord, WithoutADescriptionManagerTheStoredDescriptorAndFlagStay)
{
    // Two ways of having no descriptions are covered, an empty accessor and one that throws, each
    // with the meter flag stored as 1 and as 0. In all four cases the load must succeed and keep
    // what the record says.
    for (bool throwing : {false, true}) {
        if (throwing)
            gui::setPersonaManagerAccessor([]() -> const persona::CFlowMeterPersonaManager& {
                throw std::runtime_error("no descriptions installed");
            });
        else
            gui::setPersonaManagerAccessor({});
        RecordFields notAMeter;
        notAMeter.flowMeter = "0";
        for (const RecordFields& fields : {RecordFields{}, notAMeter}) {
            auto folder = loadedDevice(deviceRecord(fields));
            EXPECT_EQ(folder->isFlowMeter(), fields.flowMeter == "1") << throwing;
            EXPECT_EQ(folder->getPersona().getDeviceName(), "Korrin MF-10");
            EXPECT_EQ(folder->getParameters().size(), 2u);
            EXPECT_EQ(storedRecord(*folder), deviceRecord(fields)) << throwing;
        }
    }
}

TEST_F(DriveFolderRecord, FlagsOtherThanZeroReadAsOneAndTheSecondAddressWins)
{
    // With no descriptions to consult, the flags can come only from the record.
    gui::setPersonaManagerAccessor({});
    RecordFields sevens;
    sevens.expanded = "7";
    sevens.flowMeter = "7";
    sevens.codePresent = "7";
    sevens.limitsRead = "7";
    sevens.firstAddress = "5";
    sevens.lastAddress = "9";
    auto folder = loadedDevice(deviceRecord(sevens));
    EXPECT_TRUE(folder->isExpanded());
    EXPECT_TRUE(folder->isFlowMeter());
    EXPECT_TRUE(folder->getPersona().hasCode());
    EXPECT_TRUE(folder->getPersona().getLimitsRead());
    EXPECT_EQ(folder->getDeviceAddress(), 9);
    // The expected output has each 7 normalised to 1 and the winning address 9 in both places;
    // expanded and flowMeter are already 1 by default.
    RecordFields ones;
    ones.codePresent = "1";
    ones.limitsRead = "1";
    ones.firstAddress = "9";
    ones.lastAddress = "9";
    EXPECT_EQ(storedRecord(*folder), deviceRecord(ones));
}

TEST_F(DriveFolderRecord, AnUnresolvableLinkShowsItsIdAndTheLoadGoesOn)
{
    auto boxes = std::make_shared<testing_support::CScriptedMessageService>();
    // The box text must carry the ID that could not be resolved, here 99.
    boxes->expect("The parameter refered by 99 cannot be found");
    gui::setMessageService(boxes);
    RecordFields dangling;
    dangling.unitLink = "99";
    auto folder = loadedDevice(deviceRecord(dangling));
    gui::setMessageService(nullptr);
    // Stops the test when no box was shown, since the next line indexes the first one.
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "The parameter refered by 99 cannot be found");
    EXPECT_EQ(folder->getParameters().size(), 2u);
    EXPECT_FALSE(unitLinkOf(*folder).isBound());
    // The unbound link keeps its ID, so storing writes 99 back and nothing is lost.
    EXPECT_EQ(storedRecord(*folder), deviceRecord(dangling));
}

TEST_F(DriveFolderRecord, TextsOfAnyLengthRoundTrip)
{
    auto folder = loadedDevice(deviceRecord());
    gui::IFolder& base = *folder;
    base.setName(std::string(5000, 'm'));
    folder->getPersona().setCodeValue(std::string(3000, 'c'));
    const std::string record = storedRecord(*folder);
    auto back = loadedDevice(record);
    EXPECT_EQ(back->getName().size(), 5000u);
    EXPECT_EQ(back->getPersona().getCodeValue().size(), 3000u);
    // The first stored record serves as the reference, because deviceRecord() cannot produce the
    // long texts.
    EXPECT_EQ(storedRecord(*back), record);
}

TEST_F(DriveFolderRecord, EveryCutOrDamageThrowsAndChangesNothing)
{
    const std::string golden = deviceRecord();
    std::vector<std::string> damaged;
    // Covers every proper prefix, from the empty record to one lacking only the final tab, so even
    // the last field counts as complete only with its terminator.
    for (std::size_t length = 0; length < golden.size(); ++length)
        damaged.push_back(golden.substr(0, length));
    RecordFields letter;
    letter.firstAddress = "5x";
    damaged.push_back(deviceRecord(letter));
    std::string absurd = golden;
    // The needle begins with the two zero flags, and offset 5 skips "\t0\t0\t" to land on the "2"
    // before the first parameter. That count becomes 4000000000, which must be refused with a
    // std::runtime_error; a failed allocation would throw std::bad_alloc and fail the test.
    absurd.replace(absurd.find("\t0\t0\t2\t1\t1\t1\t6") + 5, 1, "4000000000");
    damaged.push_back(absurd);

    auto folder = loadedDevice(deviceRecord());
    // Address 17 differs from the 5 in the records, so a load that assigned the address before
    // failing would show up in the comparison.
    folder->setDeviceAddress(17);
    const std::string before = storedRecord(*folder);
    for (const std::string& record : damaged) {
        std::istringstream is(record);
        EXPECT_THROW(folder->load(is, std::locale::classic()), std::runtime_error) << record.size();
        // Ends the test at the first change, because every later comparison would start from an
        // altered folder.
        ASSERT_EQ(storedRecord(*folder), before) << record.size();
    }
    // The ID lookup must also survive the failed loads and still point at the folder's own
    // parameters.
    EXPECT_EQ(folder->findParameterID("12"), folder->getParameters()[0].get());
}

} // namespace
} // namespace project_test
