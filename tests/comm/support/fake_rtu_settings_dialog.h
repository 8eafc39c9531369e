#pragma once

#include <functional>
#include <optional>

#include "rtu_settings_dialog.h"

namespace calvora::test {

/// Answers the serial-settings dialog: records what it was shown, and on OK
/// puts its prepared choice into the settings.
class FakeRtuSettingsDialog : public comm::IRtuSettingsDialog {
public:
    /// The choice OK gives; none: the user presses Cancel.
    std::optional<ModbusRtuSettings> choice;
    /// Called while the dialog is shown (to look at the world then).
    std::function<void()> whileShown;

    int runs = 0;
    ModbusRtuSettings shown{};

    bool runModal(ModbusRtuSettings& settings) override
    {
        ++runs;
        shown = settings;
        if (whileShown)
            whileShown();
        if (!choice)
            return false;
        settings = *choice;
        return true;
    }
};

} // namespace calvora::test
