/*
 * Carries a set of requests between a project folder and its meter. Visiting a folder stores it
 * and decides whether a transfer may start; runTransfer then sends the requests batch by batch
 * through a CTransferRun while the pump runs the progress window. Answers enter through
 * responseArrived, which advances the run and calls wake; wake moves the bar, passes a stop on to
 * the drivers and ends the run. run_ and window_ are set only while runTransfer is at work, so the
 * methods called back from outside test for null first.
 */
#include "transfer_visitor.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "custom_parameter_folder.h"
#include "file_folder.h"
#include "generic_folder.h"
#include "grid_row_map.h"
#include "link_failure_text.h"
#include "modbus_driver_folder.h"
#include "project_folder.h"
#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "message_service.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "receiver_registry.h"
#include "string_ids.h"
#include "string_table.h"
#include "transfer_identification.h"
#include "transfer_pump.h"

namespace gui {

namespace {
// Shared by all visitors, so a transfer of one keeps the others from starting. It is a plain bool
// with no lock: set and ask it on one thread.
bool g_transferUnderWay = false;

/// Marks a transfer under way for as long as it lives, on every way out.
class CTransferUnderWay {
public:
    CTransferUnderWay() { g_transferUnderWay = true; }
    // Clears the flag without counting, so a second, nested object would clear it too early;
    // runTransfer tests the flag before it makes one.
    ~CTransferUnderWay() { g_transferUnderWay = false; }
    CTransferUnderWay(const CTransferUnderWay&) = delete;
    CTransferUnderWay& operator=(const CTransferUnderWay&) = delete;
};
} // namespace

bool CTransferVisitor::isTransferUnderWay()
{
    return g_transferUnderWay;
}

comm::IFieldbusDriver& transferDriver(int driverId)
{
    return comm::CDriverManager::instance().getDriver(driverId);
}

// The registry is given this object's address, so the destructor has to take it out again.
CTransferVisitor::CTransferVisitor() : handle_(comm::CReceiverRegistry::instance().registerReceiver(this)) {}

CTransferVisitor::~CTransferVisitor()
{
    comm::CReceiverRegistry::instance().unregisterReceiver(handle_);
}

void CTransferVisitor::visitProjectFolder(CProjectFolder& folder)
{
    // Each visit sets both fields, so that nothing is left over from the folder visited before.
    folder_ = &folder;
    transferAllowed_ = false;
}
void CTransferVisitor::visitProjectDriveFolder(CProjectDriveFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = true;
}
// A parameter folder reaches its meter through the device folder above it;
// a project file may hold one with none, which no transfer can serve.
void CTransferVisitor::visitCustomParameterFolder(CCustomParameterFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = deviceFolderOf(&folder) != nullptr;
}
void CTransferVisitor::visitProjectParameterFolder(CProjectParameterFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = deviceFolderOf(&folder) != nullptr;
}
void CTransferVisitor::visitGenericFolder(CGenericFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = false;
}
void CTransferVisitor::visitFileFolder(CFileFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = false;
}
void CTransferVisitor::visitModbusDriverFolder(CModbusDriverFolder& folder)
{
    folder_ = &folder;
    transferAllowed_ = false;
}

// Climbs from the folder itself, so a drive folder yields itself and a null folder yields null.
// The class name is compared first because the static_cast checks nothing.
CProjectDriveFolder* CTransferVisitor::deviceFolderOf(IFolder* folder)
{
    for (IFolder* current = folder; current != nullptr; current = current->getParent())
        if (current->getClassName() == CProjectDriveFolder::kClassName)
            return static_cast<CProjectDriveFolder*>(current);
    return nullptr;
}

bool CTransferVisitor::checkIdentification(IFolder* folder, unsigned int title)
{
    CProjectDriveFolder* device = deviceFolderOf(folder);
    // Stays -1 when no device folder is found; the device test below then picks the plain text,
    // because failureText needs the device's driver and address.
    int result = -1;
    if (device != nullptr)
        result = CTransferIdentification::identify(loadResourceString(title), device->getDriverId(),
                                                   device->getDeviceAddress(), device->getPersona());
    // The user ended the wait himself, so there is nothing to tell him; the caller still has to
    // give up.
    if (result == CTransferIdentification::kStopped)
        return false;
    if (result == CTransferIdentification::kRefused || (result != 0 && device == nullptr))
        showMessage(loadResourceString(str::kConnectionFailed), MessageIcon::None, MessageButtons::Ok);
    else if (result != 0)
        showMessage(CTransferIdentification::failureText(device->getDriverId(), device->getDeviceAddress(), result),
                    MessageIcon::None, MessageButtons::Ok);
    return result == 0;
}

// Returns whether a run took place, not whether its requests succeeded; a stop by the user also
// returns true and is told through stopped.
bool CTransferVisitor::runTransfer(unsigned int title, std::vector<CSetupParameter> requests,
                                   unsigned int invalidAddressText, const CTransferRun::Queue& queue, bool& stopped)
{
    stopped = false;
    // Must come before the guard below: a guard made for a refused call would clear the flag of
    // the transfer that is still running.
    if (g_transferUnderWay)
        return false;
    const CTransferUnderWay underWay;
    ITransferPump* pump = getTransferPump();
    window_ = makeProgressWindow();
    if (!window_ || pump == nullptr || !window_->create()) {
        window_.reset();
        return false;
    }
    window_->setTitle(loadResourceString(title));
    running_ = true;
    finished_ = false;
    IProgressWindow* window = window_.get();
    // The log keeps a bare pointer to the window, so the run must send nothing more once window_
    // is reset.
    run_ = std::make_unique<CTransferRun>(std::move(requests), loadResourceString(invalidAddressText), queue,
                                          [window](const std::string& line) { window->addMessage(line); });
    // An empty run gets the range 0 to 1 and the position 1, which shows a full bar instead of an
    // empty range.
    window_->setRange(0, run_->total() > 0 ? run_->total() : 1);
    run_->sendNextBatch();
    // With no requests, or with all of them skipped, no response will ever call wake; this call
    // ends such a run.
    wake();
    pump->run(*window_, [this] { wake(); });
    // Read before run_ is reset below, which takes the answer with it.
    stopped = run_->isStopped();
    window_->setPosition(run_->total() > 0 ? run_->handled() : 1);
    window_.reset();
    run_.reset();
    running_ = false;
    return true;
}

// Called after each response and handed to the pump too, so it must bear repeating: isStopped()
// lets the cancelling happen once, finished_ the closing report.
void CTransferVisitor::wake()
{
    if (!run_ || !window_)
        return;
    if (window_->isStopRequested() && !run_->isStopped()) {
        // The drivers count what they dropped under their own locks: a request
        // the worker took meanwhile is answered, one they removed never is.
        const int cancelled = transferDriver(0).cancelRequests(handle_) + transferDriver(1).cancelRequests(handle_);
        // Only the dropped requests are written off. With 5 out and 3 dropped, the run is not over
        // until the other 2 are answered.
        run_->stop(cancelled);
    }
    window_->setPosition(run_->total() > 0 ? run_->handled() : 1);
    // Tested after the stop above, so a stop that leaves nothing outstanding ends the run in the
    // same call.
    if (run_->isOver() && !finished_) {
        finished_ = true;
        if (reportRunOver(*window_, outcomeOf(*run_)))
            window_->finishAndStayOpen();
        else
            window_->finish();
    }
}

// The default adds no lines and lets the window finish; an override returning true keeps it open
// for reading.
bool CTransferVisitor::reportRunOver(IProgressWindow&, const RunOutcome&)
{
    return false;
}

void CTransferVisitor::responseArrived(bool succeeded)
{
    // An answer may come in after runTransfer has dropped its run; it then counts for nothing.
    if (!run_)
        return;
    run_->onResponse(succeeded);
    wake();
}

namespace {

std::string withoutTrailingNewlines(std::string text)
{
    // Takes off line ends in any mix, such as "\r\n", and leaves those inside the text alone.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

/// "\"Meter 1\", port COM1 (/dev/ttyUSB0), address 5": the meter by its
/// folder's name, then where its driver reaches it.
std::string meterPlaceText(CSetupParameter& request)
{
    CParameter& parameter = request.getParameter();
    std::string place = comm::linkPlaceText(parameter.getDriverId(), parameter.getDeviceAddress());
    const CProjectDriveFolder* meter = meterOf(parameter);
    if (meter == nullptr)
        return place;
    // The place now follows the name, so its first letter goes small. The cast is needed because
    // tolower is undefined for negative char values.
    if (!place.empty())
        place.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(place.front())));
    return "\"" + meter->getName() + "\", " + place;
}

// The table's text is the printf format and must take two ints, done before not done; the result
// is cut at 511 bytes.
std::string countLine(unsigned int id, int done, int notDone)
{
    const std::string format = loadResourceString(id);
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format.c_str(), done, notDone);
    return buffer;
}

} // namespace

CTransferVisitor::RunOutcome CTransferVisitor::outcomeOf(const CTransferRun& run)
{
    return {run.isStopped(), run.hasAbandonedDriver(), run.total(), run.succeeded()};
}

std::vector<std::string> CTransferVisitor::interruptedRunLines(const RunOutcome& outcome, bool forWrite,
                                                               std::optional<bool> codeSent)
{
    std::vector<std::string> lines;
    if (!outcome.stopped && !outcome.portFailed)
        return lines;
    if (outcome.stopped)
        lines.push_back(loadResourceString(str::kCancelledByUser));
    // Counts everything without success: failed, skipped and cancelled alike. With 12 requests and
    // 9 successes the line says 9 and 3.
    const int notDone = outcome.total - outcome.succeeded;
    lines.push_back(countLine(forWrite ? str::kWriteCountLine : str::kReadCountLine, outcome.succeeded, notDone));
    // An empty codeSent means that no code belonged to the run, so nothing is said about it.
    if (forWrite && codeSent)
        lines.push_back(loadResourceString(*codeSent ? str::kCodeSentLine : str::kCodeNotSentLine));
    return lines;
}

std::optional<std::string> CTransferVisitor::portFailureLine(CTransferRun& run, comm::ReceiverHandle handle,
                                                             const std::string& line)
{
    // The first request of the latest batch speaks for all of it, since a batch holds one driver
    // and one address.
    CSetupParameter* batch = run.batchRequest();
    if (batch == nullptr)
        return std::nullopt;
    const int driverId = batch->getParameter().getDriverId();
    const std::optional<std::string> portFailure = comm::portFailureReason(driverId);
    if (!portFailure)
        return std::nullopt;
    std::string text = line + ": " + meterPlaceText(*batch) + ": " + *portFailure;
    // The driver's count of dropped requests goes to the run, which writes them off; left
    // outstanding, they would keep it from ending.
    run.abandonDriver(driverId, transferDriver(driverId).cancelRequests(handle));
    return text;
}

// Call this before responseArrived: that may send the next batch, and batchRequest() would then
// name another meter than the one that failed. An empty result means that nothing is to be logged.
std::optional<std::string> CTransferVisitor::failureLine(const std::string& line, const std::string& errorText)
{
    CSetupParameter* batch = run_ ? run_->batchRequest() : nullptr;
    if (batch == nullptr)
        return line;
    if (run_->isDriverAbandoned(batch->getParameter().getDriverId()))
        return std::nullopt; // its reason was said once
    if (std::optional<std::string> portFailed = portFailureLine(*run_, handle_, line))
        return portFailed;
    return line + ": " + meterPlaceText(*batch) + ": " + withoutTrailingNewlines(errorText);
}

} // namespace gui
