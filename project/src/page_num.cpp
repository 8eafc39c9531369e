/*
 * Builds its text from the report's page numbers whenever asked, and stays empty without a report.
 */
#include "page_num.h"

#include "easy_report.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

CPageNum::CPageNum(const ReportRect& rect, int font, ReportAlignment alignment)
    : CTextBox(rect, font, std::string(), alignment)
{
}

std::string CPageNum::getText() const
{
    const CEasyReport* report = getReport();
    if (report == nullptr)
        return {};
    // Pages count from 0 internally: page 0 of 3 ends in "1 of 3".
    return loadResourceString(str::kPageWord) + ": " + std::to_string(report->getCurrentPage() + 1) + " of " +
           std::to_string(report->getPageCount());
}

} // namespace gui
