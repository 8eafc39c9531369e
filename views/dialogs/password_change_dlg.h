#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "password_change_worker.h"

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace comm {
class IUiThread;
}

namespace gui {

class IFolder;

/// "Change password": asks for a meter's old access password, the new one
/// and its repetition; Update hands them to a CPasswordChangeWorker, which
/// writes them to the meter over the infrared link while the dialog stays
/// responsive. Progress and the result come back through the invoker and are
/// shown in the progress bar and the status text.
///
/// A running worker is never killed: Exit, Escape and the close box ask
/// whether to exit; Yes asks the worker to stop and waits for it (at most one
/// library call's time-out) before the dialog closes, and the destructor does
/// the same. Whenever a worker is waited for, a change the meter took is taken
/// over, so getNewPassword gives the password the meter holds.
class CPasswordChangeDlg : public QDialog {
    Q_OBJECT

public:
    /// uiThread carries the worker's reports; leaseLink takes the infrared
    /// link for the worker's exchange. Both must outlive the dialog.
    CPasswordChangeDlg(std::shared_ptr<comm::IUiThread> uiThread, comm::CPasswordChangeWorker::LeaseLink leaseLink,
                       QWidget* pParent = nullptr);
    /// Stops a running worker and waits for it.
    ~CPasswordChangeDlg() override;

    /// The device's stored password (shown as the old one), the length limit
    /// of the new-password edits (0: none), the meter's bus address and the
    /// "Modbus Register" of the password parameter and of the new-password
    /// parameter.
    void setup(const std::string& currentPassword, int maxLength, std::uint8_t deviceAddress,
               std::int32_t firstRegister, std::int32_t secondRegister);

    /// The new password once a change succeeded, else nothing.
    std::optional<std::string> getNewPassword() const;
    /// Whether a worker exists (started and not yet waited for).
    bool isUpdating() const { return m_pWorker != nullptr; }

    /// Exit: see the class comment.
    void accept() override;
    /// Escape and the close box: as Exit.
    void reject() override;

    /// Update: starts a worker unless one exists or the edits are not valid.
    void onUpdate();
    /// Takes over the result of a worker that has ended.
    void pollWorker();
    /// Asks a running worker to stop, waits for it and takes over its result.
    void stopWorker();
    /// Checks the edits; a failure puts its text into the status.
    bool validate();

    /// The status text of a worker result; empty for an unknown one.
    static std::string resultText(int result);

private:
    /// Asks whether to leave while a worker runs; on Yes stops it. True when
    /// the dialog may close.
    bool confirmExit();
    /// Joins the worker and takes over its result.
    void finishWorker();
    void takeOverResult(int result);
    void onWorkerFinished(int result);
    void setStatus(const std::string& text);

    std::shared_ptr<comm::IUiThread> m_pUiThread;
    comm::CPasswordChangeWorker::LeaseLink m_leaseLink;

    QLineEdit* m_pOldPassword = nullptr;
    QLineEdit* m_pNewPassword = nullptr;
    QLineEdit* m_pVerifyPassword = nullptr;
    QPlainTextEdit* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pExit = nullptr;

    std::string m_storedPassword;
    int m_maxLength = 0;
    bool m_registersSet = false;
    bool m_changed = false;
    std::uint8_t m_deviceAddress = 0;
    std::int32_t m_firstRegister = 0;
    std::int32_t m_secondRegister = 0;
    /// The new password of the running worker.
    std::string m_pendingPassword;
    std::unique_ptr<comm::CPasswordChangeWorker> m_pWorker;
};

/// The main frame's "Change password" for the selected folder: finds the
/// meter's device folder above it, its password parameter and parameter "98"
/// in its description, runs the dialog modally on the program's infrared
/// driver and, when the meter took a new password, stores it as the device's
/// entered password (in memory only). Problems end the command with a
/// message.
void changeDevicePassword(IFolder* selected, QWidget* pParent = nullptr);

} // namespace gui
