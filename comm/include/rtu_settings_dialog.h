#pragma once

#include "fennick.h"

namespace comm {

/// The serial-settings dialog of the Modbus RTU link, as the link's
/// configure runs it. The application shows its dialog; tests answer it.
class IRtuSettingsDialog {
public:
    virtual ~IRtuSettingsDialog() = default;

    /// Shows settings modally for the user to change. After OK settings holds
    /// the user's choice; Cancel leaves it unchanged. Returns true for OK.
    virtual bool runModal(ModbusRtuSettings& settings) = 0;
};

} // namespace comm
