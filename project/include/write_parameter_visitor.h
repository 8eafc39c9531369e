#pragma once

#include <functional>

#include "transfer_visitor.h"

namespace gui {

/// "Write to Device" on the selected folder: asks before writing a meter
/// whose value limits were never read, checks the identification, puts the
/// device password first and the description's code value last into the
/// list and writes it behind a progress window. The password entered lives
/// only in the device's persona (memory) and on the request sent.
class CWriteParameterVisitor : public CTransferVisitor {
public:
    /// `writeOption` gives the document's write mode: 0 writes only changed
    /// values, anything else every request.
    explicit CWriteParameterVisitor(std::function<int()> writeOption);

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void onWriteToDevice();
    void receive(const IMessage& message) override;

private:
    /// Adds the code request at the end and the password request at the
    /// front; false when the user cancelled the password entry.
    bool addPasswordAndCode(CProjectDriveFolder& device, std::vector<CSetupParameter>& requests);
    bool queueWrite(const CSetupParameter& request, int mode);
    /// Says when nothing was written, and how many parameters Write Changed
    /// Parameters passed over because their factory setup was never read.
    bool reportRunOver(IProgressWindow& window, bool stopped) override;

    std::function<int()> writeOption_;
    int failuresLeft_ = 0;
    int mode_ = 1;
    int written_ = 0;
    int factoryUnreadSkipped_ = 0;
};

} // namespace gui
