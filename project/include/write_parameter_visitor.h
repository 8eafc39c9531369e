#pragma once

#include <functional>
#include <string>
#include <vector>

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
    /// The requests the mode writes, in list order: every one but masked
    /// setups in mode 1; in mode 0 only values that differ from the factory
    /// setup read from the meter (the password and the code too, which
    /// therefore go out only when they were read and differ).
    std::vector<CSetupParameter> chooseWrites(std::vector<CSetupParameter> requests, int mode);
    bool isChosen(const CSetupParameter& request, int mode);
    bool queueWrite(const CSetupParameter& request);
    /// The closing lines: after a Stop or a failed port how many parameters
    /// were written and whether the code reached the meter; after Write
    /// Changed Parameters how many were written, what it left out (password,
    /// code) and how to read the factory setup it lacked.
    bool reportRunOver(IProgressWindow& window, const RunOutcome& outcome) override;

    std::function<int()> writeOption_;
    int failuresLeft_ = 0;
    int mode_ = 1;
    int factoryUnreadSkipped_ = 0;
    bool hasPasswordRequest_ = false;
    bool hasCodeRequest_ = false;
    bool passwordChosen_ = false;
    bool codeChosen_ = false;
    bool codeConfirmed_ = false; ///< a write of the code parameter succeeded
    int codeNumber_ = 0;
};

} // namespace gui
