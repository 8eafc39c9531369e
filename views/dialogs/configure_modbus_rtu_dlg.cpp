#include "configure_modbus_rtu_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

#include "serial_port_prober.h"

namespace gui {

namespace {

constexpr std::array kBaudRates = {9600, 19200, 38400, 57600, 115200};
// Index = the parity code of the settings record.
constexpr std::array kParities = {"None", "Odd", "Even", "Mark", "Space"};
// The stop-bit codes of the settings record: 0 one, 2 two.
constexpr int kOneStopBit = 0;
constexpr int kTwoStopBits = 2;

constexpr int kTimeOutMax = 10000;
constexpr int kTimeOutStep = 100;
constexpr int kTimeOutShownMax = 9999;
constexpr int kTimeOutDefault = 500;
constexpr int kSilentPeriodMax = 10;
constexpr int kSilentPeriodShownMax = 9;
constexpr int kSilentPeriodDefault = 2;

QComboBox* makeList(const char* name)
{
    auto* list = new QComboBox;
    list->setObjectName(name);
    return list;
}

QSpinBox* makeSpin(const char* name, int maximum, int step)
{
    auto* spin = new QSpinBox;
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    spin->setSingleStep(step);
    // The number changes by the arrows only.
    if (auto* edit = spin->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    return spin;
}

/// A stored time outside what the spin shows is replaced by the default.
int shownValue(int value, int shownMax, int fallback)
{
    return value < 0 || value > shownMax ? fallback : value;
}

} // namespace

CConfigureModbusRtuDlg::CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, QWidget* pParent)
    : CConfigureModbusRtuDlg(pSettings, CSerialPortProber::usablePorts(), pParent)
{
}

CConfigureModbusRtuDlg::CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, std::vector<int> ports, QWidget* pParent)
    : QDialog(pParent), m_pSettings(pSettings)
{
    setWindowTitle("Configure Modbus RTU");
    buildControls();
    fillLists(ports);
    selectCurrent();
}

void CConfigureModbusRtuDlg::buildControls()
{
    m_pPort = makeList("port");
    m_pBaudRate = makeList("baudRate");
    m_pParity = makeList("parity");
    m_pStopBits = makeList("stopBits");
    m_pTimeOut = makeSpin("timeOut", kTimeOutMax, kTimeOutStep);
    m_pSilentPeriod = makeSpin("silentPeriod", kSilentPeriodMax, 1);

    auto* form = new QFormLayout;
    form->addRow("Port:", m_pPort);
    form->addRow("Baud rate:", m_pBaudRate);
    form->addRow("Parity:", m_pParity);
    form->addRow("Stop bits:", m_pStopBits);
    form->addRow("Time-out (msec):", m_pTimeOut);
    form->addRow("Silent period (msec):", m_pSilentPeriod);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CConfigureModbusRtuDlg::fillLists(const std::vector<int>& ports)
{
    for (const int port : ports)
        m_pPort->addItem(QString("COM%1").arg(port), port);
    if (ports.empty())
        return;
    // The line's abilities cannot be asked on this system: once a port
    // opens, every choice is offered.
    for (const int rate : kBaudRates)
        m_pBaudRate->addItem(QString::number(rate), rate);
    for (std::size_t code = 0; code < kParities.size(); ++code)
        m_pParity->addItem(kParities[code], static_cast<int>(code));
    m_pStopBits->addItem("1", kOneStopBit);
    m_pStopBits->addItem("2", kTwoStopBits);
}

void CConfigureModbusRtuDlg::selectCurrent()
{
    if (m_pSettings == nullptr) {
        for (QComboBox* list : {m_pPort, m_pBaudRate, m_pParity, m_pStopBits})
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        m_pTimeOut->setValue(kTimeOutDefault);
        m_pSilentPeriod->setValue(kSilentPeriodDefault);
        return;
    }
    // findData gives -1, no selection, for a value the list does not hold.
    m_pPort->setCurrentIndex(m_pPort->findData(m_pSettings->ComPort));
    m_pBaudRate->setCurrentIndex(m_pBaudRate->findData(m_pSettings->BaudRate));
    m_pParity->setCurrentIndex(m_pParity->findData(m_pSettings->Parity));
    m_pStopBits->setCurrentIndex(m_pStopBits->findData(m_pSettings->StopBits));
    m_pTimeOut->setValue(shownValue(m_pSettings->TimeOut, kTimeOutShownMax, kTimeOutDefault));
    m_pSilentPeriod->setValue(shownValue(m_pSettings->SilentPeriod, kSilentPeriodShownMax, kSilentPeriodDefault));
}

void CConfigureModbusRtuDlg::accept()
{
    if (m_pSettings == nullptr)
        return;
    // A list without a selection keeps its field: storing 0 there would
    // leave the link with no port or no speed.
    const auto store = [](const QComboBox* list, std::int32_t& field) {
        if (list->currentIndex() >= 0)
            field = list->currentData().toInt();
    };
    store(m_pPort, m_pSettings->ComPort);
    store(m_pBaudRate, m_pSettings->BaudRate);
    store(m_pParity, m_pSettings->Parity);
    store(m_pStopBits, m_pSettings->StopBits);
    m_pSettings->TimeOut = m_pTimeOut->value();
    m_pSettings->SilentPeriod = m_pSilentPeriod->value();
    QDialog::accept();
}

} // namespace gui
