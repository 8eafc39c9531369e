#pragma once

#include "modbus_transport.h"

namespace comm {

class IRtuSettingsDialog;

/// The transport of the Modbus RTU driver: a serial-line data link whose
/// settings come from the section "Pirnet Settings".
class CModbusRtuTransport : public CModbusTransport {
public:
    CModbusRtuTransport(CModbusDriver& driver, IUiThread& uiThread);

    /// 0.
    int getDriverId() const override;

    /// Runs the data link's settings dialog under the link lock: it waits for
    /// the item the worker may be performing, and the worker waits for it.
    void configure(IRtuSettingsDialog& dialog);
};

} // namespace comm
