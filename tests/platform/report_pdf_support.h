#pragma once

// Reports printed to PDF files and read back with poppler's pdfinfo and
// pdftotext: the helpers the report tests share.

#include <QPrinter>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gui {
class CEasyReport;
class CPrinterReportDevice;
} // namespace gui

namespace report_pdf {

/// An A4 portrait PDF printer with 10 mm margins at high resolution.
std::unique_ptr<QPrinter> pdfPrinter(const QString& file);

/// The number of pages of a PDF file, -1 when pdfinfo cannot tell.
int pdfPages(const QString& file);

/// The text of one page (from 1) in the order pdftotext reads it, blanks and
/// line ends folded to one blank.
std::string pageText(const QString& file, int page);

/// The text of one page (from 1) row by row as laid out, blanks and line ends
/// folded to one blank and the fonts' ligatures spelt out.
std::string pageTextInRows(const QString& file, int page);

/// Every word of the file with its box in points, as pdftotext -bbox
/// writes them (XHTML).
QString wordBoxes(const QString& file);

/// A text with its blanks and line ends folded to one blank.
std::string folded(const std::string& text);

/// The non-empty texts the layout put on each page (from 1), page numbers
/// left out.
std::map<int, std::vector<std::string>> textsByPage(const gui::CEasyReport& report);

/// Draws every page of a laid-out report as the print commands do.
void printAll(gui::CEasyReport& report, gui::CPrinterReportDevice& device);

} // namespace report_pdf
