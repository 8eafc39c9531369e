#pragma once

#include <string>

#include "report_device.h"

namespace gui {

/// One column of a report table.
struct ReportColumn {
    /// The heading; a "\n" starts a new heading line.
    std::string caption;
    /// Share of the printable width, 0 to 1.
    float width = 0.0f;
    ReportAlignment alignment = ReportAlignment::Left;
};

} // namespace gui
