/*
 * Runs one dialog in two modes: entering a new meter, or showing an existing one with its controls
 * disabled. The values live in m_model; a change in a combo goes to the model's choices, and the
 * lists that depend on it are filled again, in the order type, version, option, option version.
 * m_filling keeps those handlers quiet while code fills the lists. In properties mode showFolder
 * must run before the first exec, which reads the model. identifyDevice uses the driver and
 * address held in the model and searches on a worker thread while a local event loop serves the
 * windows.
 */
#include "new_flow_meter_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <stop_token>
#include <thread>
#include <vector>

#include "auto_conf_status_rep_dlg.h"
#include "descriptions_directory.h"
#include "drive_folder.h"
#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "flow_meter_identification.h"
#include "irda_range.h"
#include "message_service.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr int kRtuDriverId = 0;
constexpr int kIrdaDriverId = 1;

QString qText(const std::string& text)
{
    return QString::fromStdString(text);
}

// Runs an identification on the worker thread: a port that cannot be opened
// throws, and nothing may leave that thread.
int readIdentification(comm::IFieldbusDriver& driver, std::uint8_t address, CFlowMeterIdentification& identification,
                       const std::stop_token& stop)
{
    try {
        return identification.readIdentification(driver, address, stop);
    } catch (const std::exception&) {
        // Any value but 0 counts as a failed read in identifyOnIrda; identifyOnRtu does not look
        // at the result.
        return -1;
    }
}

// Works in two steps: first it looks for a meter in range, and only then asks it for its
// identification. noMedium is set before the first return, so the caller can tell a missing
// infrared medium from a search that found no meter, although both give NoDevice.
int identifyOnIrda(comm::IFieldbusDriver& driver, std::uint8_t address, CFlowMeterIdentification& identification,
                   const std::stop_token& stop, bool& noMedium)
{
    const comm::IrdaRange range =
        comm::lookForIrdaMeter(std::chrono::milliseconds(CNewFlowMeterDlg::kIrdaSearchMs), stop);
    noMedium = range == comm::IrdaRange::NoMedium;
    // The stop request is checked again here so that a Cancel during the search does not start a
    // read.
    if (range != comm::IrdaRange::MeterInRange || stop.stop_requested())
        return CNewFlowMeterDlg::NoDevice;
    // A meter that does not tell who it is is no meter to configure.
    return readIdentification(driver, address, identification, stop) == 0 ? CNewFlowMeterDlg::IrdaDevice
                                                                          : CNewFlowMeterDlg::NoDevice;
}

// Judges by the device text and not by the result of the read: a read that reports an error but
// has delivered a device name still counts as a device. An empty text or the model's kNone text
// means that no device was found.
int identifyOnRtu(comm::IFieldbusDriver& driver, std::uint8_t address, CFlowMeterIdentification& identification,
                  const std::stop_token& stop)
{
    readIdentification(driver, address, identification, stop);
    const std::string& device = identification.getIdentification().deviceText;
    return !device.empty() && device != persona::CNewFlowMeterModel::kNone ? CNewFlowMeterDlg::RtuDevice
                                                                           : CNewFlowMeterDlg::NoDevice;
}

// Fills a combo and selects the entry equal to `current` (case ignored);
// with `keepCurrent`, a current text the list lacks is added so the combo
// never shows another value in its place.
void showList(QComboBox* combo, const std::vector<std::string>& entries, const std::string& current,
              bool keepCurrent = false)
{
    combo->clear();
    for (const std::string& entry : entries)
        combo->addItem(qText(entry));
    // MatchFixedString without the case-sensitive flag compares whole texts and ignores case.
    int index = combo->findText(qText(current), Qt::MatchFixedString);
    if (index < 0 && keepCurrent && !current.empty()) {
        combo->addItem(qText(current));
        index = combo->count() - 1;
    }
    // With entries "A" and "B" and current "C", index is -1 and "A" is selected; with keepCurrent
    // "C" is added as the third entry and index 2 is selected. An empty list ends with no
    // selection.
    combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

} // namespace

// Only the controls are built here. The lists are filled by the first exec, which leaves room for
// showFolder to put a meter into the model in between.
CNewFlowMeterDlg::CNewFlowMeterDlg(bool newMode, QWidget* pParent) : QDialog(pParent), m_newMode(newMode)
{
    buildControls();
}

CNewFlowMeterDlg::~CNewFlowMeterDlg() = default;

void CNewFlowMeterDlg::buildControls()
{
    m_pName = new QLineEdit;
    m_pName->setObjectName("name");
    auto* nameGroup = new QGroupBox("Name");
    auto* nameLayout = new QFormLayout(nameGroup);
    nameLayout->addRow("Name:", m_pName);

    m_pDriver = new QComboBox;
    m_pDriver->setObjectName("driver");
    m_pBusAddress = new QComboBox;
    m_pBusAddress->setObjectName("busAddress");
    auto* connectionGroup = new QGroupBox("Connection");
    auto* connectionLayout = new QFormLayout(connectionGroup);
    connectionLayout->addRow("Communication Driver:", m_pDriver);
    connectionLayout->addRow(m_pBusAddress);
    m_pBusAddress->hide(); // the address of a meter on the infrared link is fixed

    m_pAutomatic = new QRadioButton("Automatic device configure (by searching online devices)");
    m_pAutomatic->setObjectName("automatic");
    m_pSkipValueLimits = new QCheckBox("Skip initializing value limits (not recomended)");
    m_pSkipValueLimits->setObjectName("skipValueLimits");
    m_pSkipValueLimits->hide();
    m_pManual = new QRadioButton("Manual device configuration");
    m_pManual->setObjectName("manual");
    m_pProductType = new QComboBox;
    m_pProductType->setObjectName("productType");
    m_pProductVersion = new QComboBox;
    m_pProductVersion->setObjectName("productVersion");
    m_pOption = new QComboBox;
    m_pOption->setObjectName("option");
    m_pOption->setEditable(true); // the user may type an option module
    m_pOptionVersion = new QComboBox;
    m_pOptionVersion->setObjectName("optionVersion");

    auto* identificationGroup = new QGroupBox("Device Identification");
    auto* identificationLayout = new QVBoxLayout(identificationGroup);
    identificationLayout->addWidget(m_pAutomatic);
    identificationLayout->addWidget(m_pSkipValueLimits);
    identificationLayout->addWidget(m_pManual);
    auto* optionsGroup = new QGroupBox("Product configuration options");
    auto* optionsLayout = new QFormLayout(optionsGroup);
    optionsLayout->addRow("Product type:", m_pProductType);
    optionsLayout->addRow("Product version:", m_pProductVersion);
    optionsLayout->addRow("Communication option:", m_pOption);
    optionsLayout->addRow("Communication version:", m_pOptionVersion);
    identificationLayout->addWidget(optionsGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewFlowMeterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewFlowMeterDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(nameGroup);
    layout->addWidget(connectionGroup);
    layout->addWidget(identificationGroup);
    layout->addWidget(buttons);

    // Connects a combo to a handler that is skipped while m_filling is set. Clearing and filling a
    // combo also changes its index, so without the check the handlers would run on half-filled
    // lists and overwrite the selection held in the model's choices.
    const auto onChange = [this](QComboBox* combo, void (CNewFlowMeterDlg::*handler)()) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, handler] {
            if (!m_filling)
                (this->*handler)();
        });
    };
    onChange(m_pDriver, &CNewFlowMeterDlg::onDriverChanged);
    onChange(m_pProductType, &CNewFlowMeterDlg::onProductTypeChanged);
    onChange(m_pProductVersion, &CNewFlowMeterDlg::onProductVersionChanged);
    onChange(m_pOption, &CNewFlowMeterDlg::onOptionChanged);
    // Switching between the two radio buttons emits toggled for both of them; testing on lets only
    // the newly checked one act.
    connect(m_pAutomatic, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onAutomatic();
    });
    connect(m_pManual, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            onManual();
    });
}

// The first call sets up the whole dialog. Later calls in new mode keep the name and settings and
// only read the descriptions again; in properties mode they show what the first call filled in, so
// a showFolder after that does not reach the controls.
int CNewFlowMeterDlg::exec()
{
    if (!m_initialised) {
        m_initialised = true;
        initDialog();
    } else if (m_newMode) {
        rescanDescriptions();
    }
    m_pName->setFocus();
    return QDialog::exec();
}

void CNewFlowMeterDlg::rescanDescriptions()
{
    // Descriptions installed or taken away while the dialog was closed show
    // at once; each choice stays where the new lists still offer it.
    const std::string type = m_pProductType->currentText().toStdString();
    const std::string version = m_pProductVersion->currentText().toStdString();
    const std::string option = m_pOption->currentText().toStdString();
    const std::string optionVersion = m_pOptionVersion->currentText().toStdString();
    // The four texts are taken before this point because the fill calls below clear the combos.
    m_model.scanDescriptions(getDescriptionsDirectory());
    persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    // Each level is tried only if the one above it was found again. If the version is gone, for
    // example, the old option and option version are not selected either, even if the same names
    // exist under another version.
    if (choices.selectProductType(type) && choices.selectProductVersion(version) && choices.selectOption(option))
        choices.selectOptionVersion(optionVersion);
    fillProductTypes();
    fillProductVersions();
    fillOptions();
    fillOptionVersions();
}

void CNewFlowMeterDlg::initDialog()
{
    m_model.scanDescriptions(getDescriptionsDirectory());
    if (m_newMode)
        initNewMode();
    else
        initPropertiesMode();
    m_pAutomatic->setChecked(true);
    // setChecked emits toggled only when the button was not checked yet. The direct call makes the
    // state certain in either case, and running onAutomatic twice changes nothing. In properties
    // mode it returns at once.
    onAutomatic();
}

void CNewFlowMeterDlg::initNewMode()
{
    setWindowTitle(qText(loadResourceString(str::kNewFlowMeterTitle)));
    fillProductTypes();
    fillProductVersions();
    fillOptions();
    fillOptionVersions();
    fillDrivers();
    fillBusAddresses();
    // fillDrivers suppresses the change handler, so the address combo's enabled state has to be
    // set by hand.
    onDriverChanged();
}

void CNewFlowMeterDlg::initPropertiesMode()
{
    setWindowTitle(qText(loadResourceString(str::kPropertiesTitle)));
    // Each list shows the meter's own value; a value no installed
    // description offers is shown as it is rather than another in its place.
    persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    // Each flag needs the one above it, because a list belongs to the choice made one level
    // higher. With a known type but an unknown version, the version list holds the installed
    // versions plus the meter's own, while the option list holds only the meter's option.
    const bool typeKnown = choices.selectProductType(m_model.getDeviceName());
    const bool versionKnown = typeKnown && choices.selectProductVersion(m_model.getProductVersionText());
    const bool optionKnown = versionKnown && choices.selectOption(m_model.getOptionModuleName());
    if (optionKnown)
        choices.selectOptionVersion(m_model.getOptionVersionText());
    const std::vector<std::string> none;
    // Set across all six calls; otherwise showing a value would run the handlers, which select in
    // the choices and refill the lower lists.
    m_filling = true;
    showList(m_pProductType, choices.getProductTypes(), m_model.getDeviceName(), true);
    showList(m_pProductVersion, typeKnown ? choices.getProductVersions() : none, m_model.getProductVersionText(), true);
    showList(m_pOption, versionKnown ? choices.getOptions() : none, m_model.getOptionModuleName(), true);
    showList(m_pOptionVersion, optionKnown ? choices.getOptionVersions() : none, m_model.getOptionVersionText(), true);
    showList(m_pDriver, persona::CNewFlowMeterChoices::driverNames(), m_model.getDriver(), true);
    showList(m_pBusAddress, persona::CNewFlowMeterChoices::busAddresses(), m_model.getBusAddressText(), true);
    m_filling = false;
    m_pName->setText(qText(m_model.getName()));
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pName, m_pDriver, m_pBusAddress, m_pAutomatic, m_pSkipValueLimits, m_pManual,
                                         m_pProductType, m_pProductVersion, m_pOption, m_pOptionVersion})
        control->setEnabled(false);
}

// Copies the folder's values into the model only; initPropertiesMode brings them to the controls.
// The folder is not kept, so it need not outlive this call on the dialog's account.
void CNewFlowMeterDlg::showFolder(const CDriveFolder& folder)
{
    m_model.setName(folder.getName());
    m_model.setDriver(persona::CNewFlowMeterModel::driverTextForId(folder.getDriverId()));
    m_model.setBusAddressText(std::to_string(folder.getDeviceAddress()));
    m_model.showDescriptor(folder.getPersona().getDescriptor());
}

void CNewFlowMeterDlg::accept()
{
    // Properties mode only displays, so OK closes without writing to the model.
    if (!m_newMode) {
        QDialog::accept();
        return;
    }
    const std::string name = m_pName->text().toStdString();
    // Checked before the first write: a refused name leaves the model as it was and the dialog
    // open.
    if (name.empty()) {
        showMessage(loadResourceString(str::kEmptyNameText));
        return;
    }
    m_model.setName(name);
    m_model.setSkipValueLimits(m_pSkipValueLimits->isChecked());
    m_model.setAutomatic(m_pAutomatic->isChecked());
    m_model.setDriver(m_pDriver->currentText().toStdString());
    m_model.setBusAddressText(m_pBusAddress->currentText().toStdString());
    // Relies on setAutomatic above having stored the radio button's state. The combos' texts are
    // passed instead of their indexes, so an option typed by the user is taken as well.
    if (!m_model.isAutomatic())
        m_model.applyManualChoice(
            m_pProductType->currentText().toStdString(), m_pProductVersion->currentText().toStdString(),
            m_pOption->currentText().toStdString(), m_pOptionVersion->currentText().toStdString());
    QDialog::accept();
}

// Blocks its caller until the worker has ended, but events are still handled meanwhile. status may
// be null, in which case the search cannot be cancelled from here. The flags of an earlier run are
// cleared first, and the driver and address are read from the model before the thread starts.
int CNewFlowMeterDlg::identifyDevice(CFlowMeterIdentification& identification, CAutoConfStatusRepDlg* status)
{
    m_cancelled = false;
    m_noIrdaMedium = false;
    const bool irda = m_model.isIrdaDriver();
    const auto address = static_cast<std::uint8_t>(m_model.getBusAddress());
    comm::IFieldbusDriver& driver = comm::CDriverManager::instance().getDriver(irda ? kIrdaDriverId : kRtuDriverId);

    // The search takes seconds: it runs on a thread of its own while this
    // loop keeps the windows painting and Cancel working.
    QEventLoop loop;
    // Declared before the worker, as is the loop: locals are destroyed in reverse order, so the
    // thread is joined before the objects it refers to disappear.
    std::atomic<int> result{NoDevice};
    std::jthread worker([&](const std::stop_token& stop) {
        result = irda ? identifyOnIrda(driver, address, identification, stop, m_noIrdaMedium)
                      : identifyOnRtu(driver, address, identification, stop);
        // Queued so that quit runs on the loop's own thread. It also covers a worker that finishes
        // before loop.exec() begins: a direct quit would then have no effect and the loop would
        // never end, while the queued one waits until the loop handles events.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QMetaObject::Connection cancel;
    if (status != nullptr)
        cancel = connect(status, &CAutoConfStatusRepDlg::cancelRequested, &loop, [this, &worker] {
            // Only asks the worker to stop and does not leave the loop. The loop ends when the
            // worker has noticed the request and posts its quit, so a Cancel takes effect after
            // the current step.
            m_cancelled = true;
            worker.request_stop();
        });
    // The worker writes m_noIrdaMedium without a lock; it may be read only after the join below.
    loop.exec();
    worker.join(); // the identification is the caller's: never left to a running thread
    // Without a status the connection is empty and disconnect does nothing.
    disconnect(cancel);
    // A Cancel wins even if the worker found a device in the meantime.
    return m_cancelled ? NoDevice : result.load();
}

// A failed lookup is reported to the user here, and the callers go on with an empty directory
// name.
std::string CNewFlowMeterDlg::getDescriptionsDirectory()
{
    const DescriptionsDirectoryLookup lookup = readDescriptionsDirectory();
    if (!lookup.found()) {
        showMessage(lookup.error);
        return {};
    }
    return lookup.directory;
}

void CNewFlowMeterDlg::onDriverChanged()
{
    m_pBusAddress->setEnabled(m_pDriver->currentText() != persona::CNewFlowMeterModel::kIrdaDriver);
}

// The new type decides what the three lower lists offer, so they are filled again from the top
// down, each after the choice it depends on. The type list itself is left alone.
void CNewFlowMeterDlg::onProductTypeChanged()
{
    m_model.getChoices().selectProductType(m_pProductType->currentText().toStdString());
    fillProductVersions();
    fillOptions();
    fillOptionVersions();
}

void CNewFlowMeterDlg::onProductVersionChanged()
{
    m_model.getChoices().selectProductVersion(m_pProductVersion->currentText().toStdString());
    fillOptions();
    fillOptionVersions();
}

// The option combo is not filled again here, so a text the user typed into it is not cleared.
void CNewFlowMeterDlg::onOptionChanged()
{
    m_model.getChoices().selectOption(m_pOption->currentText().toStdString());
    fillOptionVersions();
}

void CNewFlowMeterDlg::onAutomatic()
{
    if (!m_newMode)
        return;
    setProductCombosEnabled(false);
    m_model.setAutomatic(true);
}

// The return in properties mode matters: without it the product combos, disabled by
// initPropertiesMode, could be enabled again.
void CNewFlowMeterDlg::onManual()
{
    if (!m_newMode)
        return;
    setProductCombosEnabled(true);
    m_model.setAutomatic(false);
}

void CNewFlowMeterDlg::setProductCombosEnabled(bool enabled)
{
    for (QComboBox* combo : {m_pProductType, m_pProductVersion, m_pOption, m_pOptionVersion})
        combo->setEnabled(enabled);
}

// Like the other fill methods, this one sets m_filling back to false at its end instead of to its
// former value. Called within a stretch that holds the flag, it would let the handlers run too
// early, so such a stretch has to call showList directly, as initPropertiesMode does.
void CNewFlowMeterDlg::fillProductTypes()
{
    const persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    m_filling = true;
    showList(m_pProductType, choices.getProductTypes(), choices.getProductType());
    m_filling = false;
}

void CNewFlowMeterDlg::fillProductVersions()
{
    const persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    m_filling = true;
    showList(m_pProductVersion, choices.getProductVersions(), choices.getProductVersion());
    m_filling = false;
}

void CNewFlowMeterDlg::fillOptions()
{
    const persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    m_filling = true;
    showList(m_pOption, choices.getOptions(), choices.getOption());
    m_filling = false;
}

void CNewFlowMeterDlg::fillOptionVersions()
{
    const persona::CNewFlowMeterChoices& choices = m_model.getChoices();
    m_filling = true;
    showList(m_pOptionVersion, choices.getOptionVersions(), choices.getOptionVersion());
    m_filling = false;
}

// The handler stays quiet during the fill, so a caller that needs the address combo to follow the
// driver must call onDriverChanged afterwards.
void CNewFlowMeterDlg::fillDrivers()
{
    m_filling = true;
    showList(m_pDriver, persona::CNewFlowMeterChoices::driverNames(), m_model.getDriver());
    m_filling = false;
}

// An address text missing from the list is not added here: the first address is shown in its
// place, unlike in initPropertiesMode.
void CNewFlowMeterDlg::fillBusAddresses()
{
    m_filling = true;
    showList(m_pBusAddress, persona::CNewFlowMeterChoices::busAddresses(), m_model.getBusAddressText());
    m_filling = false;
}

// showFolder has to come before exec, whose first run fills the controls from the model. The
// result of exec is not needed, since OK and Cancel both leave the folder unchanged.
void showFlowMeterProperties(const CDriveFolder& folder, QWidget* pParent)
{
    CNewFlowMeterDlg dialog(false, pParent);
    dialog.showFolder(folder);
    dialog.exec();
}

} // namespace gui
