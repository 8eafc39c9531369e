#pragma once

#include "transfer_visitor.h"

namespace gui {

/// "Read from Device" and "Read value limits" on the selected folder, and
/// the read of a new flow meter's parameters: checks the meter's
/// identification, reads the folder's request list behind a progress window
/// and applies each answer to the project's parameter.
class CReadParameterVisitor : public CTransferVisitor {
public:
    CReadParameterVisitor() = default;

    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void onReadFromDevice();
    void onReadValueLimits();
    /// The read after a new flow meter was made: every parameter of the
    /// device's "All Parameters" folder, limits included.
    void readAllParameters();

    void receive(const IMessage& message) override;

private:
    /// Reads the limits or all parameters of the device's "All Parameters"
    /// folder; marks the limits read when the run was neither stopped nor hit
    /// a failed limit read.
    void readDeviceWide(bool limitsOnly);
    bool queueRead(const CSetupParameter& request);
    /// After a Stop or a failed port: how many parameters were read and how
    /// many not.
    bool reportRunOver(IProgressWindow& window, const RunOutcome& outcome) override;

    int failuresLeft_ = 0;
    bool readFailed_ = false;
};

} // namespace gui
