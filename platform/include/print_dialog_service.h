#pragma once

#include <memory>

class QPrinter;

namespace gui {

/// Asks the user for a printer: the program shows the print dialog; tests
/// answer from a script.
class IPrintDialogService {
public:
    virtual ~IPrintDialogService() = default;

    /// The printer the user chose and set up, ready to paint on; none when
    /// the user cancelled.
    virtual std::unique_ptr<QPrinter> choosePrinter() = 0;
};

/// The print dialog service the program uses: the one installed with
/// setPrintDialogService, or, when none was installed, one that cancels.
std::shared_ptr<IPrintDialogService> printDialogService();

/// Installs the program's print dialog service; a null pointer puts back the
/// default.
void setPrintDialogService(std::shared_ptr<IPrintDialogService> service);

} // namespace gui
