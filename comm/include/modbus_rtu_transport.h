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

    /// Runs the data link's settings dialog on a copy of the settings; the
    /// link is taken over only to close it and to take the copy over and
    /// reopen (each cuts an attempt of the worker short, which the worker
    /// makes again afterwards).
    void configure(IRtuSettingsDialog& dialog);

    /// The n of the COM name the link opens (its settings' ComPort).
    /// User-interface thread (where the settings change).
    int getComPort() const;
};

} // namespace comm
