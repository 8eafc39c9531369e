#pragma once

#include "modbus_driver.h"

namespace comm {

class IRtuSettingsDialog;
class IUiThread;

/// The Modbus RTU driver, driver id 0.
class CModbusRtuDriver : public CModbusDriver {
public:
    explicit CModbusRtuDriver(IUiThread& uiThread);

    /// 0.
    int getDriverId() const override;

    /// Runs the serial settings dialog of the data link (on a copy of the
    /// settings; no lock is held while the dialog runs).
    void configure(IRtuSettingsDialog& dialog);

    /// The n of the COM name the driver's link opens. User-interface thread.
    int getComPort() const;

    std::optional<std::string> portFailure() const override;
};

} // namespace comm
