#pragma once

#include "element.h"

namespace gui {

/// A horizontal line along the top edge of its rectangle, drawn with the
/// report's pen.
class CHline : public CElement {
public:
    explicit CHline(const ReportRect& rect) : CElement(rect) {}

    void draw(IReportDevice& device) const override;
};

} // namespace gui
