#include "modbus_rtu_transport.h"

#include <memory>
#include <typeinfo>

#include "modbus_rtu_data_link.h"

namespace comm {

CModbusRtuTransport::CModbusRtuTransport(CModbusDriver& driver, IUiThread& uiThread)
    : CModbusTransport(driver, uiThread, std::make_unique<CModbusRtuDataLink>(), typeid(CModbusRtuTransport))
{
}

int CModbusRtuTransport::getDriverId() const
{
    return 0;
}

void CModbusRtuTransport::configure(IRtuSettingsDialog& dialog)
{
    // The link takes its lease itself, around the dialog and not across it.
    static_cast<CModbusRtuDataLink&>(dataLink()).configure(dialog);
}

int CModbusRtuTransport::getComPort() const
{
    return static_cast<const CModbusRtuDataLink&>(dataLink()).getSettings().ComPort;
}

} // namespace comm
