#pragma once

#include "report_device.h"

namespace gui {

class CEasyReport;

/// One laid-out piece of a report: a rectangle on a page and how to draw it.
/// Elements belong to their report, which they read while drawing.
class CElement {
public:
    explicit CElement(const ReportRect& rect) : rect_(rect) {}
    virtual ~CElement() = default;
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    virtual void setReport(const CEasyReport* report) { report_ = report; }
    virtual void draw(IReportDevice& device) const = 0;

    const ReportRect& getRect() const { return rect_; }
    const CEasyReport* getReport() const { return report_; }

private:
    const CEasyReport* report_ = nullptr;
    ReportRect rect_;
};

} // namespace gui
