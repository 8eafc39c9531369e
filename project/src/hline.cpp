/*
 * Draws a horizontal line along the top edge of its rectangle, one unit wide when no report is
 * attached.
 */
#include "hline.h"

#include "easy_report.h"

namespace gui {

void CHline::draw(IReportDevice& device) const
{
    const CEasyReport* report = getReport();
    const int penWidth = report != nullptr ? report->getPenWidth() : 1;
    const ReportRect& rect = getRect();
    device.drawLine(rect.left, rect.top, rect.right, rect.top, penWidth);
}

} // namespace gui
