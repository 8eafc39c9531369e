// The new-meter dialog's model: the choice of description files for a meter,
// the manual choice, the identification taken over, and the texts shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "description_directory.h"
#include "device_identification.h"
#include "message_service.h"
#include "new_flow_meter_model.h"
#include "scripted_message_service.h"

namespace persona {
namespace {

// Installs a scripted message service for the whole process and a model that has already scanned
// the sample descriptions. Both are new for each test, so a status, a choice or a shown message
// cannot come from an earlier test.
class NewFlowMeterModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the scan, because a scan that finds no meter description reports it
        // through this service.
        gui::setMessageService(messages_);
        testing::writeSampleDescriptions(directory_);
        // A fatal failure in SetUp keeps the test body from running, so no test works on a model
        // without descriptions.
        ASSERT_TRUE(model_.scanDescriptions(directory_.path()));
    }
    // The service is global state. Google Test calls TearDown even after a fatal failure in the
    // test, so the next test does not inherit this one's service.
    void TearDown() override { gui::setMessageService(nullptr); }

    std::string file(const std::string& name) const { return directory_.path() + "/" + name; }

    // The fixture keeps its own share, so a test can still ask which messages were shown.
    std::shared_ptr<testing_support::CScriptedMessageService> messages_ =
        std::make_shared<testing_support::CScriptedMessageService>();
    testing::DescriptionDirectory directory_;
    CNewFlowMeterModel model_;
};

// Builds what a meter reports about itself. The defaults describe a meter without an option
// module: code 0 and version 0.00. The two leading bytes are fixed, and the descriptor test
// expects to find them again.
DeviceIdentification identification(std::uint8_t code, std::uint8_t major, std::uint8_t minor,
                                    const std::string& option = "", std::uint8_t optionCode = 0,
                                    std::uint8_t optionMajor = 0, std::uint8_t optionMinor = 0)
{
    DeviceIdentification id;
    id.firstByte = 0x21;
    id.secondByte = 0x42;
    id.productCode = code;
    // Differs from the manufacturer names in the description files, so a test can tell which of
    // the two sources reached the descriptor.
    id.manufacturerText = "Meter's own maker text";
    id.deviceText = "TALLOW-40";
    id.deviceVersionMajor = major;
    id.deviceVersionMinor = minor;
    id.optionModuleText = option;
    id.optionModuleCode = optionCode;
    id.optionVersionMajor = optionMajor;
    id.optionVersionMinor = optionMinor;
    return id;
}

TEST_F(NewFlowMeterModel, ChoosesTheDescriptionFilesForAnIdentifiedMeter)
{
    // One meter and the outcome of its search. Status 0 means that nothing needed was missing, 1
    // no file of the product code, 2 none of its major version, 3 no option file of the option
    // code, 4 none of the option's major version.
    struct Case {
        const char* what;
        DeviceIdentification meter;
        int status;
        const char* deviceFile;       // empty: none
        const char* optionModuleFile; // empty: none
    };
    // Meter 2.03 has no file of its own and gets Gamma.dsc, 2.05, over beta.dsc, 2.01. Options
    // differ: for 1.05 the last file of major 1 is taken, opt_bus_b.dsc with 1.02, although
    // opt_bus_a.dsc has 1.10. An option 2.00 file exists, but beta.dsc does not name it, hence
    // status 4. A failed option search still leaves the device file in the descriptor.
    const Case cases[] = {
        {"the exact version", identification(12, 2, 5), 0, "Gamma.dsc", ""},
        {"the highest minor of the major", identification(12, 2, 3), 0, "Gamma.dsc", ""},
        {"the only file of the major", identification(12, 3, 10), 0, "Alpha.dsc", ""},
        {"no file of the major", identification(12, 4, 0), 2, "", ""},
        {"no file of the code", identification(13, 2, 5), 1, "", ""},
        {"the exact option version", identification(12, 2, 1, "Linkbus", 6, 1, 10), 0, "beta.dsc", "opt_bus_a.dsc"},
        {"the last option file of the major", identification(12, 2, 1, "Linkbus", 6, 1, 5), 0, "beta.dsc",
         "opt_bus_b.dsc"},
        {"only the meter's own option files", identification(12, 2, 1, "Linkbus", 6, 2, 0), 4, "beta.dsc", ""},
        {"no option file of the code", identification(12, 2, 1, "Linkbus", 9, 1, 10), 3, "beta.dsc", ""},
        {"no option module at all", identification(12, 2, 1, "", 0, 0, 0), 0, "beta.dsc", ""},
        {"a meter without option files", identification(40, 1, 0, "Linkbus", 9, 1, 0), 0, "delta.dsc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One model serves all rows, so a row that expects 0 after a failed one also shows that
        // the old status does not stick.
        model_.setIdentification(c.meter);
        const CFlowMeterPersonaDescriptor descriptor = model_.createDescriptor();
        // Read after createDescriptor, which searches the files for the identification set before.
        EXPECT_EQ(model_.getStatus(), c.status);
        // The first character decides: a row without a file expects an empty path, not the bare
        // directory followed by a slash.
        EXPECT_EQ(descriptor.getDeviceFile(), *c.deviceFile ? file(c.deviceFile) : "");
        EXPECT_EQ(descriptor.getOptionModuleFile(), *c.optionModuleFile ? file(c.optionModuleFile) : "");
    }
}

TEST(NewFlowMeterModelFiles, TheHighestMinorOfTheMajorAndOnEqualMinorsTheLaterFile)
{
    // Uses its own four files instead of the samples, because it needs the same version twice and
    // a lower minor that is scanned last.
    testing::DescriptionDirectory directory;
    using D = testing::DescriptionDirectory;
    directory.write("a.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "5.07"));
    directory.write("b.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "5.07"));
    directory.write("c.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "5.03"));
    directory.write("d.dsc", D::fileInfo("flowmeter", "Tallow 40", "12", "6.01"));
    CNewFlowMeterModel model;
    ASSERT_TRUE(model.scanDescriptions(directory.path()));

    // Minor 9 lies above every 5.xx file and minor 0 below, and both get b.dsc with 5.07, so the
    // distance to the wanted minor plays no part. The 6.01 of d.dsc belongs to another major and
    // is left alone.
    const std::pair<std::uint8_t, const char*> cases[] = {
        {7, "a.dsc"}, // the exact version: the first file of it
        {3, "c.dsc"},
        {9, "b.dsc"}, // 5.07 twice: the later one, not the lower 5.03 after it
        {0, "b.dsc"},
    };
    for (const auto& [minor, expected] : cases) {
        model.setIdentification(identification(12, 5, minor));
        // The minor is converted to int for the failure text, because a std::uint8_t would be
        // printed as a character.
        EXPECT_EQ(model.createDescriptor().getDeviceFile(), directory.path() + "/" + expected) << int(minor);
        EXPECT_EQ(model.getStatus(), 0);
    }
}

TEST_F(NewFlowMeterModel, TheDescriptorCarriesTheIdentification)
{
    model_.setIdentification(identification(12, 2, 1, "Linkbus", 6, 1, 10));
    const CFlowMeterPersonaDescriptor descriptor = model_.createDescriptor();
    ASSERT_EQ(model_.getStatus(), 0);

    // The names "TALLOW-40" and "Linkbus" and the codes 12 and 6 are the meter's own, as are the
    // versions 2.01 and 1.10 and the bytes 0x21 and 0x42. The files add their paths and the
    // manufacturer.
    const CFlowMeterPersonaDescriptor expected(file("beta.dsc"), file("opt_bus_a.dsc"), "TALLOW-40", "Linkbus", 12, 6,
                                               "Quillon Beta Works", "", 2, 1, 1, 10, 0x21, 0x42);
    EXPECT_EQ(descriptor, expected); // the manufacturer comes from the chosen file
    // This text follows from product code 12, not from the device text "TALLOW-40" that the meter
    // sent.
    EXPECT_EQ(model_.getProductTypeText(), "Orvik");
    EXPECT_EQ(model_.getProductVersionText(), "2.01");
    EXPECT_EQ(model_.getOptionVersionText(), "1.10");
}

TEST_F(NewFlowMeterModel, AMeterWithoutOptionModuleIsNamedNone)
{
    // Option code 0 comes with version 3.04 here, so a model that took the numbers over would show
    // "3.04" instead of "None".
    DeviceIdentification meter = identification(12, 2, 5, "", 0, 3, 4);
    model_.setIdentification(meter);
    EXPECT_EQ(model_.getOptionModuleName(), "None");
    EXPECT_EQ(model_.getOptionVersionText(), "None"); // its version numbers are not taken
    const CFlowMeterPersonaDescriptor descriptor = model_.createDescriptor();
    EXPECT_EQ(descriptor.getOptionModuleName(), "None");
    EXPECT_EQ(descriptor.getOptionModuleVersionText(), "None");
}

TEST_F(NewFlowMeterModel, StatusMessagesNameWhatIsMissing)
{
    model_.setIdentification(identification(12, 4, 0));
    // The descriptor itself is not needed; the call is made for the status it leaves behind, from
    // which the message is built.
    model_.createDescriptor();
    // Checked first and fatally, so a wrong file choice shows up as a wrong status and not as a
    // long difference between texts.
    ASSERT_EQ(model_.getStatus(), 2);
    EXPECT_EQ(model_.getStatusMessage(),
              "No device description found with following Device major version in Calvora software.\n"
              "Device type: Orvik\nDevice version: 4.00\nOption device type: None\nOption device verion: None");

    // No file has code 99 and the code has no type text either, so the message carries the
    // fallback text. The minor 5 is padded to two digits, giving "2.05".
    model_.setIdentification(identification(99, 2, 5));
    model_.createDescriptor();
    ASSERT_EQ(model_.getStatus(), 1);
    EXPECT_EQ(model_.getStatusMessage(),
              "No device description found with following Device type in Calvora software. \n"
              "Device type: Unknown product code\nDevice version: 2.05\nOption device type: None\n"
              "Option device verion: None");

    // The option's name and version come from the identification, so the message can name them
    // although no option file was found.
    model_.setIdentification(identification(12, 2, 1, "Linkbus", 9, 1, 10));
    model_.createDescriptor();
    ASSERT_EQ(model_.getStatus(), 3);
    EXPECT_EQ(model_.getStatusMessage(),
              "No device description found with following Option Device type in Calvora software. \n"
              "Device type: Orvik\nDevicet version: 2.01\nOption device type: Linkbus\nOption device verion: 1.10");

    model_.setIdentification(identification(12, 2, 1, "Linkbus", 6, 2, 0));
    model_.createDescriptor();
    ASSERT_EQ(model_.getStatus(), 4);
    EXPECT_EQ(model_.getStatusMessage(),
              "No device description found with following Option Device major version in Calvora software. \n"
              "Device type: Orvik\nDevice version: 2.01\nOption device type: Linkbus\nOption device verion: 2.00");

    // A search that succeeds after four failures has to clear the message as well as the status.
    model_.setIdentification(identification(12, 2, 5));
    model_.createDescriptor();
    ASSERT_EQ(model_.getStatus(), 0);
    EXPECT_EQ(model_.getStatusMessage(), "");
}

TEST(NewFlowMeterModelTexts, ProductTypeTextsByProductCode)
{
    // Codes 6 and 17 share a text with 12 between them, and 18 just after them has none. The codes
    // are kept as int so that a failure prints a number; the cast fits them to the function's
    // parameter.
    const std::pair<int, const char*> cases[] = {
        {3, "Tarvo 60"},
        {4, "Kelmo 60"},
        {5, "Ruvik 60"},
        {6, "Orvik"},
        {12, "Orvik"},
        {17, "Orvik"},
        {18, "Unknown product code"},
        {30, "Brisa Tarvo"},
        {31, "Brisa Ruvik"},
        {126, "Pressure transmitter Pexa 70"},
        {127, "Pressure transmitter Pexa 70"},
        {99, "Unknown product code"},
        {0, "Unknown product code"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(CNewFlowMeterModel::productTypeTextForCode(static_cast<std::uint8_t>(code)), text) << code;
}

TEST(NewFlowMeterModelTexts, VersionTextsOfAFreshModel)
{
    CNewFlowMeterModel model;
    // Before anything is set, the product version reads as 0.00, while the option version reads as
    // "None".
    EXPECT_EQ(model.getProductVersionText(), "0.00");
    EXPECT_EQ(model.getOptionVersionText(), "None");
    // The part after the point is a whole number, not a decimal fraction: "3.5" is minor 5 and is
    // shown as 3.05, not 3.50.
    model.setProductVersion("3.5");
    EXPECT_EQ(model.getProductVersionText(), "3.05");
    model.setOptionVersion("12.0");
    EXPECT_EQ(model.getOptionVersionText(), "12.00");
    // "None" takes the option version back to having none, even after 12.00 had been set.
    model.setOptionVersion("None");
    EXPECT_EQ(model.getOptionVersionText(), "None");
}

TEST_F(NewFlowMeterModel, AManualChoiceNamesTheMeterAndItsOption)
{
    // Names are matched without regard to case, and the model then takes the spelling and the
    // codes 12 and 6 from the matching files. The version must be given as it is listed, "2.05".
    model_.applyManualChoice("tallow 40", "2.05", "linkbus", "2.00");
    EXPECT_EQ(model_.getDeviceName(), "Tallow 40"); // as its file spells it
    EXPECT_EQ(model_.getDeviceCode(), 12);
    EXPECT_EQ(model_.getOptionModuleName(), "Linkbus");
    EXPECT_EQ(model_.getOptionModuleCode(), 6);

    const CFlowMeterPersonaDescriptor descriptor = model_.createDescriptor();
    EXPECT_EQ(model_.getStatus(), 0);
    EXPECT_EQ(descriptor.getDeviceFile(), file("Gamma.dsc"));
    // The same option version 2.00 ends with status 4 under beta.dsc. Gamma.dsc does name this
    // option file, so the search succeeds here.
    EXPECT_EQ(descriptor.getOptionModuleFile(), file("opt_bus_v200.dsc"));
    EXPECT_EQ(descriptor.getManufacturerName(), "Quillon Gamma Works");
    EXPECT_EQ(descriptor.getIdentificationByte1(), 0); // made by hand
}

TEST_F(NewFlowMeterModel, AManualChoiceOfNoOptionModule)
{
    model_.applyManualChoice("Tallow 40", "2.01", "None", "None");
    EXPECT_EQ(model_.getOptionModuleName(), "None");
    // Code 0 marks the absent module, so createDescriptor does not look for an option file and the
    // status stays 0.
    EXPECT_EQ(model_.getOptionModuleCode(), 0);
    const CFlowMeterPersonaDescriptor descriptor = model_.createDescriptor();
    EXPECT_EQ(model_.getStatus(), 0);
    EXPECT_EQ(descriptor.getDeviceFile(), file("beta.dsc"));
    EXPECT_EQ(descriptor.getOptionModuleFile(), "");
}

TEST_F(NewFlowMeterModel, AManualChoiceWithoutMatchKeepsTheFields)
{
    model_.applyManualChoice("Tallow 40", "2.01", "Wavelink", "1.00");
    // No file has version 7.00 and no option is called "Typed module". The version is taken over
    // as typed, but name and code of the device and of the option stay as the first choice left
    // them.
    model_.applyManualChoice("Tallow 40", "7.00", "Typed module", "1.00");
    EXPECT_EQ(model_.getDeviceName(), "TALLOW 40"); // from the first choice
    EXPECT_EQ(model_.getProductVersionText(), "7.00");
    EXPECT_EQ(model_.getOptionModuleName(), "Wavelink");
    EXPECT_EQ(model_.getOptionModuleCode(), 7);
}

TEST(NewFlowMeterModelScan, NoMeterDescriptionIsSaid)
{
    // Installed by hand, because this test does without the fixture and its ready scanned model.
    auto messages = std::make_shared<testing_support::CScriptedMessageService>();
    gui::setMessageService(messages);
    testing::DescriptionDirectory directory;
    // The directory is not empty, but an option module alone does not count as a meter
    // description.
    directory.write("opt_wave.dsc", testing::DescriptionDirectory::fileInfo("optionmodule", "Wavelink", "7", "1.00"));
    CNewFlowMeterModel model;

    // Each expected message is queued before the scan that shows it; the check of pending()
    // afterwards proves that both really appeared.
    messages->expect("No device description installed");
    EXPECT_FALSE(model.scanDescriptions(directory.path()));
    messages->expect("No device description installed");
    EXPECT_FALSE(model.scanDescriptions(""));
    EXPECT_EQ(messages->pending(), 0U);
    EXPECT_TRUE(model.getChoices().getProductTypes().empty());
    gui::setMessageService(nullptr);
}

TEST_F(NewFlowMeterModel, ARescanRebuildsTheChoices)
{
    EXPECT_EQ(model_.getChoices().getProductTypes().size(), 2U);
    // Moves the selection away from the first entry, so that a leftover choice would show after
    // the second scan.
    ASSERT_TRUE(model_.getChoices().selectProductType("Brenn Gauge"));
    testing::DescriptionDirectory other;
    other.write("x.dsc", testing::DescriptionDirectory::fileInfo("flowmeter", "Solo", "50", "1.2"));
    ASSERT_TRUE(model_.scanDescriptions(other.path()));
    EXPECT_EQ(model_.getChoices().getProductTypes(), std::vector<std::string>{"Solo"});
    EXPECT_EQ(model_.getChoices().getProductVersions(), std::vector<std::string>{"1.02"});
    // Covers both scans, the one in SetUp and the one above: a scan that finds a meter shows no
    // message.
    EXPECT_TRUE(messages_->shown().empty());
}

TEST(NewFlowMeterModelFields, DriverAndBusAddress)
{
    CNewFlowMeterModel model;
    model.setDriver("Modbus/IrDA");
    EXPECT_TRUE(model.isIrdaDriver());
    model.setDriver("Modbus RTU");
    EXPECT_FALSE(model.isIrdaDriver());
    // 247 is the last address the dialog offers, and the model turns its text into a number.
    model.setBusAddressText("247");
    EXPECT_EQ(model.getBusAddress(), 247);
    EXPECT_EQ(CNewFlowMeterModel::driverTextForId(1), "Modbus/IrDA");
    EXPECT_EQ(CNewFlowMeterModel::driverTextForId(0), "Modbus RTU");
}

TEST(NewFlowMeterModelFields, PropertiesShowTheDescriptor)
{
    const CFlowMeterPersonaDescriptor descriptor("/d/beta.dsc", "", "Tallow 40", "None", 12, 0, "Quillon", "", 2, 1, 0,
                                                 0, 0, 0);
    CNewFlowMeterModel model;
    // This model has scanned nothing, so the texts below can come only from the descriptor. Its
    // option is named "None" with version 0.00, and the version is shown as "None", not "0.00".
    model.showDescriptor(descriptor);
    EXPECT_EQ(model.getDeviceName(), "Tallow 40");
    EXPECT_EQ(model.getProductVersionText(), "2.01");
    EXPECT_EQ(model.getOptionModuleName(), "None");
    EXPECT_EQ(model.getOptionVersionText(), "None");
}

} // namespace
} // namespace persona
