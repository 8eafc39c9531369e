#include "modbus_rtu_transport.h"

#include <memory>
#include <typeinfo>

#include "modbus_rtu_data_link.h"

namespace comm {

CModbusRtuTransport::CModbusRtuTransport(CModbusDriver& driver, IUiThread& uiThread)
    : CModbusTransport(driver, uiThread, std::make_unique<CModbusRtuDataLink>(), typeid(CModbusRtuTransport)) {}

int CModbusRtuTransport::getDriverId() const {
  return 0;
}

void CModbusRtuTransport::configure() {
  withLinkLocked([](CModbusDataLink& link) { static_cast<CModbusRtuDataLink&>(link).configure(); });
}

}  // namespace comm
