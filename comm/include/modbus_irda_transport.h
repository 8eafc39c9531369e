#pragma once

#include "modbus_transport.h"

namespace comm {

/// The transport of the infrared driver: a data link that finds the meter by
/// infrared discovery each time it opens (up to 5 s when none is in range).
class CModbusIrdaTransport : public CModbusTransport {
public:
    CModbusIrdaTransport(CModbusDriver& driver, IUiThread& uiThread);

    /// 1.
    int getDriverId() const override;
};

} // namespace comm
