#pragma once

#include <QDialog>

#include <map>
#include <string>

#include "com_port_paths.h"
#include "fennick.h"

class QComboBox;
class QLabel;
class QSpinBox;

namespace gui {

/// The serial settings of the Modbus RTU link: port, baud rate, parity, stop
/// bits, time-out and silent period. The port list offers the COM names whose
/// device opens right now, each with its device ("COM1 (/dev/ttyS0)");
/// without any, the baud rate, parity and stop-bit lists stay empty. When
/// the stored port is not among them, a line beside the list says why (its
/// device is gone, or it cannot be opened now).
///
/// "Port names" lets the user choose the device of each COM name, from the
/// serial devices present or typed as an absolute path; the port list
/// follows at once. The choices are kept in the program's settings
/// (comm::CComPortPaths) when the dialog ends with OK.
///
/// Edits the caller's record (not owned). OK stores the choice; a list
/// without a selection leaves its field as it was. Cancel changes nothing,
/// the devices of the COM names included. Without a record the dialog shows
/// the first entries and OK does nothing.
class CConfigureModbusRtuDlg : public QDialog {
    Q_OBJECT

public:
    explicit CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, QWidget* pParent = nullptr);

    void accept() override;

private:
    void buildControls();
    void refreshPorts(int portToSelect);
    void fillSettingLists();
    void selectCurrent();
    void selectSettings();
    void showDeviceOfComName();
    /// Says beside the port list why the stored port is not selected: its
    /// device is gone, or it cannot be opened now.
    void showPortStatus();
    bool takeDeviceText();
    int chosenComName() const;
    static QString portText(int comPort, const std::string& path);

    ModbusRtuSettings* m_pSettings;
    comm::CComPortPaths m_comPortPaths;
    /// The device of each COM name as the dialog shows it; stored on OK.
    std::map<int, std::string> m_devicePaths;
    QComboBox* m_pPort = nullptr;
    QLabel* m_pPortStatus = nullptr;
    QComboBox* m_pBaudRate = nullptr;
    QComboBox* m_pParity = nullptr;
    QComboBox* m_pStopBits = nullptr;
    QSpinBox* m_pTimeOut = nullptr;
    QSpinBox* m_pSilentPeriod = nullptr;
    QComboBox* m_pComName = nullptr;
    QComboBox* m_pDevice = nullptr;
};

} // namespace gui
