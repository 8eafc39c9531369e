#pragma once

#include "text_box.h"

namespace gui {

/// The page number in the page footer: "Page: n of m", filled in when the
/// page is drawn, after the layout has counted every page.
class CPageNum : public CTextBox {
public:
    CPageNum(const ReportRect& rect, int font, ReportAlignment alignment);

    /// The text for the report's current page; empty without a report.
    std::string getText() const override;
};

} // namespace gui
