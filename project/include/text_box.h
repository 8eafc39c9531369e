#pragma once

#include <string>

#include "element.h"

namespace gui {

/// A text in one of the report's fonts, drawn into its rectangle.
class CTextBox : public CElement {
public:
    /// `font` is a report font index, or -1 for the device's default font.
    CTextBox(const ReportRect& rect, int font, std::string text, ReportAlignment alignment);

    void draw(IReportDevice& device) const override;

    /// The text the box draws.
    virtual std::string getText() const { return text_; }

private:
    int font_;
    std::string text_;
    ReportAlignment alignment_;
};

} // namespace gui
