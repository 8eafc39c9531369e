#pragma once

#include <QDialog>

#include <string>

#include "new_flow_meter_model.h"

class CFlowMeterIdentification;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace gui {

class CAutoConfStatusRepDlg;
class CDriveFolder;

/// "New Flow meter": names a new meter and either lets the program ask the
/// connected meter who it is (automatic) or takes its type, version,
/// communication option and option version from lists built from the
/// description directory (manual). In properties mode it shows a meter's
/// settings read-only. What it decides lives in its model; the dialog only
/// shows the model's lists and hands the user's entries back.
///
/// The dialog keeps the user's entries between runs of exec(); the
/// description directory is read each time it opens, so descriptions
/// installed meanwhile are offered.
class CNewFlowMeterDlg : public QDialog {
    Q_OBJECT

public:
    /// identifyDevice's results.
    enum Identified : int {
        NoDevice = 0,
        IrdaDevice = 1, ///< a meter answered on the infrared medium
        RtuDevice = 2   ///< a meter answered on the Modbus RTU line
    };
    /// How long the infrared medium is searched for a meter.
    static constexpr int kIrdaSearchMs = 5000;

    CNewFlowMeterDlg(bool newMode, QWidget* pParent = nullptr);
    ~CNewFlowMeterDlg() override;

    /// Scans the description directory and fills the lists (keeping the
    /// choices the new lists still offer when it opens again), then runs the
    /// dialog modally.
    int exec() override;
    /// OK: an empty name shows "Name cannot be empty." and keeps the dialog
    /// open; otherwise the entries go to the model.
    void accept() override;

    persona::CNewFlowMeterModel& model() { return m_model; }
    const persona::CNewFlowMeterModel& model() const { return m_model; }
    bool isNewMode() const { return m_newMode; }

    /// Properties mode: shows the meter `folder` stands for (name, driver,
    /// address, type, versions and option module of its description).
    void showFolder(const CDriveFolder& folder);

    /// Asks the connected meter who it is, off the user-interface thread,
    /// while a nested event loop keeps the windows painting. On the infrared
    /// medium ("Modbus/IrDA") the medium is searched for a meter for up to
    /// five seconds and its identification read: IrdaDevice when it
    /// answered, else NoDevice. On another driver the identification is read
    /// on the Modbus RTU line: RtuDevice when the meter named itself (not
    /// empty, not "None"), else NoDevice. Cancel in `status` (may be null)
    /// ends the search and the exchange with the meter at once: NoDevice,
    /// and wasCancelled() is true.
    int identifyDevice(CFlowMeterIdentification& identification, CAutoConfStatusRepDlg* status = nullptr);
    /// Whether the last identifyDevice was cancelled.
    bool wasCancelled() const { return m_cancelled; }
    /// Whether the last identifyDevice found no infrared medium to search
    /// (comm::noIrdaMediumText says why).
    bool foundNoIrdaMedium() const { return m_noIrdaMedium; }

    /// The description directory setting ("1.0/DeviceDescriptionsDirectory").
    /// A missing setting shows why and gives an empty directory.
    static std::string getDescriptionsDirectory();

    QLineEdit* nameEdit() const { return m_pName; }
    QComboBox* driverCombo() const { return m_pDriver; }
    QComboBox* busAddressCombo() const { return m_pBusAddress; }
    QRadioButton* automaticButton() const { return m_pAutomatic; }
    QRadioButton* manualButton() const { return m_pManual; }
    QCheckBox* skipValueLimitsCheck() const { return m_pSkipValueLimits; }
    QComboBox* productTypeCombo() const { return m_pProductType; }
    QComboBox* productVersionCombo() const { return m_pProductVersion; }
    QComboBox* optionCombo() const { return m_pOption; }
    QComboBox* optionVersionCombo() const { return m_pOptionVersion; }

private:
    void buildControls();
    void initDialog();
    void initNewMode();
    void initPropertiesMode();
    void rescanDescriptions();
    void onDriverChanged();
    void onProductTypeChanged();
    void onProductVersionChanged();
    void onOptionChanged();
    void onAutomatic();
    void onManual();
    void fillProductTypes();
    void fillProductVersions();
    void fillOptions();
    void fillOptionVersions();
    void fillDrivers();
    void fillBusAddresses();
    void setProductCombosEnabled(bool enabled);

    persona::CNewFlowMeterModel m_model;
    bool m_newMode;
    bool m_initialised = false;
    bool m_filling = false;
    bool m_cancelled = false;
    bool m_noIrdaMedium = false; // written by the search's thread, read after it was joined

    QLineEdit* m_pName = nullptr;
    QComboBox* m_pDriver = nullptr;
    QComboBox* m_pBusAddress = nullptr;
    QRadioButton* m_pAutomatic = nullptr;
    QCheckBox* m_pSkipValueLimits = nullptr;
    QRadioButton* m_pManual = nullptr;
    QComboBox* m_pProductType = nullptr;
    QComboBox* m_pProductVersion = nullptr;
    QComboBox* m_pOption = nullptr;
    QComboBox* m_pOptionVersion = nullptr;
};

/// The tree's Properties of a meter: the dialog in properties mode over
/// `folder`, modal.
void showFlowMeterProperties(const CDriveFolder& folder, QWidget* pParent = nullptr);

} // namespace gui
