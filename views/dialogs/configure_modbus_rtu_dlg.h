#pragma once

#include <QDialog>

#include <vector>

#include "fennick.h"

class QComboBox;
class QSpinBox;

namespace gui {

/// The serial settings of the Modbus RTU link: port, baud rate, parity, stop
/// bits, time-out and silent period. Offers only the ports that open right
/// now; without any, the baud rate, parity and stop-bit lists stay empty.
///
/// Edits the caller's record (not owned). OK stores the choice; a list
/// without a selection leaves its field as it was. Cancel changes nothing.
/// Without a record the dialog shows the first entries and OK does nothing.
class CConfigureModbusRtuDlg : public QDialog {
    Q_OBJECT

public:
    /// The port numbers offered; the probe finds them when none are given.
    CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, QWidget* pParent = nullptr);
    CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, std::vector<int> ports, QWidget* pParent = nullptr);

    void accept() override;

private:
    void buildControls();
    void fillLists(const std::vector<int>& ports);
    void selectCurrent();

    ModbusRtuSettings* m_pSettings;
    QComboBox* m_pPort = nullptr;
    QComboBox* m_pBaudRate = nullptr;
    QComboBox* m_pParity = nullptr;
    QComboBox* m_pStopBits = nullptr;
    QSpinBox* m_pTimeOut = nullptr;
    QSpinBox* m_pSilentPeriod = nullptr;
};

} // namespace gui
