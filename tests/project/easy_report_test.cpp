// Layout of reports on a device with fixed metrics. The default device has a
// printable area of 2050 x 2700 (0.1 mm) lying 100 from the sheet's edges,
// so the margins are 50 on every side: the page runs from x 50 to 2050 (100
// cell characters of 20) and the last row must end at y 2500, above the
// 100-high page footer. The report header takes y 50 to 250 and the page
// header 250 to 350 on the first page, 50 to 150 on the others. Cell and
// heading lines are 50 high, paragraph lines 40.
#include <gtest/gtest.h>

#include <clocale>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "easy_report.h"
#include "fixed_metrics_report_device.h"
#include "hline.h"
#include "local_calendar.h"
#include "page_num.h"
#include "text_box.h"

namespace {

using gui::CEasyReport;
using gui::ReportAlignment;
using gui::ReportColumn;
using gui::ReportRect;
using Device = gui::CFixedMetricsReportDevice;

// The widths are shares of the 2000 wide line: 0.09 gives 180 and 0.3 gives 600. The edges thus
// fall at 50, 230, 830, 1430 and 2030, and these numbers return in the expected rectangles below.
const std::vector<ReportColumn> kParameterColumns = {
    {"ID", 0.09f, ReportAlignment::Left},
    {"Name", 0.3f, ReportAlignment::Left},
    {"Setup 1", 0.3f, ReportAlignment::Left},
    {"Unit", 0.3f, ReportAlignment::Right},
};

std::string rowId(int row)
{
    return std::string("R").append(std::to_string(row));
}

// Each cell text occurs once in a report: row 42 gives "R42", "Name 42", "420" and "u42". The
// count of cell texts at the end of the layout test relies on this to notice rows that are lost or
// doubled.
void writeRows(CEasyReport& report, int first, int count)
{
    for (int row = first; row < first + count; ++row) {
        report.writeColumn(0, rowId(row));
        report.writeColumn(1, std::string("Name ").append(std::to_string(row)));
        report.writeColumn(2, std::to_string(row * 10));
        report.writeColumn(3, std::string("u").append(std::to_string(row)));
        report.atNewRow();
    }
}

void table(CEasyReport& report, int rows)
{
    // The columns come first because writeColumn takes its positions and its valid index range
    // from them.
    report.setColumns(kParameterColumns);
    writeRows(report, 0, rows);
}

/// Draws every page as the print commands do.
void printAll(const CEasyReport& report, Device& device)
{
    // ASSERT_TRUE leaves only this function when it fails; the calling test goes on with whatever
    // was drawn until then.
    ASSERT_TRUE(device.startDocument("Calvora"));
    for (int page = 0; page < report.getPageCount(); ++page) {
        ASSERT_TRUE(device.startPage());
        // Choosing the page changes the report, hence the cast, which is valid because the callers
        // pass reports that are not const. Pages count from 0 here but from 1 in the device's
        // record of drawn items.
        const_cast<CEasyReport&>(report).setCurrentPage(page);
        report.printPage(device);
    }
    ASSERT_TRUE(device.endDocument());
}

/// A paragraph of `count` numbered words of nine characters (fewer than 100
/// words) and blanks between them: ten words to a 100-character line.
std::string words(int count, char letter = 'w')
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        // Padding to eight characters plus a closing letter makes nine: word 0 is "wwwwwww0w" and
        // word 12 is "wwwwww12w". With its blank each word takes ten characters, so word 10 starts
        // at offset 100, which is where the expected second line is cut out with substr.
        const std::string number = std::to_string(i);
        text += std::string(8 - number.size(), letter) + number + letter;
    }
    return text;
}

/// Sixty paragraph lines of 99 characters each, ending in a break character.
std::string fullLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ' ';
        std::string line = std::string("L").append(std::to_string(i));
        line += std::string(99 - line.size(), 'a');
        text += line;
    }
    return text;
}

// A text expected on a page with its exact rectangle, written as left, top, right, bottom. The
// page counts from 1 so that it can be compared directly with the device's record.
struct Placed {
    int page; // from 1
    std::string text;
    ReportRect rect;
};

struct LayoutCase {
    const char* name;
    // Runs between startReport and endReport, so it may set options and write content but must not
    // start or end the report itself.
    std::function<void(CEasyReport&)> content;
    int pages;
    std::vector<Placed> present;
    /// Texts that must not be drawn on the page (0: on any page).
    std::vector<std::pair<int, std::string>> absent;
};

// GoogleTest finds this function through the namespace of its argument and prints the case name in
// messages. Without it a failing case would show as raw bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}

// Returns the first exact match, or null when the text is not on that page. The pointer leads into
// the device's own list, so it should not be kept across further drawing.
const Device::DrawnText* findText(const Device& device, int page, const std::string& text)
{
    for (const auto& drawn : device.texts())
        if (drawn.page == page && drawn.text == text)
            return &drawn;
    return nullptr;
}

std::vector<LayoutCase> layoutCases()
{
    // Row arithmetic for the tables: the headings end at 400, so (2500 - 400) / 50 = 42 rows, 0 to
    // 41, fit on the first page. Later pages without headings start at 150 and hold 47 rows.
    // Ninety rows therefore split into 42, 47 and 1, and the third page begins with row 89.
    return {
        {"EmptyReportIsOnePage", [](CEasyReport&) {}, 1, {}, {}},
        {"RowThatNoLongerFitsMovesToNextPageWithoutHeadings",
         [](CEasyReport& r) { table(r, 43); },
         2,
         {{1, "ID", {50, 350, 230, 400}},
          {1, "Unit", {1430, 350, 2030, 400}},
          {1, rowId(0), {50, 400, 230, 450}},
          {1, "Name 0", {230, 400, 830, 450}},
          {1, rowId(41), {50, 2450, 230, 2500}},
          {2, rowId(42), {50, 150, 230, 200}},
          {2, "420", {830, 150, 1430, 200}}},
         {{2, "ID"}, {2, "Unit"}}},
        {"ThreePagesOfRows",
         [](CEasyReport& r) { table(r, 90); },
         3,
         {{2, rowId(42), {50, 150, 230, 200}},
          {2, rowId(88), {50, 2450, 230, 2500}},
          {3, rowId(89), {50, 150, 230, 200}}},
         {}},
        {"CaptionWithLineBreakDoublesHeadingHeight",
         [](CEasyReport& r) {
             // The caption with two lines makes the heading 100 high for the whole table, "ID"
             // included. Rows then start at 450, and 41 of them fit on the page.
             const std::vector<ReportColumn> columns = {{"ID", 0.09f, ReportAlignment::Left},
                                                        {"Name", 0.3f, ReportAlignment::Left},
                                                        {"Setup\n1", 0.3f, ReportAlignment::Centre}};
             r.setColumns(columns);
             // 42 rows are one more than fit, so the last one has to move on. Only the first
             // column is written: a row may leave cells empty.
             for (int row = 0; row < 42; ++row) {
                 r.writeColumn(0, rowId(row));
                 r.atNewRow();
             }
         },
         2,
         {{1, "ID", {50, 350, 230, 450}},
          {1, "Setup\n1", {830, 350, 1430, 450}},
          {1, rowId(0), {50, 450, 230, 500}},
          {1, rowId(40), {50, 2450, 230, 2500}},
          {2, rowId(41), {50, 150, 230, 200}}},
         {}},
        {"RepeatedHeadingsStartEveryPage",
         [](CEasyReport& r) {
             // Set before the rows are written, because the page break happens while they are
             // placed. The headings then take 150 to 200 on page 2 and push row 42 down to 200.
             r.setRepeatHeadings(true);
             table(r, 43);
         },
         2,
         {{1, "ID", {50, 350, 230, 400}}, {2, "ID", {50, 150, 230, 200}}, {2, rowId(42), {50, 200, 230, 250}}},
         {}},
        {"HeadingsWrittenAtOnceWhenNotDeferred",
         [](CEasyReport& r) {
             // The columns are cleared before any row is written, so the headings at 350 can come
             // only from setColumns itself. The text after them starts at 400 and uses a paragraph
             // line, 40 high and as wide as the page.
             r.setDeferHeadings(false);
             r.setColumns(kParameterColumns);
             r.setColumns({});
             r.writeColumn(0, "after the table");
         },
         1,
         {{1, "Setup 1", {830, 350, 1430, 400}}, {1, "after the table", {50, 400, 2050, 440}}},
         {}},
        {"ParagraphBreaksAtTheLastBreakCharacter",
         [](CEasyReport& r) { r.writeParagraph(words(25)); },
         1,
         {{1, words(10), {50, 350, 2050, 390}},
          {1, words(20).substr(100), {50, 390, 2050, 430}},
          {1, words(25).substr(200), {50, 430, 2050, 470}}},
         {}},
        {"WordWiderThanTheLineIsCut",
         [](CEasyReport& r) { r.writeParagraph(std::string(150, 'x') + " end"); },
         1,
         {{1, std::string(99, 'x'), {50, 350, 2050, 390}}, {1, std::string(51, 'x') + " end", {50, 390, 2050, 430}}},
         {}},
        {"ParagraphLinesMoveToNextPage",
         [](CEasyReport& r) { r.writeParagraph(fullLines(60)); },
         2,
         {{1, fullLines(53).substr(52 * 100), {50, 2430, 2050, 2470}},
          {2, fullLines(54).substr(53 * 100), {50, 150, 2050, 190}}},
         {}},
        {"SectionThatEjectsThePageStartsOnTheNext",
         [](CEasyReport& r) {
             // An empty column list turns writeColumn(0, ...) into plain text over the full width,
             // in lines of 40.
             r.setColumns({});
             r.writeColumn(0, "Device name: first");
             r.atNewRow();
             r.atNewRow();
             // The eject moves the position to the next page at once, so the second section starts
             // right below that page's header, at 150, with no empty page between them.
             r.ejectPage(false);
             r.setColumns({});
             r.writeColumn(0, "Device name: second");
         },
         2,
         {{1, "Device name: first", {50, 350, 2050, 390}}, {2, "Device name: second", {50, 150, 2050, 190}}},
         {}},
        {"ReportFooterLiftsTheLastPageFooter",
         [](CEasyReport& r) {
             // The report footer takes its space on the last page only. The page number there
             // moves up by the footer's 100, from 2520 to 2420, while the first page keeps its
             // place.
             r.setReportFooterHeight(100);
             table(r, 43);
         },
         2,
         {{1, "Page: 1 of 2", {50, 2520, 2050, 2570}}, {2, "Page: 2 of 2", {50, 2420, 2050, 2470}}},
         {}},
    };
}

class ReportLayout : public testing::TestWithParam<LayoutCase> {
protected:
    void SetUp() override
    {
        // A fixed time makes the date in the page header predictable. The calendar function can
        // return nothing for an invalid date, hence the dereference; this date is valid.
        CEasyReport::setClock([] { return *gui::fromLocalCalendar(2026, 12, 17, 9, 30, 0); });
    }
    // The clock is static and shared by all reports of the process, so the empty function is put
    // back to keep the fixed date out of later tests.
    void TearDown() override { CEasyReport::setClock({}); }
};

TEST_P(ReportLayout, PlacesEveryElementOnItsPage)
{
    const LayoutCase& layout = GetParam();
    Device device;
    CEasyReport report;
    // The header text has to be set before startReport, which already places the header of the
    // first page.
    report.setPageHeaderText("Project header");
    report.startReport(device);
    layout.content(report);
    report.endReport();
    // The page count is final only after endReport. The test stops here on a mismatch, since the
    // checks below walk the pages by this number.
    ASSERT_EQ(report.getPageCount(), layout.pages);
    printAll(report, device);

    // Every element drawn once: the pages split the element list exactly.
    EXPECT_EQ(device.texts().size() + device.lines().size(), report.getElements().size());
    ASSERT_EQ(report.getPageStarts().size(), static_cast<std::size_t>(layout.pages));
    // The last entry is one past the last element. With a single page it is the only entry, so the
    // entries mark where pages end, and the first page begins at element 0 without an entry of its
    // own.
    EXPECT_EQ(report.getPageStarts().back(), static_cast<int>(report.getElements().size()));

    for (int page = 1; page <= layout.pages; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // The report header stands above the page header on the first page only and pushes it down
        // by 200.
        const int headerTop = page == 1 ? 250 : 50;
        const auto* header = findText(device, page, "Project header");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->rect, (ReportRect{50, headerTop, 2050, headerTop + 50}));
        EXPECT_EQ(header->font, gui::kHeadingFont);
        const auto* date = findText(device, page, "Thursday, December 17, 2026");
        ASSERT_NE(date, nullptr);
        // 27 characters of 20 need more than the right quarter's 500.
        EXPECT_EQ(date->rect, (ReportRect{1510, headerTop, 2050, headerTop + 50}));
        // The total is part of the text on each page, although it is known only when the report
        // has ended, so the page number text must be completed late.
        const std::string pageText = "Page: " + std::to_string(page) + " of " + std::to_string(layout.pages);
        const auto* number = findText(device, page, pageText);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->alignment, ReportAlignment::Centre);
        EXPECT_EQ(findText(device, page, "Calvora") != nullptr, page == 1);

        // Each page has two rules, drawn in order: one inside the page header, 90 below its top,
        // and one 10 above the page number. On a first page that is y 340 and, with the number at
        // 2520, y 2510.
        std::vector<int> lineHeights;
        for (const auto& line : device.lines())
            if (line.page == page) {
                EXPECT_EQ(line.x1, 50);
                EXPECT_EQ(line.x2, 2050);
                EXPECT_EQ(line.penWidth, 2);
                lineHeights.push_back(line.y1);
            }
        ASSERT_EQ(lineHeights.size(), 2u);
        EXPECT_EQ(lineHeights[0], headerTop + 90);
        // Measured from the page number and not from a fixed height, so the check also holds on a
        // last page whose footer is lifted.
        EXPECT_EQ(lineHeights[1], number->rect.top - 10);
    }
    // A missing title has already been reported in the loop above; the condition just avoids
    // reading through a null pointer.
    if (const auto* title = findText(device, 1, "Calvora")) {
        EXPECT_EQ(title->rect, (ReportRect{50, 50, 2050, 250}));
        EXPECT_EQ(title->font, gui::kTitleFont);
        EXPECT_EQ(title->alignment, ReportAlignment::Centre);
    }

    for (const Placed& placed : layout.present) {
        SCOPED_TRACE("\"" + placed.text + "\" on page " + std::to_string(placed.page));
        const auto* drawn = findText(device, placed.page, placed.text);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->rect, placed.rect);
    }
    // Page 0 forbids the text on any page. The cases use this list to show that headings are not
    // repeated on the second page unless asked for.
    for (const auto& [page, text] : layout.absent) {
        for (const auto& drawn : device.texts())
            EXPECT_FALSE(drawn.text == text && (page == 0 || drawn.page == page))
                << "\"" << text << "\" drawn on page " << drawn.page;
    }

    // No row lost or printed twice across the page breaks.
    std::map<std::string, int> rows;
    // Only the cell font is counted. The project header and the date appear on each page on
    // purpose, and so do repeated headings, so counting those would report false doubles.
    for (const auto& drawn : device.texts())
        if (drawn.font == gui::kCellFont)
            ++rows[drawn.text];
    for (const auto& [text, count] : rows)
        EXPECT_EQ(count, 1) << text;
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReportLayout, testing::ValuesIn(layoutCases()),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// This test and the plain ones after it share the suite name but not the fixture, so no fixed
// clock is set for them and they must not depend on the date.
TEST(ReportLayout, TableColumnsShareWholeCharactersOfThePrintableWidth)
{
    Device device;
    CEasyReport report;
    report.startReport(device);
    report.setColumns(kParameterColumns);
    // Four columns give five edges, the last being the right edge of the last column. The shares
    // add up to 0.99, so 20 of the width stay unused at the right.
    EXPECT_EQ(report.getColumnX(), (std::vector<int>{50, 230, 830, 1430, 2030}));
    EXPECT_EQ(report.getHeadingHeight(), 50);
    report.setColumns({});
    EXPECT_EQ(report.getColumnCount(), 0);
    EXPECT_EQ(report.getHeadingHeight(), 0);
    // Tab stops every eight paragraph characters.
    ASSERT_EQ(report.getColumnX().size(), 13u);
    // A stop every 8 * 20 = 160 from the left margin: 50, 210 and so on up to 50 + 12 * 160 =
    // 1970. The next would be 2130, beyond the right edge at 2050, so there are 13.
    EXPECT_EQ(report.getColumnX()[1], 210);
    EXPECT_EQ(report.getColumnX().back(), 1970);
}

TEST(ReportLayout, MarginsAndPageComeFromTheDevice)
{
    // The two directions get different values so that mixing them up would show. The margins are
    // half the distance from the sheet's edge: 60 gives 30 at the left and right, 80 gives 40 at
    // the top and bottom.
    Device device({1000, 1500, 60, 80}, Device::defaultFonts());
    CEasyReport report;
    report.startReport(device);
    EXPECT_EQ(report.getLeftMargin(), 30);
    EXPECT_EQ(report.getRightMargin(), 30);
    EXPECT_EQ(report.getTopMargin(), 40);
    EXPECT_EQ(report.getBottomMargin(), 40);
    EXPECT_EQ(report.getPageWidth(), 1030);
    EXPECT_EQ(report.getPageHeight(), 1460);
    EXPECT_EQ(report.getAverageCharWidth(gui::kHeadingFont), 25);
    EXPECT_EQ(report.getLineHeight(gui::kTitleFont), 100);
    EXPECT_EQ(report.getLineHeight(gui::kParagraphFont), 40);
    // Report header and page header are below the top margin.
    EXPECT_EQ(report.getPosition(), 40 + 200 + 100);
}

TEST(ReportLayout, ElementsKnowTheirKindAndReport)
{
    Device device;
    CEasyReport report;
    report.startReport(device);
    report.endReport();
    int pageNumbers = 0;
    int lines = 0;
    for (const auto& element : report.getElements()) {
        // Each element points back to the report that made it, also those placed by startReport
        // and endReport.
        EXPECT_EQ(element->getReport(), &report);
        // The list holds base class pointers, so the kind shows only through a cast. One page
        // gives one page number and two rules.
        if (dynamic_cast<const gui::CPageNum*>(element.get()) != nullptr)
            ++pageNumbers;
        if (dynamic_cast<const gui::CHline*>(element.get()) != nullptr)
            ++lines;
    }
    EXPECT_EQ(pageNumbers, 1);
    EXPECT_EQ(lines, 2);
}

TEST(ReportLayout, MisuseFailsClearly)
{
    Device device;
    CEasyReport report;
    // Nothing can be placed before startReport has supplied the device and its metrics, so the
    // call is refused.
    EXPECT_THROW(report.writeParagraph("text"), std::logic_error);
    report.startReport(device);
    report.setColumns(kParameterColumns);
    // Four columns allow the indices 0 to 3; the checks take the first value beyond either end.
    EXPECT_THROW(report.writeColumn(4, "x"), std::out_of_range);
    EXPECT_THROW(report.writeColumn(-1, "x"), std::out_of_range);
    report.endReport();
    // Setting a page that does not exist is accepted; the error comes when it is printed. With one
    // page only index 0 is valid, and the report can still be used after the failed attempt.
    report.setCurrentPage(1);
    EXPECT_THROW(report.printPage(device), std::out_of_range);
    report.setCurrentPage(0);
    EXPECT_NO_THROW(report.printPage(device));
}

TEST(ReportLayout, ClearDropsTheLayout)
{
    Device device;
    CEasyReport report;
    report.startReport(device);
    table(report, 50);
    report.endReport();
    // Shows that there was something to drop, since the checks after clear() would also hold for a
    // report that never had content.
    ASSERT_FALSE(report.getElements().empty());
    report.clear();
    EXPECT_TRUE(report.getElements().empty());
    EXPECT_TRUE(report.getPageStarts().empty());
}

// These defaults give the positions used throughout: 50 + 200 + 100 = 350 is where content starts
// on the first page. With no report footer the page footer keeps its lowest place.
TEST(ReportLayout, ConstructedOptions)
{
    CEasyReport report;
    EXPECT_FALSE(report.isChangedOnly());
    EXPECT_FALSE(report.isAllSubfolders());
    EXPECT_EQ(report.getTitle(), "Calvora");
    EXPECT_EQ(report.getReportHeaderHeight(), 200);
    EXPECT_EQ(report.getReportFooterHeight(), 0);
    EXPECT_EQ(report.getPageHeaderHeight(), 100);
    EXPECT_EQ(report.getPageFooterHeight(), 100);
    EXPECT_TRUE(report.getPageHeaderText().empty());
}

// The tests here set the clock for each date themselves, so the fixture only has to put it back
// afterwards.
class ReportDate : public testing::Test {
protected:
    void TearDown() override { CEasyReport::setClock({}); }

    static std::string dateOf(int year, int month, int day)
    {
        // The values are captured by copy because the clock outlives this call. One minute before
        // midnight is a sharp test: in a time zone behind UTC the UTC date is already the next
        // day, so a date not taken from local time would show.
        CEasyReport::setClock([=] { return *gui::fromLocalCalendar(year, month, day, 23, 59, 0); });
        Device device;
        CEasyReport report;
        report.startReport(device);
        return report.getDateText();
    }
};

TEST_F(ReportDate, WrittenInEnglishFromTheClock)
{
    EXPECT_EQ(dateOf(2026, 12, 17), "Thursday, December 17, 2026");
    // The day has two digits, so the first of the month is "01".
    EXPECT_EQ(dateOf(2027, 1, 1), "Friday, January 01, 2027");
    EXPECT_EQ(dateOf(2024, 2, 29), "Thursday, February 29, 2024");
}

TEST_F(ReportDate, TakesTheRightQuarterOfTheHeaderOrWhatItNeeds)
{
    // startReport already places the date, so no content is needed. The box is found by its text;
    // an empty rectangle comes back when there is none and matches neither expectation.
    const auto dateBox = [](int year, int month, int day) {
        CEasyReport::setClock([=] { return *gui::fromLocalCalendar(year, month, day, 12, 0, 0); });
        Device device;
        CEasyReport report;
        report.startReport(device);
        for (const auto& element : report.getElements()) {
            const auto* box = dynamic_cast<const gui::CTextBox*>(element.get());
            if (box != nullptr && box->getText() == report.getDateText())
                return box->getRect();
        }
        return ReportRect{};
    };
    // "Friday, May 01, 2026": 20 characters, 400 wide.
    EXPECT_EQ(dateBox(2026, 5, 1), (ReportRect{1550, 250, 2050, 300}));
    // "Wednesday, September 30, 2026": 29 characters, 580 wide.
    EXPECT_EQ(dateBox(2026, 9, 30), (ReportRect{1470, 250, 2050, 300}));
}

TEST_F(ReportDate, StaysEnglishUnderAnotherProcessLocale)
{
    // A German locale built for this test alone; glibc finds it through LOCPATH.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("calvora-locale-" + std::to_string(::getpid()));
    // The process ID in the name keeps test runs going on at the same time out of each other's
    // directory.
    std::filesystem::create_directories(dir);
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' 2>/dev/null";
    // localedef or the sources it needs may be absent on the machine. The test is then skipped,
    // after removing the directory it has just made.
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "localedef cannot build de_DE here";
    }
    // glibc reads this variable when a locale is loaded, so it has to be set before setlocale.
    setenv("LOCPATH", dir.c_str(), 1);
    // Only the time category: glibc keeps (and leak checkers report) a name
    // it builds when the categories of LC_ALL differ.
    ASSERT_NE(std::setlocale(LC_TIME, "de_DE.UTF-8"), nullptr);
    char german[64] = {};
    std::tm thursday{};
    // Weekdays count from Sunday as 0, so 4 is Thursday; %A needs no other field.
    thursday.tm_wday = 4;
    // The control for this test: it must give a German name, or the English date below would prove
    // nothing because the locale never took effect.
    std::strftime(german, sizeof german, "%A", &thursday);

    // The date is made while the German locale is active but compared after the cleanup, so the
    // locale, the variable and the directory are restored before the results are judged.
    const std::string date = dateOf(2026, 12, 17);

    // "C" is the locale a program starts in, so later tests find the state they expect.
    std::setlocale(LC_TIME, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    EXPECT_STREQ(german, "Donnerstag");
    EXPECT_EQ(date, "Thursday, December 17, 2026");
}

} // namespace
