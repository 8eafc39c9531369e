/*
 * Changes a flow meter's access password, from the selected folder to the value kept in memory.
 * changeDevicePassword finds the device, reads its registers from the description and runs the
 * modal dialog; setup must come before Update, because validate refuses to start without
 * registers. Update hands the request to one worker at a time, whose reports come back through the
 * UI thread object. The finished report only shows the outcome and posts a poll. Joining the
 * worker and recording the new password happen in finishWorker, which Exit, Escape, the destructor
 * and the end of the command reach as well.
 */
#include "password_change_dlg.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>
#include <locale>
#include <utility>

#include "driver_manager.h"
#include "iparameter.h"
#include "message_service.h"
#include "project_drive_folder.h"
#include "property.h"

namespace gui {
namespace {

constexpr const char* kExitQuestion = "Calvora is updating password on FlowMeter,\nDo you want to exit it?";
constexpr const char* kNewPasswordParameterId = "98";

QLineEdit* passwordEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Gives the text as UTF-8, which is how QString::toStdString encodes it.
std::string textOf(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

} // namespace

CPasswordChangeDlg::CPasswordChangeDlg(std::shared_ptr<comm::IUiThread> uiThread,
                                       comm::CPasswordChangeWorker::LeaseLink leaseLink, QWidget* pParent)
    : QDialog(pParent), m_pUiThread(std::move(uiThread)), m_leaseLink(std::move(leaseLink))
{
    setWindowTitle("Change password");
    m_pOldPassword = passwordEdit("oldPassword", this);
    m_pNewPassword = passwordEdit("newPassword", this);
    m_pVerifyPassword = passwordEdit("verifyPassword", this);
    m_pStatus = new QPlainTextEdit(this);
    m_pStatus->setObjectName("status");
    m_pStatus->setReadOnly(true);
    m_pStatus->setFixedHeight(60);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("progress");
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pUpdate = new QPushButton("Update", this);
    m_pUpdate->setObjectName("update");
    m_pUpdate->setDefault(true);
    m_pExit = new QPushButton("Exit", this);
    m_pExit->setObjectName("exit");
    // Push buttons in a dialog are auto-default unless told otherwise; turning that off here keeps
    // the Enter key on Update even when Exit has the focus.
    m_pExit->setAutoDefault(false);
    connect(m_pUpdate, &QPushButton::clicked, this, &CPasswordChangeDlg::onUpdate);
    connect(m_pExit, &QPushButton::clicked, this, &CPasswordChangeDlg::accept);

    auto* form = new QFormLayout;
    form->addRow("Old password:", m_pOldPassword);
    form->addRow("New password:", m_pNewPassword);
    form->addRow("Verify new password:", m_pVerifyPassword);
    form->addRow("Status:", m_pStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pUpdate);
    buttons->addWidget(m_pExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pProgress);
    layout->addLayout(buttons);
    m_pNewPassword->setFocus();
}

CPasswordChangeDlg::~CPasswordChangeDlg()
{
    // Before the widgets go: a report still waiting is dropped by the stop.
    stopWorker();
}

// An empty currentPassword is accepted here; validate then holds Update back until the user types
// the old one.
void CPasswordChangeDlg::setup(const std::string& currentPassword, int maxLength, std::uint8_t deviceAddress,
                               std::int32_t firstRegister, std::int32_t secondRegister)
{
    m_storedPassword = currentPassword;
    m_maxLength = maxLength;
    m_deviceAddress = deviceAddress;
    m_firstRegister = firstRegister;
    m_secondRegister = secondRegister;
    m_registersSet = true;
    m_pOldPassword->setText(QString::fromStdString(currentPassword));
    // With 0 or less the edits keep Qt's own limit. The old-password edit gets no limit, so a
    // stored password longer than the maximum is still shown whole.
    if (maxLength > 0) {
        m_pNewPassword->setMaxLength(maxLength);
        m_pVerifyPassword->setMaxLength(maxLength);
    }
    m_pNewPassword->setFocus();
}

// A success stays valid through later failures: after "abc" was taken and a second attempt fails,
// this still gives "abc", because m_storedPassword moves only on success.
std::optional<std::string> CPasswordChangeDlg::getNewPassword() const
{
    if (!m_changed)
        return std::nullopt;
    return m_storedPassword;
}

// A code without a case gives an empty text, which clears the status box when it is shown.
std::string CPasswordChangeDlg::resultText(int result)
{
    switch (result) {
    case comm::CPasswordChangeWorker::kSucceeded:
        return "Successfully changed.";
    case comm::CPasswordChangeWorker::kNoDeviceInRange:
        return "No IrDA device in range.";
    case 2:
        return "Internal error with memory.";
    case comm::CPasswordChangeWorker::kOldPasswordFailed:
        return "Error sending access password to FlowMeter.";
    case comm::CPasswordChangeWorker::kNewPasswordFailed:
        return "Error sending new access password to FlowMeter.";
    case comm::CPasswordChangeWorker::kOpenFailed:
        return "Error opening IrDA connection.";
    default:
        return {};
    }
}

// Starts a worker when none is left over and the edits pass. m_pWorker stays set until
// finishWorker has run, so an ended worker must be taken over first or it would still count as
// updating.
void CPasswordChangeDlg::onUpdate()
{
    pollWorker();
    if (m_pWorker) {
        setStatus("Updating password...");
        return;
    }
    setStatus("Updating");
    if (!validate())
        return;
    comm::PasswordChangeRequest request;
    request.deviceAddress = m_deviceAddress;
    request.firstRegister = m_firstRegister;
    request.secondRegister = m_secondRegister;
    request.oldPassword = textOf(m_pOldPassword);
    request.newPassword = textOf(m_pNewPassword);
    // Copied before the request is moved into the worker. takeOverResult needs the value that was
    // sent, and the user can edit the fields while the worker runs.
    m_pendingPassword = request.newPassword;
    m_pProgress->setValue(0);
    // The thread starts inside the worker's constructor. Both callbacks capture this dialog and
    // touch its widgets, so the worker has to be joined before the dialog's members go; the
    // destructor sees to that.
    m_pWorker = std::make_unique<comm::CPasswordChangeWorker>(
        std::move(request), *m_pUiThread, m_leaseLink, [this](int percent) { m_pProgress->setValue(percent); },
        [this](int result) { onWorkerFinished(result); });
}

// The first failing check decides the text. The test for an empty new password is needed beside
// the comparison, since two empty edits are equal and would pass it. Length is not tested, as the
// edits themselves stop at the limit.
bool CPasswordChangeDlg::validate()
{
    const char* failure = nullptr;
    if (m_pOldPassword->text().isEmpty())
        failure = "Old password can't be empty.";
    else if (m_pNewPassword->text().isEmpty())
        failure = "New password can't be empty.";
    else if (m_pVerifyPassword->text() != m_pNewPassword->text())
        failure = "New password and verify is not equal.";
    else if (!m_registersSet)
        failure = "Not all register is initialized.";
    if (failure != nullptr)
        setStatus(failure);
    return failure == nullptr;
}

void CPasswordChangeDlg::onWorkerFinished(int result)
{
    // Runs while the worker waits for it: it must not wait for the worker.
    setStatus(resultText(result));
    // The edit shows the password the meter now holds, ready for a further change;
    // m_storedPassword and m_changed follow in takeOverResult once the worker is joined.
    if (result == comm::CPasswordChangeWorker::kSucceeded)
        m_pOldPassword->setText(QString::fromStdString(m_pendingPassword));
    // A zero timer runs the poll from the event loop, after this call has returned and released
    // the worker. The worker stores its state before it reports, so the poll finds it no longer
    // Running.
    QTimer::singleShot(0, this, &CPasswordChangeDlg::pollWorker);
}

void CPasswordChangeDlg::pollWorker()
{
    if (m_pWorker && m_pWorker->state() != comm::CPasswordChangeWorker::State::Running)
        finishWorker();
}

// The stop request must come before the join: it lets the worker leave its waits early, including
// one for a report to the UI thread. Calling this without a worker does nothing.
void CPasswordChangeDlg::stopWorker()
{
    if (!m_pWorker)
        return;
    m_pWorker->requestStop();
    finishWorker();
}

// Needs an existing worker. The join comes first because result() reads as kSucceeded while the
// worker is still running, and the result is copied out before reset destroys its owner.
void CPasswordChangeDlg::finishWorker()
{
    m_pWorker->join();
    const int result = m_pWorker->result();
    m_pWorker.reset();
    takeOverResult(result);
}

// A stop leaves the status text as it is. Success counts even when a stop was requested, since the
// worker returns kSucceeded once the second write went through, whatever was asked of it
// afterwards.
void CPasswordChangeDlg::takeOverResult(int result)
{
    if (result != comm::CPasswordChangeWorker::kStopped)
        setStatus(resultText(result));
    if (result != comm::CPasswordChangeWorker::kSucceeded)
        return;
    m_storedPassword = m_pendingPassword;
    m_pOldPassword->setText(QString::fromStdString(m_storedPassword));
    m_changed = true;
}

// With no worker left the dialog may close without a question. On No the worker carries on and the
// dialog stays open.
bool CPasswordChangeDlg::confirmExit()
{
    pollWorker();
    if (!m_pWorker)
        return true;
    if (showMessage(kExitQuestion, MessageIcon::Question, MessageButtons::YesNo, "Information") != MessageAnswer::Yes)
        return false;
    // The question's own event loop may have seen the worker end already.
    stopWorker();
    return true;
}

// Both ways out pass through confirmExit, so neither can close the dialog over a running worker
// without asking. Qt's close box handling ends in reject as well.
void CPasswordChangeDlg::accept()
{
    if (confirmExit())
        QDialog::accept();
}

void CPasswordChangeDlg::reject()
{
    if (confirmExit())
        QDialog::reject();
}

void CPasswordChangeDlg::setStatus(const std::string& text)
{
    m_pStatus->setPlainText(QString::fromStdString(text));
}

namespace {

constexpr const char* kDeviceInfoCaption = "Dev. info. error";
constexpr const char* kNoFolderText = "pIFold == NULL";
constexpr const char* kNotFlowMeterText = "!((CDriveFolder*)pFolder)->isFlowMeterPersona()";
constexpr const char* kNoPasswordParameterText =
    "Error in description file \n Device password Id declared but no device password ID found";
constexpr const char* kUpdateFailedText = "Calvora failed to update password.";
constexpr const char* kUpdateFailedCaption = "Error information";

// The search starts with the folder itself, so selecting the device folder works like selecting
// something below it. Null when the chain of parents ends without a device.
CProjectDriveFolder* deviceFolderOf(IFolder* folder)
{
    for (; folder != nullptr; folder = folder->getParent()) {
        if (auto* device = dynamic_cast<CProjectDriveFolder*>(folder))
            return device;
    }
    return nullptr;
}

// The old password is written to the first register and the new one to the second. The values stay
// as the description gives them; the worker turns them into wire addresses, for example 400168
// into 167.
struct PasswordRegisters {
    int maxLength = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Throws when the description lacks a parameter or property the change needs.
PasswordRegisters passwordRegistersOf(CProjectDriveFolder& device)
{
    const std::locale classic = std::locale::classic();
    // Passing the id through a number drops leading zeros and blanks, so "007" is looked up as
    // "7". A text without digits at its start becomes "0".
    const std::string id = std::to_string(std::atoi(device.getPersona().getPasswordParameterId().c_str()));
    IParameter* password = device.findParameterID(id);
    IParameter* newPassword = device.findParameterID(kNewPasswordParameterId);
    if (password == nullptr || newPassword == nullptr)
        throw std::range_error("no password parameter");
    PasswordRegisters registers;
    // std::stoi throws when "Max" does not begin with a number. The caller catches that like a
    // missing parameter and shows the same message.
    registers.maxLength = std::stoi(password->getProperty("Max", classic).getString());
    registers.first = password->getProperty("Modbus Register", classic).getInt();
    registers.second = newPassword->getProperty("Modbus Register", classic).getInt();
    return registers;
}

// The lambda holds the driver by reference, and the dialog with its worker ends within this
// function, so the lease function is not used after it returns.
void runPasswordChange(CProjectDriveFolder& device, const PasswordRegisters& registers, QWidget* pParent)
{
    comm::CDriverManager& drivers = comm::CDriverManager::instance();
    comm::CModbusIrdaDriver& irda = drivers.getIrdaDriver();
    persona::CFlowMeterPersona& persona = device.getPersona();
    CPasswordChangeDlg dialog(
        drivers.getUiThread(), [&irda](std::chrono::milliseconds timeout) { return irda.leaseLink(timeout); }, pParent);
    dialog.setup(persona.isPasswordEntered() ? persona.getEnteredPassword() : std::string(), registers.maxLength,
                 static_cast<std::uint8_t>(device.getDeviceAddress()), registers.first, registers.second);
    dialog.exec();
    // The end of the command ends a worker too, and keeps what the meter took.
    dialog.stopWorker();
    // Read after stopWorker, because joining the worker is what sets the new password. Without a
    // successful change the persona keeps its entered password.
    if (const std::optional<std::string> newPassword = dialog.getNewPassword())
        persona.setEnteredPassword(*newPassword);
}

} // namespace

// The two try blocks separate the messages: a failure while reading the description is reported as
// a description error, one during the dialog as a failed update. Standard exceptions from either
// step end here rather than reaching the caller.
void changeDevicePassword(IFolder* selected, QWidget* pParent)
{
    if (selected == nullptr) {
        showMessage(kNoFolderText, MessageIcon::None, MessageButtons::Ok, kDeviceInfoCaption);
        return;
    }
    CProjectDriveFolder* device = deviceFolderOf(selected);
    if (device == nullptr || !device->isFlowMeter()) {
        showMessage(kNotFlowMeterText, MessageIcon::None, MessageButtons::Ok, kDeviceInfoCaption);
        return;
    }
    PasswordRegisters registers;
    try {
        registers = passwordRegistersOf(*device);
    } catch (const std::exception&) {
        showMessage(kNoPasswordParameterText);
        return;
    }
    try {
        runPasswordChange(*device, registers, pParent);
    } catch (const std::exception&) {
        showMessage(kUpdateFailedText, MessageIcon::Error, MessageButtons::Ok, kUpdateFailedCaption);
    }
}

} // namespace gui
