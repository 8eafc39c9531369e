// A project's meters printed to PDF through the printer device, read back
// with poppler's pdftotext and pdfinfo: the device and parameter folders of
// real meters, built from description files.
#include <gtest/gtest.h>

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "custom_parameter_folder.h"
#include "easy_report.h"
#include "folder_printing.h"
#include "local_calendar.h"
#include "meter_test_support.h"
#include "page_num.h"
#include "parameter_proxy.h"
#include "printer_report_device.h"
#include "report_pdf_support.h"
#include "text_box.h"

namespace {

using report_pdf::folded;
using report_pdf::pageTextInRows;
using report_pdf::pdfPages;
using report_pdf::pdfPrinter;
using report_pdf::printAll;
using report_pdf::textsByPage;

using gui::CEasyReport;
using gui::CPrinterReportDevice;

const char* const kHeader = "Plant project -- plant.cvp";
// Must agree with the clock that SetUp fixes at 17 December 2026, or the date checks fail on every
// page.
const char* const kDate = "Thursday, December 17, 2026";

/// Lays the whole project out in `report`, as the project print does, and
/// draws it into the PDF `file`; returns the number of pages laid out.
int printProjectToPdf(CEasyReport& report, gui::IFolder& root, const QString& file)
{
    // The device is built on this printer, so the printer is declared first and destroyed last.
    auto printer = pdfPrinter(file);
    CPrinterReportDevice device(*printer);
    report.setPageHeaderText(kHeader);
    // Layout runs from here to endReport; printAll then draws the finished pages, whose footers
    // also show the total page count.
    report.startReport(device);
    bool firstDevice = true;
    gui::printFolders(root, report, firstDevice);
    report.endReport();
    printAll(report, device);
    return report.getPageCount();
}

/// A description of `count` read-write parameters with IDs from 30000, in
/// groups of 500.
void writeLargeDescription(const std::string& path, int count)
{
    std::ofstream out(path);
    out << "[fileinfo]\nversion=3.00\ndeviceclass=flowmeter\ndevicename=Large meter\nlocales=English\n[groupnames]\n";
    // Rounds up so that a partly filled block still gets its name: 3000 parameters give 6 groups,
    // 501 would give 2.
    const int groups = (count + 499) / 500;
    for (int group = 0; group < groups; ++group)
        out << "g" << group << "=Block " << group << "\n";
    // Parameter 1234 becomes ID 31234, register 4:2234, group g2 and "Value 1234". Up to 3000
    // parameters, registers and names stay at four digits or fewer, so only the IDs have five.
    for (int i = 0; i < count; ++i)
        out << "\n[#" << 30000 + i << "]\nregister=4:" << 1000 + i << "\naccess=rw\ndatatype=uint16\ngroup=g" << i / 500
            << "\nmin=0\nmax=1000\nname=Value " << i << "\n";
}

// Fixes the report clock for each test, so that the printed date is known, and offers two places
// for files: a temporary directory that goes with the fixture and a build folder whose files stay
// for inspection.
class ProjectReportPdf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The clock belongs to the class, not to one report, so it reaches the reports that the
        // tests create later and has to be replaced again in TearDown.
        CEasyReport::setClock([] { return *gui::fromLocalCalendar(2026, 12, 17, 10, 0, 0); });
    }
    void TearDown() override { CEasyReport::setClock({}); }

    // The folder outlives the test run, so a PDF of the same name may still be there from before;
    // callers remove it before printing.
    static QString keptOutput(const QString& name)
    {
        const QString directory = QStringLiteral(CALVORA_BINARY_DIR) + "/test-output/report";
        QDir().mkpath(directory);
        return directory + "/" + name;
    }

    QTemporaryDir dir_;
};

TEST_F(ProjectReportPdf, TwoMetersShowWhatTheReportPlacedOnEachPage)
{
    project_test::MeterProject p;
    p.addMeter("\\root\\Project", "Meter 1", "korrin_mf32_v205.dsc");
    p.addMeter("\\root\\Project", "Meter 2", "korrin_mf10_v103.dsc");
    const QString file = keptOutput("project-two-meters.pdf");
    // Without this, a print that wrote nothing could pass on the PDF of an earlier run.
    QFile::remove(file);
    CEasyReport report;
    const int pages = printProjectToPdf(report, *p.project.tree.getRoot(), file);
    ASSERT_GE(pages, 2) << "the second meter starts a page";
    // Stops here on a mismatch, since the loop below uses one page number for both the PDF and the
    // layout.
    ASSERT_EQ(pdfPages(file), pages);
    const auto expected = textsByPage(report);
    bool sawSecondMeter = false;
    for (int page = 1; page <= pages; ++page) {
        const std::string text = pageTextInRows(file, page);
        EXPECT_NE(text.find(kHeader), std::string::npos) << "page " << page;
        EXPECT_NE(text.find(kDate), std::string::npos) << "page " << page;
        const std::string footer = "Page: " + std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_NE(text.find(footer), std::string::npos) << "page " << page;
        EXPECT_EQ(text.find("Parameter Group: All Parameters"), std::string::npos) << "page " << page;
        // Compares two truth values, so a title missing from page 1 fails just as one repeated on
        // page 2 does.
        EXPECT_EQ(text.find("Calvora") != std::string::npos, page == 1) << "the title is on page 1 only";
        // Every text the layout put on the page, in order.
        std::size_t from = 0;
        for (const std::string& placed : expected.at(page)) {
            // Each search starts where the previous match ended, which enforces the order and
            // makes a text placed twice appear twice. If the 26-character header is found at 0,
            // the date is searched from 26. Folding is needed because the page text has its blanks
            // folded too.
            const std::size_t at = text.find(folded(placed), from);
            ASSERT_NE(at, std::string::npos) << "page " << page << " lacks \"" << placed << "\"";
            from = at + folded(placed).size();
        }
        // Both texts must stand on the same page; one match on any page is enough.
        if (text.find("Device name: Sample meter") != std::string::npos &&
            text.find("Parameter Group: Main") != std::string::npos)
            sawSecondMeter = true;
    }
    EXPECT_TRUE(sawSecondMeter) << "the small meter's device lines and its group folder";
    // The small meter begins a page of its own.
    const std::vector<std::string>& last = expected.at(pages);
    // Guards the four indexed reads below.
    ASSERT_GE(last.size(), 4u);
    EXPECT_EQ(last[0], kHeader);
    EXPECT_EQ(last[1], kDate);
    EXPECT_EQ(last[2], "Meter: Meter 2");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(last[3].rfind("Manufacturer name:", 0), 0u);
}

// Every infrared meter answers at address 1: each device block names its
// meter, and a custom folder prints the unit of each row.
TEST_F(ProjectReportPdf, ThreeInfraredMetersEachNameTheirBlockAndACustomFolderPrintsItsUnits)
{
    project_test::MeterProject p;
    const std::vector<std::string> names = {"Boiler feed", "Cooling loop", "Return line"};
    for (const std::string& name : names) {
        gui::CProjectDriveFolder& meter = p.addMeter("\\root\\Project", name, "korrin_mf10_v103.dsc", 1);
        meter.setDriverId(1);
        meter.bindParameters(meter.getParameters());
    }
    // A second kind of meter carries the rows with units.
    gui::CProjectDriveFolder& units = p.addMeter("\\root\\Project", "Dosing", "korrin_mf32_v205.dsc", 1);
    // The cast to a reference throws if another type was created, which ends the test instead of
    // going on with a null pointer.
    auto& picks = dynamic_cast<gui::CCustomParameterFolder&>(
        p.project.create(typeid(gui::CCustomParameterFolder), "\\root\\Project\\Return line", "Picks"));
    // 22 is added before 21 on purpose: the expected rows below keep this order, not the order of
    // the IDs.
    for (const char* id : {"22", "21"}) {
        auto proxy = std::make_unique<gui::CParameterProxy>();
        proxy->setTarget("\\root\\Project\\Dosing", id);
        picks.addParameter(std::move(proxy));
    }
    // Checks that a target of the proxies exists, so a changed description shows up here and not
    // as a puzzling text mismatch.
    ASSERT_NE(units.findParameterID("22"), nullptr);
    const QString file = keptOutput("project-three-infrared-meters.pdf");
    QFile::remove(file);
    CEasyReport report;
    const int pages = printProjectToPdf(report, *p.project.tree.getRoot(), file);
    ASSERT_EQ(pdfPages(file), pages);
    // The blank after each page keeps its last word apart from the first word of the next.
    std::string all;
    for (int page = 1; page <= pages; ++page)
        all += pageTextInRows(file, page) + " ";

    for (const std::string& name : names) {
        const std::size_t at = all.find("Meter: " + name + " Manufacturer name: ");
        ASSERT_NE(at, std::string::npos) << "no block names " << name << ": " << all;
        const std::size_t address = all.find("Device Address: 1", at);
        // The address must come before the next "Meter: "; at + 1 skips the block's own heading. A
        // missing address is npos, the largest value, so it fails, while a missing next heading
        // lets a found address pass.
        EXPECT_LT(address, all.find("Meter: ", at + 1)) << name << "'s block lacks its address";
    }
    EXPECT_NE(all.find("Meter: Dosing"), std::string::npos);
    // The rows of "Picks" belong to another meter than the one it is filed
    // under: each names its meter.
    EXPECT_NE(all.find("Parameter Group: Picks ID Name Setup 1 Unit Device Name 22 Damping 4 s Dosing 21 Low-flow "
                       "cut-off 0.5 % Dosing"),
              std::string::npos)
        << all;
}

TEST_F(ProjectReportPdf, ThousandsOfParametersAppearOnceInOrder)
{
    const int count = 3000;
    const QString descriptionDir = dir_.filePath("descriptions");
    ASSERT_TRUE(QDir().mkpath(descriptionDir));
    const std::string descriptionFile = descriptionDir.toStdString() + "/large.dsc";
    writeLargeDescription(descriptionFile, count);

    project_test::MeterProject p;
    // The meter's description is named relative to the sample directory.
    p.addMeter("\\root\\Project", "Large",
               std::filesystem::relative(descriptionFile, project_test::descriptionDirectory()).string());
    const QString file = dir_.filePath("large.pdf");
    CEasyReport report;
    const int pages = printProjectToPdf(report, *p.project.tree.getRoot(), file);
    // Makes sure that the rows cross many page breaks, where one could be lost or printed twice.
    ASSERT_GT(pages, 30);
    ASSERT_EQ(pdfPages(file), pages);
    // Matches whole five-digit numbers starting with 3, so the IDs 30000 to 32999 are caught but a
    // name such as "Value 2999" is not.
    const QRegularExpression idPattern(R"(\b3\d{4}\b)");
    std::vector<int> ids;
    for (int page = 1; page <= pages; ++page) {
        auto matches = idPattern.globalMatch(QString::fromStdString(pageTextInRows(file, page)));
        while (matches.hasNext())
            ids.push_back(matches.next().captured().toInt());
    }
    // A lost or repeated ID changes the count; the check also keeps the indexing below in range.
    // The loop then proves the order, up to ids[2999] being 32999.
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(ids[static_cast<std::size_t>(i)], 30000 + i);
}

} // namespace
