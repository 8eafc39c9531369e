// The lists of the new-meter dialog's manual choice and how a selection
// refills the lists below it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "description_directory.h"
#include "device_description_catalog.h"
#include "new_flow_meter_choices.h"

namespace persona {
namespace {

using Texts = std::vector<std::string>;

// Google Test builds a new fixture for each test, so a selection made in one test does not reach
// the next. The directory is declared before the catalog and is therefore destroyed after it.
class NewFlowMeterChoices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files have to exist before the scan, since the catalog is filled from what the
        // directory holds at that moment.
        testing::writeSampleDescriptions(directory_);
        catalog_.scan(directory_.path());
    }

    testing::DescriptionDirectory directory_;
    CDeviceDescriptionCatalog catalog_;
};

TEST_F(NewFlowMeterChoices, OpensWithTheFirstEntryOfEveryList)
{
    const CNewFlowMeterChoices choices(catalog_);

    // In scan order, "TALLOW 40" of beta.dsc only once.
    EXPECT_EQ(choices.getProductTypes(), (Texts{"Tallow 40", "Brenn Gauge"}));
    EXPECT_EQ(choices.getProductType(), "Tallow 40");
    // Scanned as 3.01, 2.01, "2.5"; listed sorted, "2.5" as 2.05.
    EXPECT_EQ(choices.getProductVersions(), (Texts{"2.01", "2.05", "3.01"}));
    EXPECT_EQ(choices.getProductVersion(), "2.01");
    // beta.dsc: "None" first, Linkbus once for its two files, the missing file left out.
    EXPECT_EQ(choices.getOptions(), (Texts{"None", "Linkbus", "Wavelink"}));
    EXPECT_EQ(choices.getOption(), "None");
    // Choosing no option module still leaves one entry, "None", in the version list, so the list
    // below is not empty and its selection is "None" too.
    EXPECT_EQ(choices.getOptionVersions(), Texts{"None"});
    EXPECT_EQ(choices.getOptionVersion(), "None");
}

TEST_F(NewFlowMeterChoices, AnOptionListsTheVersionsOfEveryModuleOfItsName)
{
    CNewFlowMeterChoices choices(catalog_);
    // Fatal on failure, because the version list checked next belongs to the option chosen here.
    ASSERT_TRUE(choices.selectOption("Linkbus"));
    // Scanned as 1.10, 1.02, 2.00.
    EXPECT_EQ(choices.getOptionVersions(), (Texts{"1.02", "1.10", "2.00"}));
    EXPECT_EQ(choices.getOptionVersion(), "1.02");
    ASSERT_TRUE(choices.selectOptionVersion("2.00"));
    EXPECT_EQ(choices.getOptionVersion(), "2.00");
    EXPECT_EQ(choices.getOptions(), (Texts{"None", "Linkbus", "Wavelink"})); // lists above stay
}

TEST_F(NewFlowMeterChoices, AVersionRefillsTheOptionsFromItsOwnFile)
{
    CNewFlowMeterChoices choices(catalog_);
    // Moves the option off its first entry, so the checks below show that a new version drops the
    // old option instead of keeping "Linkbus".
    ASSERT_TRUE(choices.selectOption("Linkbus"));

    ASSERT_TRUE(choices.selectProductVersion("3.01"));
    EXPECT_EQ(choices.getOptions(), Texts{"Wavelink"}); // the option is always present: no "None"
    EXPECT_EQ(choices.getOption(), "Wavelink");
    EXPECT_EQ(choices.getOptionVersions(), Texts{"1.00"});

    ASSERT_TRUE(choices.selectProductVersion("2.05"));
    EXPECT_EQ(choices.getOptions(), (Texts{"None", "Linkbus"}));
    EXPECT_EQ(choices.getOption(), "None");
    EXPECT_EQ(choices.getOptionVersions(), Texts{"None"});
    EXPECT_EQ(choices.getProductVersions(), (Texts{"2.01", "2.05", "3.01"}));
}

TEST_F(NewFlowMeterChoices, ATypeRefillsEveryListBelowIt)
{
    CNewFlowMeterChoices choices(catalog_);
    // Version 3.01 has only "Wavelink" to offer. Starting from there makes leftovers visible after
    // the type changes.
    ASSERT_TRUE(choices.selectProductVersion("3.01"));

    ASSERT_TRUE(choices.selectProductType("Brenn Gauge"));
    EXPECT_EQ(choices.getProductVersions(), Texts{"1.00"});
    EXPECT_EQ(choices.getProductVersion(), "1.00");
    EXPECT_EQ(choices.getOptions(), Texts{"None"}); // no option modules
    EXPECT_EQ(choices.getOptionVersions(), Texts{"None"});

    ASSERT_TRUE(choices.selectProductType("tallow 40")); // case ignored
    EXPECT_EQ(choices.getProductType(), "Tallow 40");
    // Coming back to a type does not restore the earlier 3.01; the lists open at their first
    // entries again, 2.01 and "None".
    EXPECT_EQ(choices.getProductVersion(), "2.01");
    EXPECT_EQ(choices.getOptions(), (Texts{"None", "Linkbus", "Wavelink"}));
}

TEST_F(NewFlowMeterChoices, TextsNotInAListChangeNothing)
{
    CNewFlowMeterChoices choices(catalog_);
    ASSERT_TRUE(choices.selectProductVersion("3.01"));

    // Only whole entries match: "Tallow" is just the beginning of "Tallow 40".
    EXPECT_FALSE(choices.selectProductType("Tallow"));
    // The list holds the normalised text "2.05", so the spelling "2.5" from the description file
    // is not found.
    EXPECT_FALSE(choices.selectProductVersion("2.5"));
    // "None" and "2.00" are valid under other versions, but 3.01 lists only "Wavelink" with 1.00.
    // A selection is checked against the lists as they stand now.
    EXPECT_FALSE(choices.selectOption("None"));
    EXPECT_FALSE(choices.selectOptionVersion("2.00"));
    EXPECT_EQ(choices.getProductType(), "Tallow 40");
    EXPECT_EQ(choices.getProductVersion(), "3.01");
    EXPECT_EQ(choices.getOption(), "Wavelink");
    EXPECT_EQ(choices.getOptionVersion(), "1.00");
}

TEST_F(NewFlowMeterChoices, NoDescriptionsGiveEmptyLists)
{
    CDeviceDescriptionCatalog empty;
    empty.scan("");
    CNewFlowMeterChoices choices(empty);
    EXPECT_TRUE(choices.getProductTypes().empty());
    EXPECT_TRUE(choices.getProductVersions().empty());
    EXPECT_TRUE(choices.getOptions().empty());
    EXPECT_TRUE(choices.getOptionVersions().empty());
    EXPECT_EQ(choices.getProductType(), "");
    EXPECT_FALSE(choices.selectProductType(""));
}

TEST(NewFlowMeterChoicesFixed, DriversAndBusAddresses)
{
    EXPECT_EQ(CNewFlowMeterChoices::driverNames(), Texts{"Modbus/IrDA"});
    const Texts addresses = CNewFlowMeterChoices::busAddresses();
    // Modbus gives single devices the addresses 1 to 247, and 0 is the broadcast address, so the
    // list starts at "1". The size check is fatal because front() and back() need a list with
    // entries.
    ASSERT_EQ(addresses.size(), 247U);
    EXPECT_EQ(addresses.front(), "1");
    EXPECT_EQ(addresses.back(), "247");
}

} // namespace
} // namespace persona
