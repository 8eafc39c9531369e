/*
 * Prints a laid-out report to PDF and turns the file back into text that a test can compare with
 * the layout. The readers go through one function that starts a poppler tool and collects its
 * standard output. Page texts and expected texts are folded the same way, so line breaks do not
 * matter. Callers count pages from 1, while the report counts them from 0.
 */
#include "report_pdf_support.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include "easy_report.h"
#include "page_num.h"
#include "printer_report_device.h"
#include "text_box.h"

namespace report_pdf {

namespace {

// A tool that cannot start, runs past two minutes or exits with an error records a non-fatal test
// failure, so callers carry on with an empty string.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList pageRange(int page)
{
    return {"-f", QString::number(page), "-l", QString::number(page)};
}

} // namespace

std::unique_ptr<QPrinter> pdfPrinter(const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                       QPageLayout::Millimeter));
    return printer;
}

int pdfPages(const QString& file)
{
    // Multiline mode lets ^ and $ match at each line, so the count is found in the middle of the
    // output.
    const QRegularExpression pages(R"(^Pages:\s+(\d+)$)", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pages.match(run("pdfinfo", {file}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

std::string pageText(const QString& file, int page)
{
    return run("pdftotext", pageRange(page) << file << "-").simplified().toStdString();
}

std::string pageTextInRows(const QString& file, int page)
{
    // Without the two replacements, a search for "Low-flow" would miss a word drawn with a
    // ligature. The final "-" sends the text to standard output.
    return run("pdftotext", QStringList{"-layout"} << pageRange(page) << file << "-")
        .replace(QChar(0xFB01), "fi")
        .replace(QChar(0xFB02), "fl")
        .simplified()
        .toStdString();
}

QString wordBoxes(const QString& file)
{
    return run("pdftotext", {"-bbox", file, "-"});
}

std::string folded(const std::string& text)
{
    return QString::fromStdString(text).simplified().toStdString();
}

std::map<int, std::vector<std::string>> textsByPage(const gui::CEasyReport& report)
{
    std::map<int, std::vector<std::string>> pages;
    const auto& elements = report.getElements();
    std::size_t first = 0;
    for (std::size_t page = 0; page < report.getPageStarts().size(); ++page) {
        // The entry is used as the page's end: with 40 and 75, page 1 takes elements 0 to 39 and
        // page 2 takes 40 to 74. A page without texts gets no key, so at() throws for it.
        const auto end = static_cast<std::size_t>(report.getPageStarts()[page]);
        for (std::size_t i = first; i < end; ++i) {
            const auto* box = dynamic_cast<const gui::CTextBox*>(elements[i].get());
            if (box != nullptr && dynamic_cast<const gui::CPageNum*>(box) == nullptr && !box->getText().empty())
                pages[static_cast<int>(page) + 1].push_back(box->getText());
        }
        first = end;
    }
    return pages;
}

void printAll(gui::CEasyReport& report, gui::CPrinterReportDevice& device)
{
    // A failed ASSERT leaves only this function; the caller goes on.
    ASSERT_TRUE(device.startDocument("Calvora"));
    for (int page = 0; page < report.getPageCount(); ++page) {
        ASSERT_TRUE(device.startPage());
        report.setCurrentPage(page);
        report.printPage(device);
    }
    ASSERT_TRUE(device.endDocument());
}

} // namespace report_pdf
