/*
 * Lets the user set up a printer: the modal dialog edits a high-resolution QPrinter in place, and
 * once accepted that same object passes to the caller, who owns it.
 */
#include "qt_print_dialog_service.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace gui {

std::unique_ptr<QPrinter> CQtPrintDialogService::choosePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const bool noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    if (noPrinter || !proposedOutputFile_.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(proposedOutputFile_);
    }
    QPrintDialog dialog(printer.get(), QApplication::activeWindow());
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
    if (noPrinter)
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    // Cancelling destroys the printer and gives null, which callers must test for.
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

} // namespace gui
