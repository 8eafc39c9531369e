/*
 * Answers a report's measuring questions from a fixed table of font numbers and records what is
 * drawn instead of painting it. Texts and lines are stored with the count of pages started so far,
 * 1 on the first page, and textsOnPage selects by that number. A document must be open before
 * startPage or endDocument succeeds, and ending or aborting closes it again.
 */
#include "fixed_metrics_report_device.h"

#include <algorithm>

namespace gui {

CFixedMetricsReportDevice::CFixedMetricsReportDevice()
    : CFixedMetricsReportDevice(ReportPageGeometry{2050, 2700, 100, 100}, defaultFonts())
{
}

CFixedMetricsReportDevice::CFixedMetricsReportDevice(const ReportPageGeometry& geometry,
                                                     const std::array<ReportFontMetrics, kReportFontCount>& fonts)
    : geometry_(geometry), fonts_(fonts)
{
}

std::array<ReportFontMetrics, kReportFontCount> CFixedMetricsReportDevice::defaultFonts()
{
    return {{
        {40, 80, 20, 0, ' '},
        {20, 40, 10, 5, ' '},
        {20, 40, 10, 0, ' '},
        {20, 30, 10, 0, ' '},
    }};
}

ReportFontMetrics CFixedMetricsReportDevice::fontMetrics(int font) const
{
    // An unknown font number is measured as the paragraph font, so the array is never indexed out
    // of range.
    if (font < 0 || font >= kReportFontCount)
        return fonts_[kParagraphFont];
    return fonts_[static_cast<std::size_t>(font)];
}

std::size_t CFixedMetricsReportDevice::charactersThatFit(int font, std::string_view text, int width) const
{
    // Counted before the width checks, so a query with no room counts too; an unknown font is
    // measured but counted nowhere.
    if (font >= 0 && font < kReportFontCount)
        ++fitQueries_[static_cast<std::size_t>(font)];
    const int charWidth = fontMetrics(font).averageCharWidth;
    if (width <= 0)
        return 0;
    if (charWidth <= 0)
        return text.size();
    // The division drops a partial character: width 105 at 20 per character fits 5, or fewer if
    // the text is shorter.
    return std::min(text.size(), static_cast<std::size_t>(width / charWidth));
}

void CFixedMetricsReportDevice::drawText(int font, const ReportRect& rect, std::string_view text,
                                         ReportAlignment alignment)
{
    texts_.push_back({pagesStarted_, font, rect, std::string(text), alignment});
}

void CFixedMetricsReportDevice::drawLine(int x1, int y1, int x2, int y2, int penWidth)
{
    lines_.push_back({pagesStarted_, x1, y1, x2, y2, penWidth});
}

bool CFixedMetricsReportDevice::startDocument(const std::string& name)
{
    if (failStartDocument_)
        return false;
    documentName_ = name;
    documentOpen_ = true;
    return true;
}

bool CFixedMetricsReportDevice::startPage()
{
    if (!documentOpen_)
        return false;
    // Tests the number of the page about to start: with 3, pages 1 and 2 start and page 3 is
    // refused; 0 turns the failure off.
    if (failStartPageFrom_ > 0 && pagesStarted_ + 1 >= failStartPageFrom_)
        return false;
    ++pagesStarted_;
    return true;
}

bool CFixedMetricsReportDevice::endDocument()
{
    if (!documentOpen_)
        return false;
    documentOpen_ = false;
    documentEnded_ = true;
    return true;
}

void CFixedMetricsReportDevice::abortDocument()
{
    documentOpen_ = false;
    documentAborted_ = true;
}

int CFixedMetricsReportDevice::fitQueries(int font) const
{
    return font >= 0 && font < kReportFontCount ? fitQueries_[static_cast<std::size_t>(font)] : 0;
}

std::vector<CFixedMetricsReportDevice::DrawnText> CFixedMetricsReportDevice::textsOnPage(int page) const
{
    std::vector<DrawnText> result;
    for (const DrawnText& text : texts_)
        if (text.page == page)
            result.push_back(text);
    return result;
}

} // namespace gui
