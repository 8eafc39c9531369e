#pragma once

#include <QFont>
#include <QPainter>

#include <array>
#include <memory>
#include <string>

#include "report_device.h"

class QPrinter;

namespace gui {

/// A report device that prints on a QPrinter: a real printer, or a PDF file
/// when the printer's output file is set. Coordinates are 0.1 mm from the top
/// left corner of the page layout's paint rectangle; the layout's margins are
/// the physical offsets. Metrics are the printer's own, so a report laid out
/// here draws as measured. The printer must outlive the device.
class CPrinterReportDevice : public IReportDevice {
public:
    explicit CPrinterReportDevice(QPrinter& printer);
    ~CPrinterReportDevice() override;
    CPrinterReportDevice(const CPrinterReportDevice&) = delete;
    CPrinterReportDevice& operator=(const CPrinterReportDevice&) = delete;

    /// Why `printer` cannot print, or an empty text when it can. With no
    /// printer installed Qt offers a nameless PDF printer; it can print only
    /// to a file the user chose.
    static std::string unusableReason(const QPrinter& printer);
    /// The device for `printer`; none, after showing string 33138 and the
    /// reason as an error, when the printer cannot print.
    static std::unique_ptr<CPrinterReportDevice> acquire(QPrinter& printer);

    ReportPageGeometry pageGeometry() const override;
    ReportFontMetrics fontMetrics(int font) const override;
    std::size_t charactersThatFit(int font, std::string_view text, int width) const override;
    void drawText(int font, const ReportRect& rect, std::string_view text, ReportAlignment alignment) override;
    void drawLine(int x1, int y1, int x2, int y2, int penWidth) override;
    bool startDocument(const std::string& name) override;
    bool startPage() override;
    bool endDocument() override;
    void abortDocument() override;

    /// True between a successful startDocument and endDocument or abortDocument.
    bool isDocumentOpen() const { return painter_.isActive(); }
    /// The font of a report font index; the default font outside 0 to 3.
    QFont font(int font) const;

private:
    /// Printer dots per 0.1 mm.
    double dotsPerUnit() const;
    int toUnits(double dots) const;

    QPrinter& printer_;
    QPainter painter_;
    std::array<QFont, kReportFontCount> fonts_;
    int pagesStarted_ = 0;
};

} // namespace gui
