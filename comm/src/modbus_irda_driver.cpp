/*
 * Gives a Modbus driver its infrared transport at construction, so that requests have somewhere to
 * go.
 */
#include "modbus_irda_driver.h"

#include <memory>

#include "modbus_irda_transport.h"

namespace comm {

CModbusIrdaDriver::CModbusIrdaDriver(IUiThread& uiThread)
{
    setTransport(std::make_unique<CModbusIrdaTransport>(*this, uiThread));
}

int CModbusIrdaDriver::getDriverId() const
{
    return 1;
}

} // namespace comm
