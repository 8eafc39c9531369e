/*
 * Draws its text inside the element's rectangle, with the font and alignment given at
 * construction.
 */
#include "text_box.h"

#include <utility>

namespace gui {

CTextBox::CTextBox(const ReportRect& rect, int font, std::string text, ReportAlignment alignment)
    : CElement(rect), font_(font), text_(std::move(text)), alignment_(alignment)
{
}

void CTextBox::draw(IReportDevice& device) const
{
    device.drawText(font_, getRect(), getText(), alignment_);
}

} // namespace gui
