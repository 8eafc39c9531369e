#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document_visitor.h"
#include "fieldbus_driver.h"
#include "ifolder.h"
#include "message_receiver.h"
#include "progress_window.h"
#include "receiver_handle.h"
#include "setup_parameter.h"
#include "transfer_run.h"

namespace gui {

class CProjectDriveFolder;

/// What the read and the write visitor share: the visited folder and whether
/// a transfer applies to it (a device folder, or a parameter folder with a
/// device folder above it), the registration as a receiver of driver
/// responses, and one run behind a progress window that the installed pump
/// keeps going until the window closes. One transfer at a time: a command
/// that arrives while a run is under way does nothing.
class CTransferVisitor : public IDocumentVisitor, public comm::CMessageReceiver {
public:
    ~CTransferVisitor() override;
    CTransferVisitor(const CTransferVisitor&) = delete;
    CTransferVisitor& operator=(const CTransferVisitor&) = delete;

    void visitProjectFolder(CProjectFolder& folder) override;
    void visitProjectDriveFolder(CProjectDriveFolder& folder) override;
    void visitCustomParameterFolder(CCustomParameterFolder& folder) override;
    void visitProjectParameterFolder(CProjectParameterFolder& folder) override;
    void visitGenericFolder(CGenericFolder& folder) override;
    void visitFileFolder(CFileFolder& folder) override;
    void visitModbusDriverFolder(CModbusDriverFolder& folder) override;

    comm::ReceiverHandle getHandle() const { return handle_; }
    bool isTransferAllowed() const { return transferAllowed_; }
    bool isRunning() const { return running_; }
    /// Whether any visitor's transfer is under way: one transfer at a time,
    /// also when a command reaches another visitor from inside a response.
    static bool isTransferUnderWay();

    /// The device folder at or above `folder`, or null.
    static CProjectDriveFolder* deviceFolderOf(IFolder* folder);

    /// How a run ended, for the closing lines.
    struct RunOutcome {
        bool stopped = false;    ///< the user pressed "Stop"
        bool portFailed = false; ///< a port failed and its requests were dropped
        int total = 0;           ///< requests of the run
        int succeeded = 0;       ///< requests the meters confirmed
    };
    static RunOutcome outcomeOf(const CTransferRun& run);
    /// The closing lines of a run the user stopped or whose port failed:
    /// "Operation canceled by the user." after a Stop, then how many
    /// parameters were read (written) and how many not, and for a write that
    /// carried a configuration code whether it reached the meter (`codeSent`;
    /// nothing when it carried none). No line for a run that went to its end.
    static std::vector<std::string> interruptedRunLines(const RunOutcome& outcome, bool forWrite,
                                                        std::optional<bool> codeSent);
    /// When the port of the batch answering in `run` has failed (its device
    /// file is gone or cannot be written): `line` (the system's own text),
    /// then which meter, port and address and why; the driver's requests of
    /// `handle` are dropped and the run passes over its later batches.
    /// Nothing when the port may still serve.
    static std::optional<std::string> portFailureLine(CTransferRun& run, comm::ReceiverHandle handle,
                                                      const std::string& line);

protected:
    CTransferVisitor();

    IFolder* visitedFolder() const { return folder_; }
    void setVisitedFolder(IFolder* folder) { folder_ = folder; }

    /// Reads and checks the identification of the device of `folder` behind
    /// a progress window titled with string `title`, which the transfer then
    /// takes over. Shows string 33202 and returns false when the device does
    /// not answer or differs; returns false without a message when the user
    /// pressed "Stop".
    bool checkIdentification(IFolder* folder, unsigned int title);

    /// Runs `requests` behind a progress window titled with string `title`.
    /// `queue` queues one request (false: skipped). Returns false when no
    /// window could be made (nothing was sent), else true once the window
    /// closed; `stopped` tells whether "Stop" ended the run.
    bool runTransfer(unsigned int title, std::vector<CSetupParameter> requests, unsigned int invalidAddressText,
                     const CTransferRun::Queue& queue, bool& stopped);

    /// Feeds one response of the running transfer.
    void responseArrived(bool succeeded);

    /// The line for a failed request of the batch answering now: `line` (the
    /// system's own text), then which meter, port and address and why
    /// (`errorText`, the result code's text). When the port itself failed
    /// (its device file is gone or cannot be written) the reason is the
    /// port's, and the rest of that port's requests is dropped, not each
    /// tried and listed again: later failures on it give no line (nothing).
    std::optional<std::string> failureLine(const std::string& line, const std::string& errorText);

    /// Called once when the run is over, before the window is finished:
    /// adds the lines the user must read. True keeps the window open even
    /// when the user chose to close it when the work is finished.
    virtual bool reportRunOver(IProgressWindow& window, const RunOutcome& outcome);
    /// The open progress window, or null.
    IProgressWindow* progressWindow() const { return window_.get(); }

private:
    void wake();

    IFolder* folder_ = nullptr;
    comm::ReceiverHandle handle_;
    bool transferAllowed_ = false;
    bool running_ = false;
    bool finished_ = false;
    std::unique_ptr<IProgressWindow> window_;
    std::unique_ptr<CTransferRun> run_;
};

/// The driver of a driver id (the program's driver manager).
comm::IFieldbusDriver& transferDriver(int driverId);

} // namespace gui
