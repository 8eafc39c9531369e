/*
 * Lays out and paints report pages on a QPrinter, converting between report units of 0.1 mm and
 * printer dots. Measuring works without an open document, while drawing does nothing until
 * startDocument has started the painter. The painter's active state is what marks a document as
 * open, so the document methods and the destructor all test it. A job runs from startDocument
 * through one startPage per page to endDocument, or to abortDocument, which discards it.
 */
#include "printer_report_device.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPen>
#include <QPrinter>

#include <cmath>

#include "message_service.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

// An inch is 25.4 mm, hence 254 units of 0.1 mm.
constexpr double kUnitsPerInch = 254.0;

QFont makeFont(QFont::StyleHint hint, double points, bool bold, bool italic, bool fixedPitch)
{
    QFont font;
    font.setStyleHint(hint, QFont::PreferQuality);
    // defaultFamily depends on the style hint, so the hint has to be set first.
    font.setFamily(font.defaultFamily());
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    font.setFixedPitch(fixedPitch);
    return font;
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx: of C3 A4, only A4 matches.
bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Needs at < text.size(). For the bytes 61 C3 A4, position 1 leads to 3, past the whole two-byte
// character.
std::size_t nextCharacter(std::string_view text, std::size_t at)
{
    ++at;
    while (at < text.size() && isContinuationByte(text[at]))
        ++at;
    return at;
}

// Steps back at least one byte, then on to the character's first byte: in 61 C3 A4, position 3
// leads to 1. Position 0 stays 0.
std::size_t previousCharacter(std::string_view text, std::size_t at)
{
    while (at > 0 && isContinuationByte(text[--at])) {
    }
    return at;
}

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::Alignment toQt(ReportAlignment alignment)
{
    switch (alignment) {
    case ReportAlignment::Centre:
        return Qt::AlignHCenter;
    case ReportAlignment::Right:
        return Qt::AlignRight;
    case ReportAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

// The order of the fonts is the report's font index, so the entries must not be rearranged.
CPrinterReportDevice::CPrinterReportDevice(QPrinter& printer)
    : printer_(printer), fonts_{makeFont(QFont::Serif, 20, true, true, false),
                                makeFont(QFont::SansSerif, 10, true, true, false),
                                makeFont(QFont::TypeWriter, 10, false, false, true),
                                makeFont(QFont::SansSerif, 10, false, false, false)}
{
}

CPrinterReportDevice::~CPrinterReportDevice()
{
    // A job left open is abandoned, not passed off as a finished print.
    if (painter_.isActive())
        abortDocument();
}

std::string CPrinterReportDevice::unusableReason(const QPrinter& printer)
{
    if (!printer.isValid())
        return "The printer cannot be used.";
    if (printer.printerName().isEmpty() && printer.outputFileName().isEmpty())
        return "No printer is installed and no output file was chosen.";
    return {};
}

std::unique_ptr<CPrinterReportDevice> CPrinterReportDevice::acquire(QPrinter& printer)
{
    const std::string reason = unusableReason(printer);
    if (!reason.empty()) {
        showMessage(loadResourceString(str::kNoDeviceContext) + "\n" + reason, MessageIcon::Error);
        return nullptr;
    }
    return std::make_unique<CPrinterReportDevice>(printer);
}

QFont CPrinterReportDevice::font(int font) const
{
    if (font < 0 || font >= kReportFontCount)
        return QFont();
    return fonts_[static_cast<std::size_t>(font)];
}

double CPrinterReportDevice::dotsPerUnit() const
{
    // At 600 dots per inch this gives about 2.36 dots per unit.
    return printer_.resolution() / kUnitsPerInch;
}

int CPrinterReportDevice::toUnits(double dots) const
{
    // Rounds to the nearest unit: 100 dots at 600 dots per inch are 42.3 units and become 42.
    return static_cast<int>(std::lround(dots / dotsPerUnit()));
}

ReportPageGeometry CPrinterReportDevice::pageGeometry() const
{
    const QPageLayout layout = printer_.pageLayout();
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const auto tenths = [](double millimetres) { return static_cast<int>(std::lround(millimetres * 10.0)); };
    return {tenths(paint.width()), tenths(paint.height()), tenths(margins.left()), tenths(margins.top())};
}

ReportFontMetrics CPrinterReportDevice::fontMetrics(int index) const
{
    // Passing the printer makes the metrics use its resolution instead of the screen's, so they
    // come out in printer dots.
    const QFontMetricsF metrics(font(index), &printer_);
    ReportFontMetrics result;
    result.averageCharWidth = toUnits(metrics.averageCharWidth());
    result.height = toUnits(metrics.height());
    result.descent = toUnits(metrics.descent());
    result.externalLeading = toUnits(metrics.leading());
    result.breakCharacter = ' ';
    return result;
}

// Adds up the characters' advances until the width is reached, so a long
// text costs only what fits; then measures the whole prefix, which accounts
// for kerning, and gives back characters until it fits.
std::size_t CPrinterReportDevice::charactersThatFit(int index, std::string_view text, int width) const
{
    if (width <= 0 || text.empty())
        return 0;
    const QFontMetricsF metrics(font(index), &printer_);
    // The comparison is made in dots, which avoids rounding each character to whole units.
    const double limit = width * dotsPerUnit();
    std::size_t length = 0;
    double advance = 0.0;
    // Moves by whole characters, though length counts bytes, so the result can cut the text
    // without splitting a UTF-8 sequence.
    while (length < text.size()) {
        const std::size_t next = nextCharacter(text, length);
        const double characterAdvance = metrics.horizontalAdvance(toQString(text.substr(length, next - length)));
        if (advance + characterAdvance > limit)
            break;
        advance += characterAdvance;
        length = next;
    }
    while (length > 0 && metrics.horizontalAdvance(toQString(text.substr(0, length))) > limit)
        length = previousCharacter(text, length);
    // This is 0 when not even the first character fits, so a caller that breaks lines must not
    // rely on progress.
    return length;
}

void CPrinterReportDevice::drawText(int index, const ReportRect& rect, std::string_view text, ReportAlignment alignment)
{
    if (!painter_.isActive())
        return;
    // Text is drawn in printer dots with the font the metrics came from, so
    // it takes exactly the room the layout measured.
    const QRectF area = painter_.transform().mapRect(
        QRectF(QPointF(rect.left, rect.top), QPointF(rect.right, rect.bottom)).normalized());
    painter_.save();
    // The area is already in dots, so the unit scale must be off or it would apply twice; restore
    // brings it back for later calls.
    painter_.resetTransform();
    painter_.setFont(font(index));
    painter_.setClipRect(area);
    painter_.drawText(area, static_cast<int>(Qt::AlignTop | toQt(alignment)), toQString(text));
    painter_.restore();
}

void CPrinterReportDevice::drawLine(int x1, int y1, int x2, int y2, int penWidth)
{
    if (!painter_.isActive())
        return;
    painter_.save();
    // The scale is in force here, so the pen width is in units too: 3 means 0.3 mm. Qt draws width
    // 0 as a single dot at any scale.
    painter_.setPen(QPen(Qt::black, penWidth, Qt::SolidLine));
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter_.restore();
}

bool CPrinterReportDevice::startDocument(const std::string& name)
{
    if (painter_.isActive())
        return false;
    // The name has to be set before begin, which opens the print job.
    printer_.setDocName(QString::fromStdString(name));
    if (!painter_.begin(&printer_))
        return false;
    const double scale = dotsPerUnit();
    painter_.scale(scale, scale);
    pagesStarted_ = 0;
    return true;
}

bool CPrinterReportDevice::startPage()
{
    if (!painter_.isActive())
        return false;
    // The job opens on its first page; every later one is a new page.
    if (pagesStarted_ > 0 && !printer_.newPage())
        return false;
    // Counted only on success: the first call just raises the count to 1, and the second is the
    // first to ask for a new page.
    ++pagesStarted_;
    return true;
}

bool CPrinterReportDevice::endDocument()
{
    if (!painter_.isActive())
        return false;
    return painter_.end();
}

void CPrinterReportDevice::abortDocument()
{
    if (!painter_.isActive())
        return;
    // The abort must come before end, which would complete the job; a file is removed only after
    // end has finished with it.
    const bool aborted = printer_.abort();
    painter_.end();
    // A file job cannot be aborted in Qt: ending it writes the file, which
    // would look like a finished print, so it goes.
    if (!aborted && !printer_.outputFileName().isEmpty())
        QFile::remove(printer_.outputFileName());
}

} // namespace gui
