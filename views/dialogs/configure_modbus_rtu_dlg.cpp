#include "configure_modbus_rtu_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

#include "message_service.h"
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
constexpr int kTimeOutDefault = 500;
constexpr int kSilentPeriodMax = 10;
constexpr int kSilentPeriodDefault = 2;
// The COM name whose device shows first when the record names none of ours.
constexpr int kDefaultComName = 1;

constexpr const char* kNotAbsoluteText = "A device path must be absolute, such as /dev/ttyUSB0.";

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

/// A stored time the spin can show shows as stored, so a plain OK keeps
/// it; only one outside the spin's range is replaced by the default.
int shownValue(int value, int maximum, int fallback)
{
    return value < 0 || value > maximum ? fallback : value;
}

} // namespace

CConfigureModbusRtuDlg::CConfigureModbusRtuDlg(ModbusRtuSettings* pSettings, QWidget* pParent)
    : QDialog(pParent), m_pSettings(pSettings)
{
    setWindowTitle("Configure Modbus RTU");
    for (int comPort = comm::CComPortPaths::kFirstComPort; comPort <= comm::CComPortPaths::kLastComPort; ++comPort)
        m_devicePaths[comPort] = m_comPortPaths.pathOf(comPort);
    buildControls();
    refreshPorts(-1);
    selectCurrent();
    showDeviceOfComName();
    showPortStatus();
}

void CConfigureModbusRtuDlg::buildControls()
{
    m_pPort = makeList("port");
    m_pBaudRate = makeList("baudRate");
    m_pParity = makeList("parity");
    m_pStopBits = makeList("stopBits");
    m_pTimeOut = makeSpin("timeOut", kTimeOutMax, kTimeOutStep);
    m_pSilentPeriod = makeSpin("silentPeriod", kSilentPeriodMax, 1);

    // Beside the port list: why the stored port is not in it.
    m_pPortStatus = new QLabel;
    m_pPortStatus->setObjectName("portStatus");
    m_pPortStatus->hide();
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_pPort, 1);
    portRow->addWidget(m_pPortStatus);
    auto* form = new QFormLayout;
    form->addRow("Port:", portRow);
    form->addRow("Baud rate:", m_pBaudRate);
    form->addRow("Parity:", m_pParity);
    form->addRow("Stop bits:", m_pStopBits);
    form->addRow("Time-out (msec):", m_pTimeOut);
    form->addRow("Silent period (msec):", m_pSilentPeriod);

    m_pComName = makeList("comName");
    for (const auto& [comPort, path] : m_devicePaths)
        m_pComName->addItem(QString("COM%1").arg(comPort), comPort);
    m_pDevice = makeList("device");
    m_pDevice->setEditable(true);
    m_pDevice->setInsertPolicy(QComboBox::NoInsert);
    m_pDevice->setMinimumContentsLength(24);
    auto* names = new QGroupBox("Port names");
    auto* namesForm = new QFormLayout(names);
    namesForm->addRow("COM name:", m_pComName);
    namesForm->addRow("Device:", m_pDevice);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(names);
    layout->addWidget(buttons);

    connect(m_pComName, &QComboBox::currentIndexChanged, this, &CConfigureModbusRtuDlg::showDeviceOfComName);
    connect(m_pPort, &QComboBox::currentIndexChanged, this, &CConfigureModbusRtuDlg::showPortStatus);
    connect(m_pDevice, &QComboBox::activated, this, &CConfigureModbusRtuDlg::takeDeviceText);
    connect(m_pDevice->lineEdit(), &QLineEdit::editingFinished, this, &CConfigureModbusRtuDlg::takeDeviceText);
}

QString CConfigureModbusRtuDlg::portText(int comPort, const std::string& path)
{
    return QString("COM%1 (%2)").arg(comPort).arg(QString::fromStdString(path));
}

void CConfigureModbusRtuDlg::refreshPorts(int portToSelect)
{
    m_pPort->clear();
    for (const auto& [comPort, path] : m_devicePaths)
        if (CSerialPortProber::isUsable(path))
            m_pPort->addItem(portText(comPort, path), comPort);
    if (m_pPort->count() > 0 && m_pBaudRate->count() == 0) {
        fillSettingLists();
        selectSettings();
    }
    m_pPort->setCurrentIndex(m_pPort->findData(portToSelect));
}

void CConfigureModbusRtuDlg::fillSettingLists()
{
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
    selectSettings();
    if (m_pSettings == nullptr) {
        m_pPort->setCurrentIndex(m_pPort->count() > 0 ? 0 : -1);
        m_pTimeOut->setValue(kTimeOutDefault);
        m_pSilentPeriod->setValue(kSilentPeriodDefault);
        m_pComName->setCurrentIndex(m_pComName->findData(kDefaultComName));
        return;
    }
    // findData gives -1, no selection, for a value the list does not hold.
    m_pPort->setCurrentIndex(m_pPort->findData(m_pSettings->ComPort));
    m_pTimeOut->setValue(shownValue(m_pSettings->TimeOut, kTimeOutMax, kTimeOutDefault));
    m_pSilentPeriod->setValue(shownValue(m_pSettings->SilentPeriod, kSilentPeriodMax, kSilentPeriodDefault));
    const int comName = m_pComName->findData(m_pSettings->ComPort);
    m_pComName->setCurrentIndex(comName >= 0 ? comName : m_pComName->findData(kDefaultComName));
}

void CConfigureModbusRtuDlg::selectSettings()
{
    if (m_pSettings == nullptr) {
        for (QComboBox* list : {m_pBaudRate, m_pParity, m_pStopBits})
            list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        return;
    }
    m_pBaudRate->setCurrentIndex(m_pBaudRate->findData(m_pSettings->BaudRate));
    m_pParity->setCurrentIndex(m_pParity->findData(m_pSettings->Parity));
    m_pStopBits->setCurrentIndex(m_pStopBits->findData(m_pSettings->StopBits));
}

void CConfigureModbusRtuDlg::showPortStatus()
{
    QString text;
    if (m_pSettings != nullptr && m_pPort->currentIndex() < 0) {
        const auto stored = m_devicePaths.find(m_pSettings->ComPort);
        if (stored != m_devicePaths.end()) {
            const QString port = portText(stored->first, stored->second);
            // A link whose device was unplugged leads nowhere: gone as well.
            text = QFileInfo::exists(QString::fromStdString(stored->second)) ? port + " cannot be opened now."
                                                                             : port + " is gone: its device does "
                                                                                      "not exist.";
        }
    }
    m_pPortStatus->setText(text);
    m_pPortStatus->setVisible(!text.isEmpty());
}

int CConfigureModbusRtuDlg::chosenComName() const
{
    return m_pComName->currentData().toInt();
}

void CConfigureModbusRtuDlg::showDeviceOfComName()
{
    const QString current = QString::fromStdString(m_devicePaths[chosenComName()]);
    m_pDevice->clear();
    for (const std::string& path : CSerialPortProber::presentDevices())
        m_pDevice->addItem(QString::fromStdString(path));
    if (m_pDevice->findText(current) < 0)
        m_pDevice->addItem(current);
    m_pDevice->setCurrentIndex(m_pDevice->findText(current));
}

bool CConfigureModbusRtuDlg::takeDeviceText()
{
    const int comPort = chosenComName();
    const std::string typed = m_pDevice->currentText().trimmed().toStdString();
    if (typed == m_devicePaths[comPort])
        return true;
    if (!comm::CComPortPaths::isChoosable(typed)) {
        // Back to the device it had before the box shows, so that losing the
        // focus to the box does not ask again.
        m_pDevice->setEditText(QString::fromStdString(m_devicePaths[comPort]));
        showMessage(kNotAbsoluteText, MessageIcon::Warning);
        return false;
    }
    m_devicePaths[comPort] = typed;
    // The user chose a device for this name to use it: it becomes the port
    // when it opens; else the port chosen before stays.
    const int previous = m_pPort->currentIndex() >= 0 ? m_pPort->currentData().toInt() : -1;
    refreshPorts(comPort);
    if (m_pPort->currentIndex() < 0)
        m_pPort->setCurrentIndex(m_pPort->findData(previous));
    return true;
}

void CConfigureModbusRtuDlg::accept()
{
    if (m_pSettings == nullptr || !takeDeviceText())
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
    for (const auto& [comPort, path] : m_devicePaths)
        if (path != m_comPortPaths.pathOf(comPort))
            m_comPortPaths.choose(comPort, path);
    QDialog::accept();
}

} // namespace gui
