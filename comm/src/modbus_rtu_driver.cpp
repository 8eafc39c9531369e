/*
 * Binds the Modbus driver to an RTU transport: the constructor installs one, and the RTU-only
 * calls go through it to the data link.
 */
#include "modbus_rtu_driver.h"

#include <memory>

#include "link_failure_text.h"
#include "modbus_rtu_transport.h"

namespace comm {

CModbusRtuDriver::CModbusRtuDriver(IUiThread& uiThread)
{
    setTransport(std::make_unique<CModbusRtuTransport>(*this, uiThread));
}

int CModbusRtuDriver::getDriverId() const
{
    return 0;
}

void CModbusRtuDriver::configure(IRtuSettingsDialog& dialog)
{
    // The cast is unchecked and relies on the constructor having installed a CModbusRtuTransport;
    // with another transport type in place it would be undefined behaviour.
    static_cast<CModbusRtuTransport&>(getTransport()).configure(dialog);
}

int CModbusRtuDriver::getComPort() const
{
    return static_cast<const CModbusRtuTransport&>(getTransport()).getComPort();
}

} // namespace comm

namespace comm {

std::optional<std::string> CModbusRtuDriver::portFailure() const
{
    const int comPort = getComPort();
    const std::optional<std::string> reason = rtuPortFailure(comPort);
    if (!reason)
        return std::nullopt;
    return rtuPortText(comPort) + ": " + *reason;
}

} // namespace comm
