// Reports printed through the printer device to PDF files, read back with
// poppler's pdftotext and pdfinfo. The printer is A4 with 10 mm margins at
// 1200 dpi, so the report's margins are 5 mm inside the paint rectangle.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "easy_report.h"
#include "local_calendar.h"
#include "message_service.h"
#include "page_num.h"
#include "printer_report_device.h"
#include "report_pdf_support.h"
#include "scripted_message_service.h"
#include "text_box.h"

namespace {

using report_pdf::folded;
using report_pdf::pageText;
using report_pdf::pdfPages;
using report_pdf::pdfPrinter;
using report_pdf::printAll;
using report_pdf::textsByPage;
using report_pdf::wordBoxes;

using gui::CEasyReport;
using gui::CPrinterReportDevice;
using gui::ReportAlignment;
using gui::ReportColumn;

// Widths are shares of the table width, 0.99 in all, so the four columns fit on one line.
const std::vector<ReportColumn> kParameterColumns = {
    {"ID", 0.09f, ReportAlignment::Left},
    {"Name", 0.3f, ReportAlignment::Left},
    {"Setup 1", 0.3f, ReportAlignment::Left},
    {"Unit", 0.3f, ReportAlignment::Left},
};
const char* const kHeader = "Test Project -- plant.cvp";
// The date that the fixed clock in SetUp gives, in the form the page shows.
const char* const kDate = "Thursday, December 17, 2026";

// Pads to five digits, so 42 becomes "P00042" and the ids sort and match by a fixed pattern. The
// index must lie between 0 and 99999: with a sixth digit the unsigned subtraction would wrap
// round.
std::string parameterId(int index)
{
    std::string digits = std::to_string(index);
    return std::string("P").append(5 - digits.size(), '0').append(digits);
}

/// What a device folder and its parameter folders print: the identification
/// lines, then per group a caption table and the parameter rows.
void printMeter(CEasyReport& report, const std::string& name, int groups, int rowsPerGroup, int& nextId, bool first)
{
    // Each meter after the first starts on a page of its own.
    if (!first)
        report.ejectPage(false);
    const std::vector<std::string> lines = {"Manufacturer name: Brisa Tarvo", "Device name: " + name,
                                            "Device version: 2.01",           "Communication Option: None",
                                            "Optional module version: ",      "Device Address: 7"};
    for (const std::string& line : lines) {
        report.setColumns({});
        report.writeColumn(0, line);
    }
    report.atNewRow();
    report.atNewRow();
    for (int group = 0; group < groups; ++group) {
        const std::vector<ReportColumn> caption = {
            {"Parameter Group: " + name + " group " + std::to_string(group), 0.6f, ReportAlignment::Left}};
        report.setColumns(caption);
        report.writeColumn(0, "");
        report.atNewRow();
        // Replaces the caption's single column, so it must follow the row that ends the caption.
        report.setColumns(kParameterColumns);
        // nextId belongs to the caller and runs on through groups and meters, which makes each id
        // unique in the whole report.
        for (int row = 0; row < rowsPerGroup; ++row, ++nextId) {
            report.writeColumn(0, parameterId(nextId));
            report.writeColumn(1, "Flow " + std::to_string(nextId));
            // A value that follows from the id: parameter 14 gets "42.5".
            report.writeColumn(2, std::to_string(nextId * 3) + ".5");
            report.writeColumn(3, "m3/h");
            report.atNewRow();
        }
        report.atNewRow();
        report.atNewRow();
    }
}

class PrinterReport : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // A fixed time makes the printed date predictable. The clock is shared by all reports, so
        // TearDown has to reset it.
        CEasyReport::setClock([] { return *gui::fromLocalCalendar(2026, 12, 17, 10, 0, 0); });
        gui::setMessageService(messages_);
    }
    void TearDown() override
    {
        CEasyReport::setClock({});
        gui::setMessageService(nullptr);
        // A message that was expected but not shown fails the test, even if the test itself does
        // not look.
        EXPECT_EQ(messages_->pending(), 0u);
    }

    /// A directory under the build tree that outlives the test, for looking
    /// at the output.
    static QString keptOutput(const QString& name)
    {
        const QString directory = QStringLiteral(CALVORA_BINARY_DIR) + "/test-output/report";
        QDir().mkpath(directory);
        return directory + "/" + name;
    }

    // Its directory is deleted with the fixture; tests whose output should be kept use
    // keptOutput() instead.
    QTemporaryDir dir_;
    std::shared_ptr<testing_support::CScriptedMessageService> messages_ =
        std::make_shared<testing_support::CScriptedMessageService>();
};

TEST_F(PrinterReport, PageAndFontsComeFromThePrinter)
{
    auto printer = pdfPrinter(dir_.filePath("unused.pdf"));
    CPrinterReportDevice device(*printer);
    const gui::ReportPageGeometry geometry = device.pageGeometry();
    // Layout units are tenths of a millimetre: 210 mm less two margins of 10 mm is 190 mm, or
    // 1900, and 297 mm less 20 mm is 2770. The offsets of 100 are the 10 mm margins themselves.
    EXPECT_EQ(geometry.printableWidth, 1900);
    EXPECT_EQ(geometry.printableHeight, 2770);
    EXPECT_EQ(geometry.physicalOffsetX, 100);
    EXPECT_EQ(geometry.physicalOffsetY, 100);

    // 10 points is 35 tenths of a millimetre; a font's height exceeds its size.
    const gui::ReportFontMetrics heading = device.fontMetrics(gui::kHeadingFont);
    const gui::ReportFontMetrics title = device.fontMetrics(gui::kTitleFont);
    EXPECT_GT(heading.height, 35);
    EXPECT_LT(heading.height, 60);
    // The title font is twice as high as the heading font; the tolerance of 2 units allows for
    // rounding of both heights.
    EXPECT_NEAR(title.height, 2 * heading.height, 2);
    EXPECT_GT(heading.descent, 0);
    EXPECT_EQ(device.fontMetrics(gui::kParagraphFont).breakCharacter, ' ');
    EXPECT_TRUE(device.font(gui::kTitleFont).bold());
    EXPECT_TRUE(device.font(gui::kTitleFont).italic());
    EXPECT_TRUE(device.font(gui::kHeadingFont).italic());
    EXPECT_FALSE(device.font(gui::kCellFont).bold());

    // The cell font has a fixed pitch, the paragraph font does not.
    const std::string narrow(400, 'i');
    const std::string wide(400, 'W');
    // In a fixed pitch as many "i" as "W" fit into 50 mm. The proportional font below must hold
    // more than twice as many "i".
    EXPECT_EQ(device.charactersThatFit(gui::kCellFont, narrow, 500),
              device.charactersThatFit(gui::kCellFont, wide, 500));
    EXPECT_GT(device.charactersThatFit(gui::kParagraphFont, narrow, 500),
              2 * device.charactersThatFit(gui::kParagraphFont, wide, 500));
    const int cellWidth = device.fontMetrics(gui::kCellFont).averageCharWidth;
    // The layout computes columns from the average character width, so that width must predict the
    // number of characters that fit, to within one.
    EXPECT_NEAR(static_cast<double>(device.charactersThatFit(gui::kCellFont, wide, 500)), 500.0 / cellWidth, 1.0);
}

TEST_F(PrinterReport, CharactersThatFitEndOnWholeCharactersAndCostOnlyWhatFits)
{
    auto printer = pdfPrinter(dir_.filePath("unused.pdf"));
    CPrinterReportDevice device(*printer);
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "\xC3\xA4"; // a-umlaut
    const std::size_t fit = device.charactersThatFit(gui::kParagraphFont, umlauts, 300);
    EXPECT_GT(fit, 0u);
    // Less than the whole string, so the text was really cut and the next check is about a cut
    // position.
    EXPECT_LT(fit, umlauts.size());
    // The result counts bytes, and each character here has two. An odd number would mean that a
    // character was split.
    EXPECT_EQ(fit % 2, 0u);
    EXPECT_EQ(device.charactersThatFit(gui::kParagraphFont, umlauts, 0), 0u);

    const std::string mebibyte(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    // The text is a megabyte long but the line is only 190 mm wide. Measuring everything would
    // take far longer than measuring up to the point where the line is full, and a report asks
    // this for each line.
    const std::size_t line = device.charactersThatFit(gui::kParagraphFont, mebibyte, 1900);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_GT(line, 50u);
    EXPECT_LT(line, 1000u);
}

TEST_F(PrinterReport, TwoMetersPrintEveryPageWithItsOwnContent)
{
    const QString file = keptOutput("two-meters.pdf");
    // The file survives from one run to the next, so an old one must not be taken for this run's
    // output.
    QFile::remove(file);
    auto printer = pdfPrinter(file);
    std::unique_ptr<CPrinterReportDevice> device = CPrinterReportDevice::acquire(*printer);
    ASSERT_NE(device, nullptr);
    CEasyReport report;
    report.setPageHeaderText(kHeader);
    report.startReport(*device);
    int nextId = 0;
    // Meter North uses 3 x 30 = 90 ids, P00000 to P00089, so Meter South begins at P00090.
    printMeter(report, "Meter North", 3, 30, nextId, true);
    printMeter(report, "Meter South", 2, 25, nextId, false);
    report.endReport();
    // Printing comes after endReport(), because each page shows the total number of pages, which
    // is known only when the layout is complete.
    printAll(report, *device);

    const int pages = report.getPageCount();
    ASSERT_GE(pages, 3);
    // Fatal, since the loop below reads each page by number from the file.
    ASSERT_EQ(pdfPages(file), pages);
    const auto expected = textsByPage(report);
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::string text = pageText(file, page);
        EXPECT_NE(text.find(kHeader), std::string::npos) << text;
        EXPECT_NE(text.find(kDate), std::string::npos) << text;
        const std::string number = "Page: " + std::to_string(page) + " of " + std::to_string(pages);
        EXPECT_NE(text.find(number), std::string::npos) << text;
        // The title appears on the first page and on no other.
        EXPECT_EQ(text.find("Calvora") != std::string::npos, page == 1);
        // Compares the PDF with the report's own layout page by page, so text that was printed on
        // the wrong page is found as well as text that is missing.
        for (const std::string& placed : expected.at(page))
            EXPECT_NE(text.find(folded(placed)), std::string::npos) << "\"" << placed << "\" missing from " << text;
    }
    // The second meter begins a page of its own.
    bool southStartsAPage = false;
    // Starts at page 2 because the first meter has the same first line on page 1. The line is
    // looked for as the third text of its page, after two other placed texts, and the size check
    // guards that index.
    for (int page = 2; page <= pages; ++page)
        if (expected.at(page).size() > 2 && expected.at(page)[2] == "Manufacturer name: Brisa Tarvo")
            southStartsAPage = pageText(file, page).find("Device name: Meter South") != std::string::npos;
    EXPECT_TRUE(southStartsAPage);
}

TEST_F(PrinterReport, TextSitsWhereTheLayoutPutIt)
{
    const QString file = dir_.filePath("placement.pdf");
    auto printer = pdfPrinter(file);
    CPrinterReportDevice device(*printer);
    CEasyReport report;
    report.setPageHeaderText(kHeader);
    report.startReport(device);
    report.setColumns(kParameterColumns);
    // Only the first and the last column are written. The unit can then land in the right place
    // only if the empty columns between still take up their width.
    report.writeColumn(0, "P00042");
    report.writeColumn(3, "m3/h");
    report.atNewRow();
    report.endReport();
    printAll(report, device);

    // Words with their boxes in points: content runs from 15 mm (10 mm paint
    // margin and 5 mm report margin) to 200 mm.
    const QString boxes = wordBoxes(file);
    const auto wordBox = [&](const QString& word) {
        // Takes the four edges from the word elements that pdftotext writes. The word is escaped
        // so that its characters are matched literally.
        const QRegularExpression pattern("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                         "yMax=\"([\\d.]+)\">" +
                                         QRegularExpression::escape(word) + "</word>");
        // Finds the first occurrence only, so the words looked up have to be chosen with the order
        // of the page in mind.
        const QRegularExpressionMatch match = pattern.match(boxes);
        EXPECT_TRUE(match.hasMatch()) << word.toStdString();
        return QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                      QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()));
    };
    constexpr double kPointsPerMm = 72.0 / 25.4;
    // 15 mm is about 42.5 points; the tolerance of 1.5 points is about half a millimetre.
    EXPECT_NEAR(wordBox("P00042").left(), 15 * kPointsPerMm, 1.5);
    // The table is 185 mm wide (190 mm paint width less 5 mm margin on each
    // side); the unit column starts after 9 % + 30 % + 30 % of its whole
    // cell characters.
    const int cellWidth = device.fontMetrics(gui::kCellFont).averageCharWidth;
    // Whole characters only, as the fractions are cut at each step. With a cell width of 20, for
    // example, 1850 / 20 gives 92 characters; 9 % of them is 8 and 30 % is 27, so the unit starts
    // after 8 + 2 x 27 = 62 characters, 124 mm from the left margin.
    const int across = 1850 / cellWidth;
    const int before = static_cast<int>(across * 0.09) + 2 * static_cast<int>(across * 0.3);
    EXPECT_NEAR(wordBox("m3/h").left(), (15 + before * cellWidth / 10.0) * kPointsPerMm, 1.5);
    // The title and the page number are centred between the margins.
    EXPECT_NEAR(wordBox("Calvora").center().x(), 107.5 * kPointsPerMm, 1.5);
    const QRectF page = wordBox("Page:");
    // The line reads "Page: 1 of 1", and a search for "1" finds only one of the two numbers. The
    // box therefore ends at "of" or the number found, and 5 points are added below for what may
    // follow; the wide tolerance of 6 points covers that estimate.
    const QRectF count = wordBox("1").united(wordBox("of"));
    EXPECT_NEAR((page.left() + count.right() + 5.0) / 2.0, 107.5 * kPointsPerMm, 6.0);
    EXPECT_GT(wordBox("Calvora").height(), 1.8 * wordBox("P00042").height());
}

TEST_F(PrinterReport, ThousandsOfParametersAppearOnceInOrderOnTheirPages)
{
    const QString file = dir_.filePath("large.pdf");
    auto printer = pdfPrinter(file);
    CPrinterReportDevice device(*printer);
    CEasyReport report;
    report.setPageHeaderText(kHeader);
    report.startReport(device);
    int nextId = 0;
    // 6 groups of 500 rows give the 3000 ids counted at the end.
    printMeter(report, "Meter Large", 6, 500, nextId, true);
    report.endReport();
    printAll(report, device);

    const int pages = report.getPageCount();
    ASSERT_GT(pages, 40);
    ASSERT_EQ(pdfPages(file), pages);
    // The word boundaries demand exactly five digits, so neither a part of a longer number nor
    // other text starting with P is counted.
    const QRegularExpression idPattern(R"(\bP\d{5}\b)");
    std::vector<std::string> ids;
    const auto expected = textsByPage(report);
    for (int page = 1; page <= pages; ++page) {
        std::vector<std::string> onPage;
        auto matches = idPattern.globalMatch(QString::fromStdString(pageText(file, page)));
        while (matches.hasNext())
            onPage.push_back(matches.next().captured().toStdString());
        std::vector<std::string> laidOut;
        for (const std::string& text : expected.at(page))
            if (idPattern.match(QString::fromStdString(text)).hasMatch())
                laidOut.push_back(text);
        // Compares both content and order within the page: rows that were lost, doubled or moved
        // to a neighbouring page all show up here with the page number.
        EXPECT_EQ(onPage, laidOut) << "page " << page;
        ids.insert(ids.end(), onPage.begin(), onPage.end());
    }
    // Must hold before the loop below indexes up to 2999.
    ASSERT_EQ(ids.size(), 3000u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(ids[static_cast<std::size_t>(i)], parameterId(i));
}

TEST_F(PrinterReport, NamelessPrinterWithoutFileIsRefusedBeforeAnyLayout)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString());
    // With neither a printer name nor a file name there is nowhere to print to. The next test sets
    // the file name only and is accepted.
    printer.setOutputFileName(QString());
    // The scripted service needs to know of the box before acquire() shows it.
    messages_->expect("Could not acquire device context");
    // Asking for the reason shows no box; only acquire() does, which is why a single message is
    // expected below.
    EXPECT_NE(CPrinterReportDevice::unusableReason(printer), "");
    EXPECT_EQ(CPrinterReportDevice::acquire(printer), nullptr);
    const auto shown = messages_->shown();
    ASSERT_EQ(shown.size(), 1u);
    // The box holds both the general text expected above and the reason for the refusal.
    EXPECT_NE(shown[0].text.find("No printer is installed and no output file was chosen."), std::string::npos);
    EXPECT_EQ(shown[0].icon, gui::MessageIcon::Error);
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(PrinterReport, NamelessPrinterWithFileWritesThePdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QString());
    const QString file = dir_.filePath("chosen.pdf");
    printer.setOutputFileName(file);
    EXPECT_EQ(CPrinterReportDevice::unusableReason(printer), "");
    std::unique_ptr<CPrinterReportDevice> device = CPrinterReportDevice::acquire(printer);
    ASSERT_NE(device, nullptr);
    CEasyReport report;
    report.startReport(*device);
    report.writeParagraph("Printed to the chosen output.");
    report.endReport();
    printAll(report, *device);
    EXPECT_EQ(pdfPages(file), 1);
    EXPECT_NE(pageText(file, 1).find("Printed to the chosen output."), std::string::npos);
    // Printing to a file without a printer name is a normal case and must not bring up a warning.
    EXPECT_TRUE(messages_->shown().empty());
}

TEST_F(PrinterReport, PdfInMissingDirectoryCannotStartAndDrawsNothing)
{
    const QString file = dir_.filePath("missing/report.pdf");
    auto printer = pdfPrinter(file);
    // A directory that does not exist is not noticed here: acquire() succeeds, and the failure
    // comes only when the document is started.
    std::unique_ptr<CPrinterReportDevice> device = CPrinterReportDevice::acquire(*printer);
    ASSERT_NE(device, nullptr);
    CEasyReport report;
    // Layout needs the device for its measurements but no open document, so the report can be
    // completed before the print job fails.
    report.startReport(*device);
    report.writeParagraph("never printed");
    report.endReport();

    EXPECT_FALSE(device->startDocument("Calvora"));
    EXPECT_FALSE(device->isDocumentOpen());
    // Without an open document no page can be started either, so a caller that overlooked the
    // first failure is stopped again here.
    EXPECT_FALSE(device->startPage());
    report.setCurrentPage(0);
    // Printing a page at this point must simply do nothing; neither the file nor its directory may
    // come into being.
    report.printPage(*device);
    EXPECT_FALSE(device->endDocument());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QDir(dir_.filePath("missing")).exists());
}

TEST_F(PrinterReport, AbortedJobLeavesNoFile)
{
    const QString file = dir_.filePath("aborted.pdf");
    {
        // The inner scope destroys the device and then the printer before the file is looked for,
        // so anything they write on closing would be seen. The printer is declared first because
        // the device refers to it.
        auto printer = pdfPrinter(file);
        CPrinterReportDevice device(*printer);
        ASSERT_TRUE(device.startDocument("Calvora"));
        ASSERT_TRUE(device.startPage());
        // Something is drawn first, so that the abort has real output to discard.
        device.drawText(gui::kParagraphFont, {0, 0, 1000, 100}, "half a job", ReportAlignment::Left);
        device.abortDocument();
        EXPECT_FALSE(device.isDocumentOpen());
        // After an abort the device is back in the state without a document, and pages are refused
        // as they were before the start.
        EXPECT_FALSE(device.startPage());
    }
    EXPECT_FALSE(QFile::exists(file));
    {
        auto printer = pdfPrinter(file);
        CPrinterReportDevice device(*printer);
        ASSERT_TRUE(device.startDocument("Calvora"));
        // Neither ended nor aborted: leaving the scope with an open page must have the same effect
        // as abortDocument(), for example when an exception cuts printing short.
        ASSERT_TRUE(device.startPage());
    }
    EXPECT_FALSE(QFile::exists(file)) << "a job left open is abandoned";
}

} // namespace
