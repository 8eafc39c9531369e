/*
 * Joins the shared Modbus transport to an infrared data link made for it.
 */
#include "modbus_irda_transport.h"

#include <memory>
#include <typeinfo>

#include "modbus_irda_data_link.h"

namespace comm {

CModbusIrdaTransport::CModbusIrdaTransport(CModbusDriver& driver, IUiThread& uiThread)
    : CModbusTransport(driver, uiThread, std::make_unique<CModbusIrdaDataLink>(), typeid(CModbusIrdaTransport))
{
}

// Matches CModbusIrdaDriver's id; linkPlaceText words any id but 0 as infrared.
int CModbusIrdaTransport::getDriverId() const
{
    return 1;
}

} // namespace comm
