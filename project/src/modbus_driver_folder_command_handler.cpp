/*
 * Passes the scan and configure commands on to its folder and reports both as enabled. Any other
 * command id returns false and is left unhandled.
 */
#include "modbus_driver_folder_command_handler.h"

#include "command_ids.h"
#include "modbus_driver_folder.h"

namespace gui {

bool CModbusDriverFolderCommandHandler::onCommand(CommandId id)
{
    switch (id) {
    case cmd::kScanNetwork:
        OnScanNetwork();
        return true;
    case cmd::kConfigureDriver:
        OnConfigureDriver();
        return true;
    default:
        return false;
    }
}

bool CModbusDriverFolderCommandHandler::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kScanNetwork && id != cmd::kConfigureDriver)
        return false;
    // Enabled without asking the folder, so both commands stay available even while a scan is
    // running.
    state.enable();
    return true;
}

void CModbusDriverFolderCommandHandler::OnScanNetwork()
{
    m_folder.scanNetwork();
}

void CModbusDriverFolderCommandHandler::OnConfigureDriver()
{
    m_folder.configureDriver();
}

} // namespace gui
