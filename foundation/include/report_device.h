#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gui {

/// A rectangle on a report page in 0.1 mm, y growing downwards from the top
/// of the printable area.
struct ReportRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const ReportRect&, const ReportRect&) = default;
};

/// How a text sits in its rectangle; the values are the ones report elements
/// keep (0 left, 1 centred, 2 right).
enum class ReportAlignment {
    Left = 0,
    Centre = 1,
    Right = 2
};

/// The four fonts of a report, by index.
enum ReportFont : int {
    kTitleFont = 0,
    kHeadingFont = 1,
    kCellFont = 2,
    kParagraphFont = 3,
    kReportFontCount = 4
};

/// Metrics of one report font on a device, in 0.1 mm.
struct ReportFontMetrics {
    int averageCharWidth = 0;
    /// Ascent plus descent.
    int height = 0;
    int descent = 0;
    int externalLeading = 0;
    /// The character at which paragraphs may be broken into lines.
    char breakCharacter = ' ';
};

/// Where a device can print, in 0.1 mm: the size of the printable area and
/// how far it lies from the left and top edges of the sheet.
struct ReportPageGeometry {
    int printableWidth = 0;
    int printableHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
};

/// The surface a report is laid out for and drawn on: a printer in the
/// program, a device with fixed metrics in tests. Coordinates are in 0.1 mm
/// from the top left corner of the printable area. Texts are UTF-8.
class IReportDevice {
public:
    virtual ~IReportDevice() = default;

    virtual ReportPageGeometry pageGeometry() const = 0;
    /// Metrics of report font `font` (0 to 3).
    virtual ReportFontMetrics fontMetrics(int font) const = 0;
    /// How many bytes at the start of `text` fit into `width` in `font`;
    /// the count always ends on a whole character.
    virtual std::size_t charactersThatFit(int font, std::string_view text, int width) const = 0;

    /// Draws `text` into `rect`, top-aligned, clipped to the rectangle; a "\n"
    /// starts a new line. A font outside 0 to 3 means the device's default.
    virtual void drawText(int font, const ReportRect& rect, std::string_view text, ReportAlignment alignment) = 0;
    /// A solid black line `penWidth` wide.
    virtual void drawLine(int x1, int y1, int x2, int y2, int penWidth) = 0;

    /// Opens the print job; false when the device could not start it.
    virtual bool startDocument(const std::string& name) = 0;
    /// Starts the next page of the open job (the first call, the first
    /// page); false when the page could not be started.
    virtual bool startPage() = 0;
    /// Finishes the job; false when it could not be completed.
    virtual bool endDocument() = 0;
    /// Abandons the open job.
    virtual void abortDocument() = 0;
};

} // namespace gui
