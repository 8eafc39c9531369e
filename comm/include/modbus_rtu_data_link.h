#pragma once

#include <memory>

#include "fennick.h"
#include "modbus_data_link.h"
#include "rtu_settings_dialog.h"
#include "settings_store.h"

namespace comm {

/// A data link over Modbus RTU on a serial port. Its serial settings live in
/// the settings section "Pirnet Settings" (keys "ComPort" 1, "BaudRate" 19200,
/// "Parity" 0, "StopBits" 0 for one stop bit, "TimeOut" 500 ms,
/// "SilentPeriod" 2 ms, the defaults when a key is missing), read when the
/// link is made.
class CModbusRtuDataLink : public CModbusDataLink {
public:
    static constexpr const char* kSection = "Pirnet Settings";

    explicit CModbusRtuDataLink(std::shared_ptr<gui::ISettingsStore> store = gui::settingsStore());

    /// Opens the serial connection with the settings unless the link is open.
    /// Throws std::runtime_error "Error Connecting to COM port" when the
    /// library cannot open it.
    using CModbusDataLink::open;
    void open(std::stop_token stop) override;

    /// Closes the link, lets the user change a copy of the settings in
    /// dialog, then closes the link again (a batch may have reopened it),
    /// takes the copy over and stores the six settings (also after Cancel).
    /// The link stays closed: the next transfer opens it with the new
    /// settings (a batch under way reopens it at its next attempt), so a
    /// port that cannot be opened fails that transfer, not configure. Takes
    /// the lease itself, only to close and to take over: the dialog runs
    /// without it, so the worker goes on meanwhile. Call it without holding
    /// the lease.
    void configure(IRtuSettingsDialog& dialog);

    const ModbusRtuSettings& getSettings() const { return settings_; }

private:
    void readSettings();
    void writeSettings();

    std::shared_ptr<gui::ISettingsStore> store_;
    ModbusRtuSettings settings_{};
};

} // namespace comm
