/*
 * Runs a modal dialog on the caller's settings, reporting acceptance.
 */
#include "qt_rtu_settings_dialog.h"

#include <QApplication>

#include "configure_modbus_rtu_dlg.h"

namespace gui {

bool CQtRtuSettingsDialog::runModal(ModbusRtuSettings& settings)
{
    // A given parent must still exist at this call.
    CConfigureModbusRtuDlg dialog(&settings, m_pParent != nullptr ? m_pParent : QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace gui
