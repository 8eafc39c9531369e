/*
 * Lays a report out as a list of positioned elements, then draws it page by page. startReport
 * measures the device, sets margins and font sizes and writes the first headers; after it
 * setColumns, writeColumn, atNewRow and writeParagraph fill the pages from position_ downwards,
 * and endReport closes the last page. ejectPage notes in pageStarts_ where a page's elements end,
 * and printPage draws the slice that belongs to currentPage_. The layout device is held only
 * between startReport and endReport, while the elements stay until clear.
 */
#include "easy_report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "hline.h"
#include "local_calendar.h"
#include "page_num.h"
#include "string_ids.h"
#include "string_table.h"
#include "text_box.h"

namespace gui {

namespace {

// One clock serves all reports; the mutex guards both its replacement and its use.
struct ClockHolder {
    std::mutex mutex;
    CEasyReport::Clock clock;
};

ClockHolder& clockHolder()
{
    static ClockHolder holder;
    return holder;
}

CTime now()
{
    // The lock is held while the clock runs, so a clock must not call setClock: the mutex is not
    // recursive. An empty clock means currentTime().
    ClockHolder& holder = clockHolder();
    std::lock_guard lock(holder.mutex);
    return holder.clock ? holder.clock() : currentTime();
}

/// "%A, %B %d, %Y" in English whatever the process locale.
std::string englishDate(CTime time)
{
    static constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    static constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};
    const std::optional<std::tm> fields = toLocalCalendar(time);
    // The names are looked up by index, so a weekday or month outside the tables gives an empty
    // date instead of a read past their end.
    if (!fields || fields->tm_wday < 0 || fields->tm_wday > 6 || fields->tm_mon < 0 || fields->tm_mon > 11)
        return {};
    // A day below 10 gets a leading zero, as in "March 05, 2024". tm_year counts from 1900.
    const int day = fields->tm_mday;
    return std::string(kDays[fields->tm_wday]) + ", " + kMonths[fields->tm_mon] + " " + (day < 10 ? "0" : "") +
           std::to_string(day) + ", " + std::to_string(static_cast<long long>(fields->tm_year) + 1900);
}

/// Truncates toward zero like a C cast, but stays inside int's range.
int truncateToInt(double value)
{
    // clamp would let a NaN through, and converting one to int is undefined.
    if (std::isnan(value))
        return 0;
    value = std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                       static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(value);
}

int lineCount(const std::string& caption)
{
    // "Flow\nRate" counts as 2 lines, and an empty caption still as 1.
    return 1 + static_cast<int>(std::count(caption.begin(), caption.end(), '\n'));
}

bool isContinuationByte(char c)
{
    // In UTF-8 the bytes after a character's first have 10 as their top bits: 0xC3 starts a
    // character, 0xA9 continues one.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

/// The start of the character that ends before `at`.
std::size_t previousCharacter(std::string_view text, std::size_t at)
{
    // Steps back one byte at least, then on over continuation bytes. For "a" followed by a
    // two-byte character and `at` 3, byte 2 is a continuation and byte 1 is not, so the result is
    // 1.
    while (at > 0 && isContinuationByte(text[--at])) {
    }
    return at;
}

/// The end of the character that starts at `at`.
std::size_t nextCharacter(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    while (at < text.size() && isContinuationByte(text[at]))
        ++at;
    return at;
}

} // namespace

CEasyReport::CEasyReport() : title_(loadResourceString(str::kProgramTitle)) {}

CEasyReport::~CEasyReport()
{
    CEasyReport::clear();
}

void CEasyReport::setClock(Clock clock)
{
    ClockHolder& holder = clockHolder();
    std::lock_guard lock(holder.mutex);
    holder.clock = std::move(clock);
}

void CEasyReport::clear()
{
    // The page starts are indexes into elements_, so the two lists must be emptied together.
    elements_.clear();
    pageStarts_.clear();
}

int CEasyReport::getAverageCharWidth(int font) const
{
    // An unknown font measures 0, which columnWidth and setTabStops test for before they divide or
    // step by it.
    return font >= 0 && font < kReportFontCount ? averageCharWidth_[static_cast<std::size_t>(font)] : 0;
}

int CEasyReport::getLineHeight(int font) const
{
    return font >= 0 && font < kReportFontCount ? lineHeight_[static_cast<std::size_t>(font)] : 0;
}

void CEasyReport::startReport(IReportDevice& device)
{
    clear();
    // Made once for the whole report, so the page headers agree even when the layout runs past
    // midnight.
    dateText_ = englishDate(now());
    device_ = &device;

    // The printable area's offsets on the sheet give the margins: half of
    // each offset on both sides.
    const ReportPageGeometry geometry = device.pageGeometry();
    topMargin_ = geometry.physicalOffsetY / 2;
    bottomMargin_ = topMargin_;
    leftMargin_ = geometry.physicalOffsetX / 2;
    rightMargin_ = leftMargin_;
    // With offsets of 100 across and 80 down and a printable area of 2000 by 3000, the margins are
    // 50 and 40, pageWidth_ is 2050 and pageHeight_ is 2960. Text then ends at 2000 across and,
    // before any footer is taken off, at 2920 down.
    pageHeight_ = geometry.printableHeight - topMargin_;
    pageWidth_ = geometry.printableWidth + rightMargin_;
    setupFonts(device);

    // A report starts without a table: until setColumns is given columns, writeColumn writes
    // paragraphs.
    columns_.clear();
    columnX_.clear();
    headingHeight_ = 0;
    headingsPending_ = false;
    position_ = topMargin_;
    pageCount_ = 0;
    currentPage_ = 0;

    const int right = pageWidth_ - rightMargin_;
    // The report header appears on the first page only; ejectPage repeats just the page header.
    if (reportHeaderHeight_ > 0) {
        writeReportHeader({leftMargin_, position_, right, position_ + reportHeaderHeight_});
        position_ += reportHeaderHeight_;
    }
    if (pageHeaderHeight_ >= 1) {
        writePageHeader({leftMargin_, position_, right, position_ + pageHeaderHeight_});
        position_ += pageHeaderHeight_;
    }
}

void CEasyReport::setupFonts(IReportDevice& device)
{
    for (int font = 0; font < kReportFontCount; ++font) {
        const ReportFontMetrics metrics = device.fontMetrics(font);
        const auto index = static_cast<std::size_t>(font);
        averageCharWidth_[index] = metrics.averageCharWidth + (font == kHeadingFont ? metrics.externalLeading : 0);
        lineHeight_[index] = metrics.height + metrics.descent;
        // lineLength breaks text in the paragraph font alone, so only that font's break character
        // is kept.
        if (font == kParagraphFont)
            breakCharacter_ = metrics.breakCharacter;
    }
}

void CEasyReport::writeReportHeader(const ReportRect& band)
{
    addTextBox(band, kTitleFont, title_, ReportAlignment::Centre);
}

// Draws nothing, though ejectPage still sets reportFooterHeight_ aside for it on the last page
// when there is room.
void CEasyReport::writeReportFooter(const ReportRect&) {}

void CEasyReport::writePageHeader(const ReportRect& band)
{
    const int lineBottom = band.top + getLineHeight(kHeadingFont);
    addTextBox({band.left, band.top, band.right, lineBottom}, kHeadingFont, pageHeaderText_, ReportAlignment::Left);
    addTextBox({dateLeft(band), band.top, band.right, lineBottom}, kHeadingFont, dateText_, ReportAlignment::Left);
    addLine(band.left, band.right, band.bottom - 10);
}

void CEasyReport::writePageFooter(const ReportRect& band)
{
    addLine(band.left, band.right, band.top + 10);
    const int top = band.top + 20;
    auto pageNumber =
        std::make_unique<CPageNum>(ReportRect{band.left, top, band.right, top + getLineHeight(kHeadingFont)},
                                   kHeadingFont, ReportAlignment::Centre);
    addElement(std::move(pageNumber));
}

// The date takes the right quarter of the header, or more when it needs more,
// so that it is never cut short.
int CEasyReport::dateLeft(const ReportRect& band) const
{
    const int quarterLeft = band.right - (band.right - band.left) / 4;
    const auto fits = [this](int width) {
        return device_->charactersThatFit(kHeadingFont, dateText_, width) >= dateText_.size();
    };
    int tooNarrow = band.right - quarterLeft;
    int wideEnough = band.right - band.left;
    // The null test has to come first, because fits calls through device_.
    if (device_ == nullptr || dateText_.empty() || fits(tooNarrow))
        return quarterLeft;
    if (!fits(wideEnough))
        return band.left;
    // Binary search in which tooNarrow never fits and wideEnough always does, so it ends on the
    // smallest width that fits. In a band from 0 to 1000 with a date 300 wide, the quarter of 250
    // fails, the search closes on 299 and 300, and the date starts at 700.
    while (wideEnough - tooNarrow > 1) {
        const int middle = tooNarrow + (wideEnough - tooNarrow) / 2;
        (fits(middle) ? wideEnough : tooNarrow) = middle;
    }
    return band.right - wideEnough;
}

int CEasyReport::contentBottom() const
{
    // Page content must end at or above this line; the page footer lies between it and the bottom
    // margin.
    return pageHeight_ - pageFooterHeight_ - bottomMargin_;
}

// A column is a whole number of cell-font characters wide: its share of the
// characters that fit across the printable width. Counting them in the
// report's own units keeps the table inside the margins at any resolution.
int CEasyReport::columnWidth(float share) const
{
    const int charWidth = getAverageCharWidth(kCellFont);
    if (charWidth <= 0)
        return 0;
    // With pageWidth_ 2050, margins of 50 and characters 20 wide, 1950 / 20 gives 97 characters; a
    // share of 0.25 takes 24 of them, so the column is 480 wide.
    const int characters = std::max(0, pageWidth_ - leftMargin_ - rightMargin_) / charWidth;
    return charWidth * truncateToInt(characters * static_cast<double>(share));
}

void CEasyReport::setTabStops()
{
    const int step = 8 * getAverageCharWidth(kParagraphFont);
    const int right = pageWidth_ - rightMargin_;
    columnX_.push_back(leftMargin_);
    // Without a positive step the loop below would not end.
    if (step <= 0)
        return;
    // Counted in long long so that the last addition cannot overflow int near its upper limit.
    for (long long x = static_cast<long long>(leftMargin_) + step; x <= right; x += step)
        columnX_.push_back(static_cast<int>(x));
}

void CEasyReport::setColumns(std::span<const ReportColumn> columns)
{
    columnX_.clear();
    columns_.assign(columns.begin(), columns.end());
    // An empty list ends the table and returns to paragraphs, with tab stops every eight
    // characters in place of column edges.
    if (columns_.empty()) {
        headingHeight_ = 0;
        headingsPending_ = false;
        setTabStops();
        return;
    }

    // columnX_ gets one entry more than there are columns: column i runs from entry i to entry i +
    // 1, which getCellRect relies on.
    int x = leftMargin_;
    columnX_.push_back(x);
    int mostLines = 0;
    for (const ReportColumn& column : columns_) {
        x += columnWidth(column.width);
        columnX_.push_back(x);
        mostLines = std::max(mostLines, lineCount(column.caption));
    }
    // All headings share the height of the caption with the most lines.
    headingHeight_ = mostLines * getLineHeight(kHeadingFont);

    headingsPending_ = true;
    // Deferred headings wait for the first writeColumn, so a table without rows shows none.
    if (deferHeadings_)
        return;
    // Asks for room for the headings and one row, so that headings do not stand alone at the foot
    // of a page.
    if (contentBottom() < position_ + headingHeight_ + getLineHeight(kCellFont))
        ejectPage(false);
    // A page break that repeats the headings has written them already.
    if (headingsPending_)
        writeColumnHeadings();
}

ReportRect CEasyReport::getCellRect(int column) const
{
    if (column < 0 || column >= getColumnCount())
        throw std::out_of_range("CEasyReport::getCellRect -- the table has no column " + std::to_string(column));
    const auto index = static_cast<std::size_t>(column);
    return {columnX_[index], position_, columnX_[index + 1], position_ + getLineHeight(kCellFont)};
}

void CEasyReport::writeColumn(int column, std::string_view text)
{
    if (columns_.empty()) {
        writeParagraph(text);
        return;
    }
    // Fetched first so that a bad column number throws before anything is written. Only its left
    // and right edges are used below: a page break or the headings may move position_, so the top
    // and bottom are worked out again.
    const ReportRect cell = getCellRect(column);
    if (headingsPending_) {
        if (contentBottom() < position_ + headingHeight_ + getLineHeight(kCellFont))
            ejectPage(false);
        if (headingsPending_)
            writeColumnHeadings();
    }
    const ReportRect rect{cell.left, position_, cell.right, position_ + getLineHeight(kCellFont)};
    addTextBox(rect, kCellFont, std::string(text), columns_[static_cast<std::size_t>(column)].alignment);
}

void CEasyReport::writeColumnHeadings()
{
    int x = leftMargin_;
    for (const ReportColumn& column : columns_) {
        const int width = columnWidth(column.width);
        addTextBox({x, position_, x + width, position_ + headingHeight_}, kHeadingFont, column.caption,
                   column.alignment);
        x += width;
    }
    position_ += headingHeight_;
    headingsPending_ = false;
}

// How many bytes of `text` the next paragraph line takes: what fits, cut back
// to the last break character when a word would be split; never less than
// one character, so every line makes progress however narrow the page.
std::size_t CEasyReport::lineLength(std::string_view text, int width) const
{
    std::size_t length = std::min(device_->charactersThatFit(kParagraphFont, text, width), text.size());
    // When 7 bytes of "flow rate" fit, byte 7 is the "t" inside a word, so the line is cut back to
    // the space at 4 and takes "flow". A break at offset 0 does not count, since it would give an
    // empty line. With no usable break the cut moves back to the start of the previous character,
    // which keeps it from splitting a UTF-8 sequence.
    if (length < text.size() && text[length] != breakCharacter_) {
        // At length 0, length - 1 would wrap round and search the whole text.
        const std::size_t lastBreak = length == 0 ? std::string_view::npos : text.rfind(breakCharacter_, length - 1);
        if (lastBreak != std::string_view::npos && lastBreak > 0)
            length = lastBreak;
        else
            length = previousCharacter(text, length);
    }
    if (length == 0)
        length = nextCharacter(text, 0);
    return length;
}

void CEasyReport::writeParagraph(std::string_view text)
{
    // lineLength calls through device_, which is set only between startReport and endReport.
    if (device_ == nullptr)
        throw std::logic_error("CEasyReport::writeParagraph -- the report has not been started");
    const int left = leftMargin_;
    const int right = pageWidth_ - rightMargin_;
    const int width = std::max(0, right - left);
    const int lineHeight = getLineHeight(kParagraphFont);

    std::size_t start = 0;
    while (start < text.size()) {
        const std::string_view rest = text.substr(start);
        const std::size_t length = lineLength(rest, width);
        if (position_ + lineHeight > contentBottom())
            ejectPage(false);
        addTextBox({left, position_, right, position_ + lineHeight}, kParagraphFont,
                   std::string(rest.substr(0, length)), ReportAlignment::Left);
        position_ += lineHeight;
        start += length;
        // Drops the one break character at which the line ended, so the next line does not begin
        // with it; further ones in a row are kept. lineLength takes at least one character, so the
        // loop ends.
        if (start < text.size() && text[start] == breakCharacter_)
            ++start;
    }
}

void CEasyReport::atNewRow()
{
    const int cellLine = getLineHeight(kCellFont);
    position_ += cellLine;
    // Breaks the page as soon as one more row would not fit above the footer, so writeColumn can
    // write at position_ without a check of its own once the headings are out.
    if (pageHeight_ - bottomMargin_ < position_ + cellLine + pageFooterHeight_)
        ejectPage(false);
}

void CEasyReport::ejectPage(bool lastPage)
{
    const int right = pageWidth_ - rightMargin_;
    int bottom = pageHeight_ - bottomMargin_;
    if (lastPage) {
        // The report footer goes at the very bottom with the page footer above it, if both fit
        // below position_; otherwise only the page footer is written. With bottom at 2920 and
        // footers of 200 and 100, the page footer takes 2620 to 2720, so the content must end by
        // 2620.
        if (bottom < reportFooterHeight_ + position_ + pageFooterHeight_) {
            writePageFooter({leftMargin_, bottom - pageFooterHeight_, right, bottom});
        } else {
            bottom -= reportFooterHeight_;
            writePageFooter({leftMargin_, bottom - pageFooterHeight_, right, bottom});
            if (reportFooterHeight_ > 0)
                writeReportFooter({leftMargin_, bottom, right, bottom + reportFooterHeight_});
        }
    } else if (pageFooterHeight_ >= 1) {
        writePageFooter({leftMargin_, bottom - pageFooterHeight_, right, bottom});
    }

    // Has to come after this page's footer and before the next page's header, because the count
    // marks the end of one page and the start of the next.
    pageStarts_.push_back(static_cast<int>(elements_.size()));
    position_ = topMargin_;
    ++pageCount_;
    if (lastPage)
        return;

    if (pageHeaderHeight_ > 0) {
        writePageHeader({leftMargin_, position_, right, position_ + pageHeaderHeight_});
        position_ += pageHeaderHeight_;
    }
    if (repeatHeadings_ && !columns_.empty()) {
        // Marked as pending first, so that with deferred headings the next writeColumn writes them
        // on the new page.
        headingsPending_ = true;
        if (!deferHeadings_)
            writeColumnHeadings();
    }
}

void CEasyReport::endReport()
{
    // Runs even when nothing was written, so a finished report has at least one page.
    ejectPage(true);
    currentPage_ = 0;
    device_ = nullptr;
}

void CEasyReport::printPage(IReportDevice& device) const
{
    if (currentPage_ < 0 || static_cast<std::size_t>(currentPage_) >= pageStarts_.size())
        throw std::out_of_range("CEasyReport::printPage -- the report has no page " + std::to_string(currentPage_ + 1));
    const auto page = static_cast<std::size_t>(currentPage_);
    // With pageStarts_ of 12 and 30, page 0 draws elements 0 to 11 and page 1 draws 12 to 29.
    const auto first = static_cast<std::size_t>(page == 0 ? 0 : pageStarts_[page - 1]);
    const auto end = static_cast<std::size_t>(pageStarts_[page]);
    for (std::size_t i = first; i < end && i < elements_.size(); ++i)
        elements_[i]->draw(device);
}

void CEasyReport::addElement(std::unique_ptr<CElement> element)
{
    // Elements are only ever appended, as pageStarts_ needs; their order is also the drawing order
    // within a page.
    element->setReport(this);
    elements_.push_back(std::move(element));
}

void CEasyReport::addTextBox(const ReportRect& rect, int font, std::string text, ReportAlignment alignment)
{
    addElement(std::make_unique<CTextBox>(rect, font, std::move(text), alignment));
}

void CEasyReport::addLine(int left, int right, int y)
{
    addElement(std::make_unique<CHline>(ReportRect{left, y, right, y}));
}

} // namespace gui
