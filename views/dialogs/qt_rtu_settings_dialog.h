#pragma once

#include "rtu_settings_dialog.h"

class QWidget;

namespace gui {

/// Runs the serial-settings dialog for the Modbus RTU link's configure, over
/// the given parent window (the active window when none is given).
class CQtRtuSettingsDialog : public comm::IRtuSettingsDialog {
public:
    explicit CQtRtuSettingsDialog(QWidget* pParent = nullptr) : m_pParent(pParent) {}

    bool runModal(ModbusRtuSettings& settings) override;

private:
    QWidget* m_pParent;
};

} // namespace gui
