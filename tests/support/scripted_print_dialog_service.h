#pragma once

#include <QString>

#include <deque>
#include <optional>

#include "print_dialog_service.h"

namespace testing_support {

/// A print dialog service that answers from a script: each dialog takes the
/// next answer, a PDF file to print into or none for Cancel. A dialog nobody
/// expected fails the running test and counts as cancelled. User-interface
/// thread only, as the dialog it stands for.
class CScriptedPrintDialogService : public gui::IPrintDialogService {
public:
    void expectPrint(std::optional<QString> pdfPath) { script_.push_back(std::move(pdfPath)); }

    std::unique_ptr<QPrinter> choosePrinter() override;

    std::size_t pending() const { return script_.size(); }
    int asked() const { return asked_; }

private:
    std::deque<std::optional<QString>> script_;
    int asked_ = 0;
};

} // namespace testing_support
