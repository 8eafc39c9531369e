/*
 * Counts each print dialog and answers it from the queue with a high-resolution PDF printer or
 * with null.
 */
#include "scripted_print_dialog_service.h"

#include <gtest/gtest.h>

#include <QPrinter>

namespace testing_support {

std::unique_ptr<QPrinter> CScriptedPrintDialogService::choosePrinter()
{
    ++asked_;
    if (script_.empty()) {
        ADD_FAILURE() << "a print dialog was shown that the test did not expect";
        return nullptr;
    }
    const std::optional<QString> answer = script_.front();
    script_.pop_front();
    // An entry without a value is a scripted Cancel, unlike an empty queue, which fails the test.
    if (!answer)
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*answer);
    return printer;
}

} // namespace testing_support
