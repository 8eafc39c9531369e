// Folders printing themselves into a report laid out on the fixed-metrics
// device, with meters built from the sample descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "application_locale.h"
#include "custom_parameter_folder.h"
#include "easy_report.h"
#include "fixed_metrics_report_device.h"
#include "folder_printing.h"
#include "message_delete_folder.h"
#include "meter_test_support.h"
#include "parameter_proxy.h"
#include "property_string_value.h"

namespace {

using gui::CEasyReport;
using gui::CProjectDriveFolder;
using project_test::MeterProject;
using Device = gui::CFixedMetricsReportDevice;

// Folder paths begin with a backslash and run from the topmost folder down, one backslash between
// names; the literals double each one. The tests use them to look up folders and to say where new
// ones go.
const char* const kProject = "\\root\\Project";
const char* const kMeter = "\\root\\Project\\Meter 1";
const char* const kAll = "\\root\\Project\\Meter 1\\All Parameters";
const char* const kMain = "\\root\\Project\\Meter 1\\All Parameters\\Main";

/// A report laid out on its own fake device; pages() draws it and gives
/// each page's texts (without the page header, date and footer) in order.
struct PrintedReport {
    // Setting a known header text lets pages() recognise it among the drawn texts and leave it
    // out.
    PrintedReport()
    {
        report.setPageHeaderText("Header");
        report.startReport(device);
    }

    // Ends the report before drawing it, so everything must be printed into it first. texts()
    // calls this as well; the tests here use one of the two, once per report.
    std::vector<std::vector<std::string>> pages()
    {
        report.endReport();
        // Read after endReport, when the layout is complete. There is one list per page, so a page
        // that holds nothing but its header still shows up as an empty list.
        std::vector<std::vector<std::string>> result(static_cast<std::size_t>(report.getPageCount()));
        EXPECT_TRUE(device.startDocument("Calvora"));
        // The report counts pages from 0 and the device from 1, so page 0 of the report is read
        // back with textsOnPage(1).
        for (int page = 0; page < report.getPageCount(); ++page) {
            EXPECT_TRUE(device.startPage());
            report.setCurrentPage(page);
            report.printPage(device);
            // Texts are dropped by content and not by position. A table cell reading "Header" or
            // beginning with "Page: " would vanish too, so sample data must avoid such values.
            for (const Device::DrawnText& text : device.textsOnPage(page + 1))
                if (text.text != "Header" && text.text != report.getDateText() && text.text.rfind("Page: ", 0) != 0 &&
                    text.text != report.getTitle())
                    result[static_cast<std::size_t>(page)].push_back(text.text);
        }
        EXPECT_TRUE(device.endDocument());
        return result;
    }

    /// Every page's texts in one list.
    std::vector<std::string> texts()
    {
        // Joining the pages hides where they break; tests that care about page breaks use pages()
        // directly.
        std::vector<std::string> all;
        for (const auto& page : pages())
            all.insert(all.end(), page.begin(), page.end());
        return all;
    }

    // Declared before report so that it is constructed first and destroyed last, as the report is
    // started on it and drawn to it.
    Device device;
    CEasyReport report;
};

using Texts = std::vector<std::string>;

// Element 0 holds the meter's name. The test with two meters replaces that one line and keeps the
// other six.
const Texts kMeterLines = {
    "Meter: Meter 1",        "Manufacturer name:  Ostra Metering", "Device name:  Sample meter",
    "Device version:  1.00", "Communication Option: None",         "Optional module version:  None",
    "Device Address: 5",
};

/// The mf10 sample meter's one parameter, as its group folder prints it.
const Texts kMainTable = {"Parameter Group: Main", "", "ID", "Name", "Setup 1", "Unit", "4", "Unit", "m3/h", ""};

// The reference points into the meter's own parameter, so it is good only while the meter keeps
// that parameter. An id the sample lacks throws with the id in the message, which is easier to
// trace than a wrong row later.
gui::CParameter& parameterWithId(CProjectDriveFolder& meter, const std::string& id)
{
    for (const auto& parameter : meter.getParameters())
        if (project_test::idOf(*parameter) == id)
            return *parameter;
    throw std::logic_error("no parameter " + id);
}

TEST(FolderReport, DeviceFolderPrintsItsIdentification)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    PrintedReport printed;
    meter.printReport(printed.report, true);
    EXPECT_EQ(printed.texts(), kMeterLines);
}

TEST(FolderReport, DeviceAddressZeroPrintsNone)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    meter.setDeviceAddress(0);
    PrintedReport printed;
    meter.printReport(printed.report, true);
    // The address is the last of the identification lines, and an address of 0 is printed as the
    // word None.
    EXPECT_EQ(printed.texts().back(), "Device Address: None");
}

TEST(FolderReport, GroupFolderPrintsCaptionHeadingsAndRows)
{
    MeterProject p;
    p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    PrintedReport printed;
    p.parameterFolder(kMain).printReport(printed.report, true);
    // The table starts with six texts: the caption, an empty text and four headings. The row then
    // adds four cells: ID 4, the name "Unit", the value m3/h and an empty unit. The second "Unit"
    // is thus a parameter name and not a repeated heading.
    EXPECT_EQ(printed.texts(), kMainTable);
}

TEST(FolderReport, FilterOnPrintsNothingAndOffPrintsEveryRow)
{
    MeterProject p;
    p.addMeter(kProject, "Meter 1", "request_matrix.dsc");
    gui::CProjectParameterFolder& all = p.parameterFolder(kAll);
    // The folder of a newly added meter has its filter on, which both halves of this test depend
    // on.
    ASSERT_TRUE(all.isFilterActive());
    {
        PrintedReport printed;
        all.printReport(printed.report, true);
        // Not even the caption or the word None appears, unlike a folder that has no rows to show.
        EXPECT_EQ(printed.texts(), Texts{});
    }
    PrintedReport printed;
    // Printing the selected folder lists its rows although the filter is on, and puts the filter
    // back afterwards.
    gui::printSelectedFolder(all, printed.report);
    EXPECT_TRUE(all.isFilterActive()) << "the print restores the filter";
    const Texts texts = printed.texts();
    // Every shown parameter (hidden ones are left out) in the folder's order.
    std::vector<std::string> expectedIds;
    // The expected ids are worked out from the folder itself: a parameter whose Hide property is
    // not 0 is left out, and the order is kept.
    for (const auto& proxy : all.getParameterList())
        if (proxy->getProperty("Hide", gui::applicationLocale()).getInt() == 0)
            expectedIds.push_back(project_test::idOf(*proxy));
    // These two checks keep the comparison from being empty: there must be several visible
    // parameters and at least one hidden one.
    ASSERT_GT(expectedIds.size(), 4u);
    ASSERT_LT(expectedIds.size(), all.getParameterList().size()) << "the sample has hidden parameters";
    std::vector<std::string> printedIds;
    // Six texts come before the rows and every row has four, so the ids stand at 6, 10, 14 and so
    // on.
    for (std::size_t i = 6; i < texts.size(); i += 4)
        printedIds.push_back(texts[i]);
    EXPECT_EQ(printedIds, expectedIds);
    // Five visible parameters, for example, would give 6 + 4 * 5 = 26 texts. A stray or missing
    // cell changes the total even when the ids still line up.
    EXPECT_EQ(texts.size(), 6 + 4 * expectedIds.size());
}

TEST(FolderReport, EmptyFolderPrintsCaptionAndNone)
{
    MeterProject p;
    p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    // A dynamic_cast to a reference throws std::bad_cast on a mismatch, so a folder of the wrong
    // class stops the test here.
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kMeter, "Picks"));
    PrintedReport printed;
    picks.printReport(printed.report, true);
    // With no rows, the headings are followed by the single text None instead of four cells.
    EXPECT_EQ(printed.texts(), (Texts{"Parameter Group: Picks", "", "ID", "Name", "Setup 1", "Unit", "None"}));
}

TEST(FolderReport, CustomFolderPrintsHiddenTooAndNaForMissingSetup)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "Meter 1", "request_matrix.dsc");
    // This parameter is given an ID but no setup value, so that its setup cell has to be printed
    // as N/A.
    const std::size_t index = meter.createParameter("No setups", 0, false, 1, 1);
    meter.getParameters()[index]->addProperty(
        gui::CProperty("ID", std::make_unique<gui::CPropertyStringValue>("777", 0, 16), 1, false));
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kMeter, "Picks"));
    // The meter's own folder leaves hidden parameters out, but a custom folder prints whatever was
    // added to it.
    picks.addParameter(std::make_unique<gui::CParameterProxy>(parameterWithId(meter, "2"))); // hidden
    picks.addParameter(std::make_unique<gui::CParameterProxy>(*meter.getParameters()[index]));
    PrintedReport printed;
    picks.printReport(printed.report, true);
    EXPECT_EQ(printed.texts(), (Texts{"Parameter Group: Picks", "", "ID", "Name", "Setup 1", "Unit", "2",
                                      "Access r hidden", "0", "", "777", "No setups", "N/A", ""}));
}

TEST(FolderReport, CustomFolderPrintsTheUnitColumnAsTheMetersFoldersDo)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "Meter 1", "korrin_mf32_v205.dsc");
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kMeter, "Picks"));
    // Added with 22 before 21 and expected in that order, so the rows follow insertion and are not
    // sorted by ID.
    for (const char* id : {"22", "21"})
        picks.addParameter(std::make_unique<gui::CParameterProxy>(parameterWithId(meter, id)));
    PrintedReport printed;
    picks.printReport(printed.report, true);
    EXPECT_EQ(printed.texts(), (Texts{"Parameter Group: Picks", "", "ID", "Name", "Setup 1", "Unit", "22", "Damping",
                                      "4", "s", "21", "Low-flow cut-off", "0.5", "%"}));
}

TEST(FolderReport, ChangedOnlySkipsDefaults)
{
    MeterProject p;
    CProjectDriveFolder& meter = p.addMeter(kProject, "Meter 1", "request_matrix.dsc");
    // 42 differs from the parameter's default of 0, which makes it the one changed parameter in
    // the group.
    parameterWithId(meter, "11").getProperty("Setup 1", gui::applicationLocale()).setInt(42);
    gui::CProjectParameterFolder& all = p.parameterFolder(kAll);
    // With the filter on, the folder would print nothing whatever had changed, so it has to be off
    // for this test.
    all.setFilterActive(false);
    {
        PrintedReport printed;
        printed.report.setChangedOnly(true);
        all.printReport(printed.report, true);
        const Texts texts = printed.texts();
        // Six leading texts and one row of four make 10. ASSERT also protects the begin() + 6
        // below from running past the end of a shorter list.
        ASSERT_EQ(texts.size(), 10u);
        EXPECT_EQ(Texts(texts.begin() + 6, texts.end()), (Texts{"11", "Access rw", "42", ""}));
    }
    // Nothing changed in the group: the folder says so.
    parameterWithId(meter, "11").getProperty("Setup 1", gui::applicationLocale()).setInt(0);
    PrintedReport printed;
    printed.report.setChangedOnly(true);
    all.printReport(printed.report, true);
    // The value is back at its default of 0, so no row qualifies and the table closes with None.
    EXPECT_EQ(printed.texts().back(), "None");
}

TEST(FolderReport, ProjectPrintEndsThePageBeforeEveryDeviceButTheFirst)
{
    MeterProject p;
    p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    p.addMeter(kProject, "Meter 2", "korrin_mf10_v103.dsc");
    PrintedReport printed;
    // Passed by reference and cleared at the first device printed. Later devices see false and end
    // the current page before printing, so the report does not open with an empty page.
    bool firstDevice = true;
    gui::printFolders(*p.project.tree.getRoot(), printed.report, firstDevice);
    EXPECT_FALSE(firstDevice);
    // Each meter's lines and then its group folder; "All Parameters" (filter
    // on) prints nothing.
    std::vector<Texts> expected;
    // Every expected page is the seven meter lines, with the name replaced, followed by the ten
    // texts of the group table: 17 texts in all.
    for (const char* name : {"Meter 1", "Meter 2"}) {
        Texts meterPage = kMeterLines;
        meterPage[0] = std::string("Meter: ") + name;
        meterPage.insert(meterPage.end(), kMainTable.begin(), kMainTable.end());
        expected.push_back(meterPage);
    }
    EXPECT_EQ(printed.pages(), expected);
    // The count is final here because pages() above has ended the report.
    EXPECT_EQ(printed.report.getPageCount(), 2);
}

// A folder of the project's own holding rows of several meters: each row
// names its meter, and the folder starts a page of its own instead of
// ending the last meter's page. A folder below a meter with rows of another
// meter names them too.
TEST(FolderReport, AFolderWithRowsOfSeveralMetersNamesTheMeterOnEachRow)
{
    MeterProject p;
    CProjectDriveFolder& first = p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    CProjectDriveFolder& second = p.addMeter(kProject, "Meter 2", "korrin_mf10_v103.dsc");
    auto& plant = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kProject, "Plant"));
    // Both rows show ID 4, the same name and the same value, so the meter name in the fifth column
    // is all that tells them apart.
    plant.addParameter(std::make_unique<gui::CParameterProxy>(parameterWithId(first, "4")));
    plant.addParameter(std::make_unique<gui::CParameterProxy>(parameterWithId(second, "4")));
    auto& mixed = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kMeter, "Mixed"));
    // This folder lies below Meter 1 but its one row belongs to Meter 2. A single foreign row is
    // enough to bring in the Device Name column.
    mixed.addParameter(std::make_unique<gui::CParameterProxy>(parameterWithId(second, "4")));

    PrintedReport printed;
    bool firstDevice = true;
    gui::printFolders(*p.project.tree.getRoot(), printed.report, firstDevice);
    const std::vector<Texts> pages = printed.pages();
    // Page 0 holds Meter 1 with its folders, page 1 holds Meter 2, and page 2 holds the project's
    // own Plant folder.
    ASSERT_EQ(pages.size(), 3u);
    const Texts headings = {"ID", "Name", "Setup 1", "Unit", "Device Name"};
    Texts mixedTable = {"Parameter Group: Mixed", ""};
    mixedTable.insert(mixedTable.end(), headings.begin(), headings.end());
    mixedTable.insert(mixedTable.end(), {"4", "Unit", "m3/h", "", "Meter 2"});
    // The mixed table has 2 + 5 + 5 = 12 texts and ends Meter 1's page. This check makes sure that
    // stepping back 12 from the end stays inside the list.
    ASSERT_GE(pages[0].size(), mixedTable.size());
    EXPECT_EQ(Texts(pages[0].end() - static_cast<std::ptrdiff_t>(mixedTable.size()), pages[0].end()), mixedTable)
        << "below Meter 1, with a row of Meter 2";
    EXPECT_EQ(pages[1].front(), "Meter: Meter 2") << "the project's own folder is not on this page";
    Texts plantPage = {"Parameter Group: Plant", ""};
    plantPage.insert(plantPage.end(), headings.begin(), headings.end());
    plantPage.insert(plantPage.end(), {"4", "Unit", "m3/h", "", "Meter 1", "4", "Unit", "m3/h", "", "Meter 2"});
    // Comparing the whole page shows that Plant starts at its top and that nothing from Meter 2
    // precedes it.
    EXPECT_EQ(pages[2], plantPage);
}

TEST(FolderReport, ProjectPrintShowsARowWhoseMeterIsGoneAsItsGridDoes)
{
    MeterProject p;
    p.addMeter(kProject, "Meter 1", "korrin_mf10_v103.dsc");
    p.addMeter(kProject, "Meter 2", "korrin_mf10_v103.dsc");
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), kMeter, "Picks"));
    // The proxies are aimed by meter path and parameter ID instead of by a parameter object. The
    // row for Meter 2 is added first, so a failure there would also cost the good row behind it.
    for (const char* meter : {"\\root\\Project\\Meter 2", kMeter}) {
        auto proxy = std::make_unique<gui::CParameterProxy>();
        proxy->setTarget(meter, "4");
        picks.addParameter(std::move(proxy));
    }
    // After this message the first row has lost its meter. It keeps its ID 4 and prints N/A for
    // name, value and unit, while the row for Meter 1 is unaffected.
    p.project.tree.notify(gui::CMessageDeleteFolder(typeid(MeterProject), "\\root\\Project\\Meter 2"));

    PrintedReport printed;
    bool firstDevice = true;
    ASSERT_NO_THROW(gui::printFolders(*p.project.tree.getRoot(), printed.report, firstDevice));
    const Texts texts = printed.texts();
    // Meter 1's own lines and group table come earlier in the report, so the caption is searched
    // for and not assumed at a fixed place.
    const auto caption = std::find(texts.begin(), texts.end(), "Parameter Group: Picks");
    ASSERT_NE(caption, texts.end());
    // Fourteen texts are six leading ones and two rows of four. There is no Device Name column:
    // the lost row does not make this a folder of several meters.
    EXPECT_EQ(Texts(caption, std::min(texts.end(), caption + 14)),
              (Texts{"Parameter Group: Picks", "", "ID", "Name", "Setup 1", "Unit", "4", "N/A", "N/A", "N/A", "4",
                     "Unit", "m3/h", ""}));
}

} // namespace
