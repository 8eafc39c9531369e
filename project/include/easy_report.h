#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "element.h"
#include "report_column.h"
#include "report_device.h"
#include "time_stamp.h"

namespace gui {

/// A printed report laid out in 0.1 mm: a report header on the first page, a
/// page header and a page footer with "Page: n of m" on every page, and
/// between them paragraphs and tables whose rows move to a new page when they
/// no longer fit. The whole report is laid out first (startReport, the
/// folders' printReport, endReport), so the page count is known; then each
/// page is drawn with setCurrentPage and printPage.
class CEasyReport {
public:
    /// Where the date in the page header comes from; tests set their own.
    using Clock = std::function<CTime()>;

    CEasyReport();
    virtual ~CEasyReport();
    CEasyReport(const CEasyReport&) = delete;
    CEasyReport& operator=(const CEasyReport&) = delete;

    /// Print only parameters whose "Setup 1" differs from its default.
    bool isChangedOnly() const { return changedOnly_; }
    void setChangedOnly(bool changedOnly) { changedOnly_ = changedOnly; }
    /// Print the folders below the printed folder too.
    bool isAllSubfolders() const { return allSubfolders_; }
    void setAllSubfolders(bool allSubfolders) { allSubfolders_ = allSubfolders; }
    /// Write the column headings again at the top of every page of a table.
    void setRepeatHeadings(bool repeat) { repeatHeadings_ = repeat; }
    /// Write the headings with the table's first cell rather than at setColumns.
    void setDeferHeadings(bool defer) { deferHeadings_ = defer; }

    const std::string& getTitle() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& getPageHeaderText() const { return pageHeaderText_; }
    void setPageHeaderText(std::string text) { pageHeaderText_ = std::move(text); }
    /// The date of the page header, set by startReport.
    const std::string& getDateText() const { return dateText_; }

    /// Heights of the header and footer bands, in 0.1 mm.
    int getReportHeaderHeight() const { return reportHeaderHeight_; }
    int getReportFooterHeight() const { return reportFooterHeight_; }
    void setReportFooterHeight(int height) { reportFooterHeight_ = height; }
    int getPageHeaderHeight() const { return pageHeaderHeight_; }
    int getPageFooterHeight() const { return pageFooterHeight_; }

    /// The clock every report reads its date from; an empty function puts
    /// back the system clock.
    static void setClock(Clock clock);

    /// Starts laying out a new report for `device`, which must outlive the
    /// layout (until endReport): takes the page and font metrics, writes the
    /// report header and the first page header.
    void startReport(IReportDevice& device);
    /// Begins a table with these columns; none returns to paragraph mode.
    void setColumns(std::span<const ReportColumn> columns);
    /// One cell of the current row; in paragraph mode a paragraph.
    void writeColumn(int column, std::string_view text);
    /// Text wrapped over the printable width, in the paragraph font.
    void writeParagraph(std::string_view text);
    /// Ends the current row; starts a new page when the next would not fit.
    void atNewRow();
    /// Ends the page: its footer, then (unless it is the last) the next
    /// page's header.
    void ejectPage(bool lastPage);
    /// Ends the last page.
    void endReport();

    int getPageCount() const { return pageCount_; }
    int getCurrentPage() const { return currentPage_; }
    /// The page printPage draws next, from 0.
    void setCurrentPage(int page) { currentPage_ = page; }
    /// Draws the elements of the current page; std::out_of_range for a page
    /// the layout did not make.
    void printPage(IReportDevice& device) const;

    /// Deletes every element and page break.
    virtual void clear();

    /// The laid-out report: every element in layout order, and for each
    /// page the index of the first element of the page after it.
    const std::vector<std::unique_ptr<CElement>>& getElements() const { return elements_; }
    const std::vector<int>& getPageStarts() const { return pageStarts_; }

    /// Layout state, in 0.1 mm.
    int getPosition() const { return position_; }
    int getPageWidth() const { return pageWidth_; }
    int getPageHeight() const { return pageHeight_; }
    int getTopMargin() const { return topMargin_; }
    int getBottomMargin() const { return bottomMargin_; }
    int getLeftMargin() const { return leftMargin_; }
    int getRightMargin() const { return rightMargin_; }
    int getAverageCharWidth(int font) const;
    int getLineHeight(int font) const;
    int getHeadingHeight() const { return headingHeight_; }
    int getColumnCount() const { return static_cast<int>(columns_.size()); }
    /// Left edges of the table's columns and the right edge of the last; in
    /// paragraph mode the tab stops.
    const std::vector<int>& getColumnX() const { return columnX_; }
    int getPenWidth() const { return kPenWidth; }

protected:
    virtual void writeReportHeader(const ReportRect& band);
    virtual void writeReportFooter(const ReportRect& band);
    virtual void writePageHeader(const ReportRect& band);
    virtual void writePageFooter(const ReportRect& band);
    virtual void setupFonts(IReportDevice& device);

    /// The rectangle of a cell of the current row.
    ReportRect getCellRect(int column) const;
    void writeColumnHeadings();
    void addElement(std::unique_ptr<CElement> element);
    void addTextBox(const ReportRect& rect, int font, std::string text, ReportAlignment alignment);
    void addLine(int left, int right, int y);

private:
    static constexpr int kPenWidth = 2;

    /// The lowest y a table heading, row or paragraph line may reach.
    int contentBottom() const;
    int dateLeft(const ReportRect& band) const;
    int columnWidth(float share) const;
    void setTabStops();
    std::size_t lineLength(std::string_view text, int width) const;

    bool changedOnly_ = false;
    bool allSubfolders_ = false;
    int pageHeight_ = 2794;
    int pageWidth_ = 2159;
    int topMargin_ = 127;
    int bottomMargin_ = 127;
    int leftMargin_ = 127;
    int rightMargin_ = 127;
    std::array<int, kReportFontCount> averageCharWidth_{};
    std::array<int, kReportFontCount> lineHeight_{};
    IReportDevice* device_ = nullptr;
    int pageCount_ = 0;
    int currentPage_ = 0;
    int position_ = 0;
    std::vector<std::unique_ptr<CElement>> elements_;
    std::vector<int> pageStarts_;
    std::vector<int> columnX_;
    std::vector<ReportColumn> columns_;
    bool repeatHeadings_ = false;
    bool headingsPending_ = false;
    bool deferHeadings_ = true;
    int headingHeight_ = 0;
    char breakCharacter_ = ' ';
    int reportHeaderHeight_ = 200;
    int reportFooterHeight_ = 0;
    int pageHeaderHeight_ = 100;
    int pageFooterHeight_ = 100;
    std::string title_;
    std::string pageHeaderText_;
    std::string dateText_;
};

} // namespace gui
