#pragma once

#include "modbus_driver.h"

namespace comm {

class IUiThread;

/// The Modbus driver over the infrared link, driver id 1.
class CModbusIrdaDriver : public CModbusDriver {
public:
    explicit CModbusIrdaDriver(IUiThread& uiThread);

    /// 1.
    int getDriverId() const override;
};

} // namespace comm
