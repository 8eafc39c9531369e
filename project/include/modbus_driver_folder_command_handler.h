#pragma once

#include "command_target.h"

namespace gui {

class CModbusDriverFolder;

/// The Modbus driver folder's commands: Scan Network and Configure Driver.
class CModbusDriverFolderCommandHandler : public ICommandTarget {
public:
    explicit CModbusDriverFolderCommandHandler(CModbusDriverFolder& folder) : m_folder(folder) {}

    bool onCommand(CommandId id) override;
    /// Both commands are always enabled.
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void OnScanNetwork();
    void OnConfigureDriver();

private:
    CModbusDriverFolder& m_folder;
};

} // namespace gui
