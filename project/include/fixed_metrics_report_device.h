#pragma once

#include <array>
#include <string>
#include <vector>

#include "report_device.h"

namespace gui {

/// A report device with fixed metrics that records what is drawn, so that
/// tests can work out every line and page break by hand: every character of
/// a font is exactly its average width wide, one byte one character.
class CFixedMetricsReportDevice : public IReportDevice {
public:
    struct DrawnText {
        /// The page it was drawn on: the number of startPage calls before it.
        int page;
        int font;
        ReportRect rect;
        std::string text;
        ReportAlignment alignment;
    };
    struct DrawnLine {
        int page;
        int x1;
        int y1;
        int x2;
        int y2;
        int penWidth;
    };

    /// A printable area of 205 x 270 mm lying 10 mm from the sheet's edges,
    /// and the default fonts below.
    CFixedMetricsReportDevice();
    CFixedMetricsReportDevice(const ReportPageGeometry& geometry,
                              const std::array<ReportFontMetrics, kReportFontCount>& fonts);

    /// The fonts of the default constructor, in 0.1 mm: title 40 wide and
    /// 80 + 20 high, headings 20 (+ 5 leading) and 40 + 10, cells 20 and
    /// 40 + 10, paragraphs 20 and 30 + 10; break character a blank.
    static std::array<ReportFontMetrics, kReportFontCount> defaultFonts();

    ReportPageGeometry pageGeometry() const override { return geometry_; }
    ReportFontMetrics fontMetrics(int font) const override;
    std::size_t charactersThatFit(int font, std::string_view text, int width) const override;
    void drawText(int font, const ReportRect& rect, std::string_view text, ReportAlignment alignment) override;
    void drawLine(int x1, int y1, int x2, int y2, int penWidth) override;
    bool startDocument(const std::string& name) override;
    bool startPage() override;
    bool endDocument() override;
    void abortDocument() override;

    /// Makes startDocument or startPage (from the given page on, counted from
    /// 1) report failure.
    void failStartDocument(bool fail) { failStartDocument_ = fail; }
    void failStartPage(int fromPage) { failStartPageFrom_ = fromPage; }

    const std::vector<DrawnText>& texts() const { return texts_; }
    const std::vector<DrawnLine>& lines() const { return lines_; }
    /// The texts drawn on one page, in order.
    std::vector<DrawnText> textsOnPage(int page) const;
    const std::string& documentName() const { return documentName_; }
    int pagesStarted() const { return pagesStarted_; }
    bool documentEnded() const { return documentEnded_; }
    bool documentAborted() const { return documentAborted_; }
    /// How often the layout asked how many characters of `font` fit.
    int fitQueries(int font) const;

private:
    ReportPageGeometry geometry_;
    std::array<ReportFontMetrics, kReportFontCount> fonts_;
    std::vector<DrawnText> texts_;
    std::vector<DrawnLine> lines_;
    std::string documentName_;
    int pagesStarted_ = 0;
    bool documentOpen_ = false;
    bool documentEnded_ = false;
    bool documentAborted_ = false;
    bool failStartDocument_ = false;
    int failStartPageFrom_ = 0;
    mutable std::array<int, kReportFontCount> fitQueries_{};
};

} // namespace gui
