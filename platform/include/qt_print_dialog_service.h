#pragma once

#include <QString>

#include "print_dialog_service.h"

namespace gui {

/// The print dialog as Qt's modal print dialog over the active window: no
/// page range, no selection, copies left to the printer. Where no printer is
/// installed the dialog offers printing to a PDF file instead, so a report
/// can still be made. Runs on the user-interface thread.
class CQtPrintDialogService : public IPrintDialogService {
public:
    std::unique_ptr<QPrinter> choosePrinter() override;

    /// The PDF file the dialog proposes when it prints to a file.
    void setProposedOutputFile(QString path) { proposedOutputFile_ = std::move(path); }

private:
    QString proposedOutputFile_;
};

} // namespace gui
