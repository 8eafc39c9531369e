// Layouts a careless engine never finishes or pages wrongly: more elements
// than a 16-bit index holds, a long text with no place to break it, and
// pages too small for a single character or row. Each must end well within
// its time limit (generous: the runs take a few seconds at most, under the
// sanitizers too) and lose nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <string>
#include <vector>

#include "easy_report.h"
#include "fixed_metrics_report_device.h"

namespace {

using gui::CEasyReport;
using gui::ReportAlignment;
using gui::ReportColumn;
using Device = gui::CFixedMetricsReportDevice;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::seconds(30);

/// Ends the test program with a message when a layout runs past the limit,
/// so a layout that never ends fails soon instead of hanging (and growing).
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([what](std::stop_token stop) {
              std::mutex mutex;
              std::condition_variable_any wake;
              std::unique_lock lock(mutex);
              if (!wake.wait_for(lock, stop, kTimeLimit, [] { return false; }) && !stop.stop_requested()) {
                  std::fprintf(stderr, "%s did not end within %lld s\n", what,
                               static_cast<long long>(kTimeLimit.count()));
                  std::_Exit(1);
              }
          })
    {
    }

private:
    std::jthread thread_;
};

void printAll(CEasyReport& report, Device& device)
{
    ASSERT_TRUE(device.startDocument("Calvora"));
    for (int page = 0; page < report.getPageCount(); ++page) {
        ASSERT_TRUE(device.startPage());
        report.setCurrentPage(page);
        report.printPage(device);
    }
    ASSERT_TRUE(device.endDocument());
}

/// The paragraph-font lines drawn, page by page, in order.
std::vector<std::string> paragraphLines(const Device& device)
{
    std::vector<std::string> lines;
    for (const auto& text : device.texts())
        if (text.font == gui::kParagraphFont)
            lines.push_back(text.text);
    return lines;
}

TEST(ReportLimits, MoreThan65535ElementsPageCorrectly)
{
    constexpr int kRows = 70000;
    const std::vector<ReportColumn> column = {{"ID", 1.0f, ReportAlignment::Left}};
    const Watchdog watchdog("MoreThan65535ElementsPageCorrectly");
    const auto start = Clock::now();
    Device device;
    CEasyReport report;
    report.startReport(device);
    report.setColumns(column);
    for (int row = 0; row < kRows; ++row) {
        report.writeColumn(0, std::to_string(row));
        report.atNewRow();
    }
    report.endReport();
    printAll(report, device);
    EXPECT_LT(Clock::now() - start, kTimeLimit);

    // 42 rows under the report header, 47 on every later page.
    const int expectedPages = 1 + (kRows - 42 + 46) / 47;
    ASSERT_EQ(report.getPageCount(), expectedPages);
    ASSERT_GT(report.getElements().size(), 65535u);
    EXPECT_GT(report.getPageStarts()[static_cast<std::size_t>(expectedPages) - 2], 65535);
    EXPECT_EQ(device.texts().size() + device.lines().size(), report.getElements().size());

    std::vector<int> seen(kRows, 0);
    for (const auto& text : device.texts()) {
        if (text.font != gui::kCellFont)
            continue;
        const int row = std::stoi(text.text);
        ++seen[static_cast<std::size_t>(row)];
        const int page = row < 42 ? 1 : 2 + (row - 42) / 47;
        const int top = row < 42 ? 400 + 50 * row : 150 + 50 * ((row - 42) % 47);
        ASSERT_EQ(text.page, page) << "row " << row;
        ASSERT_EQ(text.rect.top, top) << "row " << row;
    }
    for (int row = 0; row < kRows; ++row)
        ASSERT_EQ(seen[static_cast<std::size_t>(row)], 1) << "row " << row;
}

TEST(ReportLimits, MebibyteTextWithoutBreakCharacterEnds)
{
    const std::string text(1 << 20, 'x');
    const Watchdog watchdog("MebibyteTextWithoutBreakCharacterEnds");
    const auto start = Clock::now();
    Device device;
    CEasyReport report;
    report.startReport(device);
    report.writeParagraph(text);
    report.endReport();
    printAll(report, device);
    EXPECT_LT(Clock::now() - start, kTimeLimit);

    // A line holds 100 characters; with no break character it gives up one.
    const std::vector<std::string> lines = paragraphLines(device);
    const std::size_t expectedLines = (text.size() + 98) / 99;
    ASSERT_EQ(lines.size(), expectedLines);
    std::string joined;
    for (const auto& line : lines) {
        ASSERT_LE(line.size(), 99u);
        joined += line;
    }
    EXPECT_EQ(joined, text);
    // One question to the device per line: the layout never rescans the text.
    EXPECT_EQ(device.fitQueries(gui::kParagraphFont), static_cast<int>(expectedLines));
    // 53 lines under the report header, 58 on every later page.
    EXPECT_EQ(report.getPageCount(), 1 + static_cast<int>((expectedLines - 53 + 57) / 58));
}

TEST(ReportLimits, PageNarrowerThanOneCharacterStillEnds)
{
    // 1 mm of printable width between the margins; a character is 2 mm.
    Device device({60, 2700, 100, 100}, Device::defaultFonts());
    const std::string text(1 << 16, 'y');
    const Watchdog watchdog("PageNarrowerThanOneCharacterStillEnds");
    const auto start = Clock::now();
    CEasyReport report;
    report.startReport(device);
    report.writeParagraph("hello world");
    report.writeParagraph(text);
    const std::vector<ReportColumn> columns = {{"ID", 0.5f, ReportAlignment::Left},
                                               {"Name", 0.5f, ReportAlignment::Left}};
    report.setColumns(columns);
    for (int row = 0; row < 100; ++row) {
        report.writeColumn(0, "id" + std::to_string(row));
        report.writeColumn(1, "name" + std::to_string(row));
        report.atNewRow();
    }
    report.endReport();
    printAll(report, device);
    EXPECT_LT(Clock::now() - start, kTimeLimit);

    // Every line takes one character; the blank between the words is the
    // break that is skipped.
    const std::vector<std::string> lines = paragraphLines(device);
    ASSERT_EQ(lines.size(), 10u + text.size());
    EXPECT_EQ(lines[0], "h");
    EXPECT_EQ(lines[4], "o");
    EXPECT_EQ(lines[5], "w");
    EXPECT_EQ(lines[9], "d");
    for (std::size_t i = 10; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], "y");
    std::map<std::string, int> cells;
    for (const auto& drawn : device.texts())
        if (drawn.font == gui::kCellFont)
            ++cells[drawn.text];
    EXPECT_EQ(cells.size(), 200u);
    for (const auto& [cell, count] : cells)
        EXPECT_EQ(count, 1) << cell;
}

TEST(ReportLimits, PageShorterThanOneRowStillEnds)
{
    // The page footer begins above the page header's end: nothing fits.
    Device device({2050, 250, 100, 100}, Device::defaultFonts());
    const std::vector<ReportColumn> column = {{"ID", 1.0f, ReportAlignment::Left}};
    const Watchdog watchdog("PageShorterThanOneRowStillEnds");
    const auto start = Clock::now();
    CEasyReport report;
    report.startReport(device);
    report.writeParagraph("a paragraph on a page too short for it");
    report.setColumns(column);
    for (int row = 0; row < 1000; ++row) {
        report.writeColumn(0, "row" + std::to_string(row));
        report.atNewRow();
    }
    report.endReport();
    printAll(report, device);
    EXPECT_LT(Clock::now() - start, kTimeLimit);

    // Nothing fits below the first page's headers, so the paragraph line
    // starts a page, every row starts one (the first with the headings), and
    // the break after the last row leaves a page with headers alone.
    EXPECT_EQ(report.getPageCount(), 1 + 1 + 1000 + 1);
    std::map<std::string, int> rows;
    for (const auto& drawn : device.texts())
        if (drawn.font == gui::kCellFont)
            ++rows[drawn.text];
    EXPECT_EQ(rows.size(), 1000u);
    for (const auto& [row, count] : rows)
        EXPECT_EQ(count, 1) << row;
}

} // namespace
