/*
 * Reads and writes the selected cells of a parameter grid over a fieldbus and stores edited cells
 * in the document. A transfer command turns the selection into requests, checks them, and hands
 * them to runTransfer, which opens the progress window, queues the first batch and gives control
 * to a pump. Answers arrive in receive, which advances the run and calls wake; the pump calls wake
 * as well, so stopping, progress and closing are decided in one place. run_ exists only during a
 * transfer and doubles as the busy flag. Grid row 0 is the heading, so data rows are one above the
 * model's.
 */
#include "transfer_grid_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <locale>
#include <optional>
#include <stdexcept>

#include "application_locale.h"
#include "command_ids.h"
#include "command_router.h"
#include "context_menu_popup.h"
#include "document.h"
#include "document_modified.h"
#include "fieldbus_driver.h"
#include "grid_context_menu.h"
#include "parameter_folder.h"
#include "parameter_response.h"
#include "project_drive_folder.h"
#include "project_parameter_folder.h"
#include "selected_cell_requests.h"
#include "selected_write.h"
#include "shared_setup_value.h"
#include "property.h"
#include "receiver_registry.h"
#include "string_ids.h"
#include "string_table.h"
#include "transfer_pump.h"
#include "transfer_run.h"
#include "transfer_visitor.h"

namespace gui {

namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// lambda takes unsigned char since std::tolower is undefined for negative values, which a plain
// char above 127 can be.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Builds the key under which getProperty finds a setup's value: 2 gives "Setup 2".
std::string setupProperty(int setup)
{
    return "Setup " + std::to_string(setup);
}

// Only the first %d is replaced, and a pattern without one comes back unchanged. No printf-style
// call is involved, so other percent signs in the pattern are harmless.
std::string formatCount(const char* pattern, int count)
{
    std::string text = pattern;
    const auto at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(count));
    return text;
}

} // namespace

// The handle, not a pointer to the window, accompanies each request to the drivers; receive
// compares it with that of a response to tell its own answers from others.
CTransferGridWindow::CTransferGridWindow(QWidget* parent)
    : CParameterFolderWindow(parent), handle_(comm::CReceiverRegistry::instance().registerReceiver(this))
{
    // The grid shows its own menus on the right button's release.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // Mouse events over the headings go to the header's viewport, never to mouseReleaseEvent, so
    // eventFilter has to pick them up there.
    horizontalHeader()->viewport()->installEventFilter(this);
}

// The selection marks are not recorded here: the pane may delete the window
// after its folder went (a project loaded over it).
CTransferGridWindow::~CTransferGridWindow()
{
    comm::CReceiverRegistry::instance().unregisterReceiver(handle_);
}

void CTransferGridWindow::releaseFolder()
{
    CParameterFolderWindow::releaseFolder();
    // The requests name parameters of the folder: none may go out once the
    // folder may be gone, and no answer finds a cell any more.
    if (run_ && getProgressWindow() != nullptr && !run_->isStopped()) {
        // run_ is stopped but not reset: runTransfer is still using it and resets it once the pump
        // returns. The wake that follows reports the end even if no further answer arrives.
        stopTransfer();
        wake();
    }
    folder_ = nullptr;
}

// The class name check comes before any change, so a refused folder leaves parent and geometry as
// they were. It is also what justifies the static_cast. A null parent keeps the window where it
// is.
QWidget* CTransferGridWindow::bindView(QWidget* parent, IFolder* folder, std::string_view className)
{
    if (folder == nullptr || folder->getClassName() != className)
        throw std::logic_error("Invalid folder passed to updateView");
    if (parent != nullptr) {
        setParent(parent);
        setGeometry(parent->rect());
    }
    folder_ = static_cast<CParameterFolder*>(folder);
    return this;
}

CProjectDriveFolder* CTransferGridWindow::getDeviceFolder() const
{
    return folder_ == nullptr ? nullptr : CTransferVisitor::deviceFolderOf(folder_->getParent());
}

// ---- responses -------------------------------------------------------------

void CTransferGridWindow::receive(const IMessage& message)
{
    // Messages of other types make the cast yield null; they go to the base class and leave the
    // run alone.
    const auto* response = dynamic_cast<const comm::IParameterResponse*>(&message);
    const bool ofRun = run_ && response != nullptr && response->getReceiverHandle() == handle_;
    if (!ofRun || !sayPortFailure(*response))
        CParameterFolderWindow::receive(message);
    if (ofRun) {
        // The tally must hear of the answer before wake runs, because wake may find the run over
        // and ask codeSent for the closing lines.
        if (codes_)
            codes_->onWriteResponse(*response);
        run_->onResponse(response->succeeded());
        wake();
    }
}

// True means the failure is dealt with here and the base class must not see the response.
// Successes, and failures that give no port failure line, return false.
bool CTransferGridWindow::sayPortFailure(const comm::IParameterResponse& response)
{
    CSetupParameter* batch = run_->batchRequest();
    if (response.succeeded() || batch == nullptr)
        return false;
    if (run_->isDriverAbandoned(batch->getParameter().getDriverId()))
        return true; // its reason was said once
    const std::optional<std::string> line =
        CTransferVisitor::portFailureLine(*run_, handle_, failedRequestLine(response));
    if (!line)
        return false;
    if (IProgressWindow* window = getProgressWindow())
        window->addMessage(*line);
    return true;
}

// ---- commands --------------------------------------------------------------

bool CTransferGridWindow::onCommand(CommandId id)
{
    try {
        switch (id) {
        case cmd::kReadSelectedParams:
            onReadSelectedParams();
            return true;
        case cmd::kWriteSelectedParams:
            onWriteSelectedParams();
            return true;
        case cmd::kCopy:
            // Copy, paste and remove column repeat their enabling test here; the read and write
            // handlers test run_ and the selection themselves.
            if (onUpdateCopy())
                onCopy();
            return true;
        case cmd::kPaste:
            if (onUpdatePaste())
                onPaste();
            return true;
        case cmd::kRemoveColumn:
            if (onUpdateRemoveColumn())
                onRemoveColumn();
            return true;
        case cmd::kCustomizeColumns:
            onCustomizeColumns();
            return true;
        default:
            return false;
        }
    } catch (const std::exception& error) {
        // The command was recognised even though it failed, so control falls through to the final
        // return true.
        showMessage(error.what(), MessageIcon::Error);
    }
    return true;
}

bool CTransferGridWindow::onUpdateCommand(CommandId id, CCommandState& state)
{
    switch (id) {
    case cmd::kReadSelectedParams:
    case cmd::kWriteSelectedParams:
        state.enable(!run_ && onUpdateReadWriteSelected());
        return true;
    case cmd::kCopy:
        state.enable(onUpdateCopy());
        return true;
    case cmd::kPaste:
        state.enable(onUpdatePaste());
        return true;
    case cmd::kRemoveColumn:
        state.enable(onUpdateRemoveColumn());
        return true;
    case cmd::kCustomizeColumns:
        state.enable(!run_);
        return true;
    default:
        return false;
    }
}

bool CTransferGridWindow::onUpdateReadWriteSelected() const
{
    const std::vector<int> rows = getSelectedRows();
    const std::vector<int> columns = getSelectedColumns();
    if (rows.empty() || columns.empty())
        return false;
    // The heading row alone offers nothing to transfer; rows 0 and 3 together pass, as row 3 holds
    // data.
    if (rows.size() == 1 && rows.front() == 0)
        return false;
    const std::string unit = loadResourceString(str::kUnitColumn);
    // One usable column is enough. The unit column is recognised by its heading text rather than
    // by a fixed position.
    return std::any_of(columns.begin(), columns.end(), [&](int column) {
        return column >= kFirstValueColumn && !equalsIgnoringCase(getHeadingText(column), unit);
    });
}

void CTransferGridWindow::onReadSelectedParams()
{
    CProjectDriveFolder* device = getDeviceFolder();
    // A set run_ means an earlier runTransfer has not returned yet; starting another would replace
    // the run it is working with.
    if (folder_ == nullptr || run_ || device == nullptr)
        return;
    // The requests are worked out first: rows of two meters that a request
    // cannot tell apart are refused before any meter is asked anything.
    const int readOption = readOption_ ? readOption_() : getDocument().getReadOption();
    ReadSelectedRequests selected = readSelectedRequests(*this, rowMap(), {readOption, readsWriteOnly()});
    if (const std::string refusal = sharedAddressRefusal(selected.meters, SelectedTransfer::Read); !refusal.empty()) {
        showMessage(refusal, MessageIcon::Warning);
        return;
    }
    if (identifiesBeforeRead() && !identifyMeter(*device, readTitle()))
        return;
    if (getSelectedRows().empty())
        return;
    const int writeOnly = selected.writeOnlyNotRead;
    std::vector<std::string> doneLines;
    // These lines are only shown by wake after an undisturbed end. With two write-only parameters
    // skipped, "2 write only parameters was not read" precedes the line that reading is done.
    if (reportsReadingDone()) {
        if (writeOnly != 0)
            doneLines.push_back(formatCount("%d write only parameters was not read", writeOnly));
        doneLines.push_back(loadResourceString(str::kReadingDone));
    }
    runTransfer(readTitle(), std::move(selected.requests), false, {}, std::move(doneLines));
}

void CTransferGridWindow::onWriteSelectedParams()
{
    if (folder_ == nullptr || run_ || getSelectedRows().empty())
        return;
    // Each meter with a selected cell is served on its own; the meter the
    // folder lies below only when one of its cells is selected.
    WriteSelectedRequests selected = writeSelectedRequests(*this, rowMap());
    // The plain pointers are collected now because selected.meters is moved into
    // prepareSelectedWrite further down.
    std::vector<CProjectDriveFolder*> meters;
    for (const MeterWrite& meter : selected.meters)
        meters.push_back(meter.meter);
    if (const std::string refusal = sharedAddressRefusal(meters, SelectedTransfer::Write); !refusal.empty()) {
        showMessage(refusal, MessageIcon::Warning);
        return;
    }
    const std::string title = loadResourceString(str::kWritingTitle);
    std::optional<std::vector<CSetupParameter>> requests =
        prepareSelectedWrite(std::move(selected.meters), {title, limitsQuestionIcon(), filtersWrites()});
    // An empty optional ends the command before a progress window opens; an empty vector would
    // still go through a run.
    if (!requests)
        return;
    runTransfer(title, std::move(*requests), true, selected.cantWriteLines, {loadResourceString(str::kWritingDone)});
}

// ---- the transfer ------------------------------------------------------------

void CTransferGridWindow::runTransfer(const std::string& title, std::vector<CSetupParameter> requests, bool forWrite,
                                      const std::vector<std::string>& lines, std::vector<std::string> doneLines)
{
    // Every early return happens before any transfer state is set, so a missing pump or window
    // leaves nothing to undo.
    ITransferPump* pump = getTransferPump();
    if (pump == nullptr)
        return;
    openProgress(title);
    IProgressWindow* window = getProgressWindow();
    if (window == nullptr)
        return;
    // wake reads these members, so they are set before run_ exists. The tally also has to be built
    // from the requests before they are moved into the run.
    forWrite_ = forWrite;
    finished_ = false;
    codes_ = forWrite ? std::make_unique<CCodeWriteTally>(requests) : nullptr;
    doneLines_ = std::move(doneLines);
    const comm::ReceiverHandle handle = handle_;
    // Hands one request to its driver and reports whether it was queued. The handle is captured by
    // value, so the lambda does not depend on this window object.
    auto queue = [forWrite, handle](const CSetupParameter& request) {
        const CParameter& parameter = request.getParameter();
        comm::IFieldbusDriver& driver = transferDriver(parameter.getDriverId());
        const auto address = static_cast<std::uint8_t>(parameter.getDeviceAddress());
        try {
            if (forWrite)
                driver.writeParameter(address, handle, request);
            else
                driver.readParameter(address, handle, request);
        } catch (const std::exception&) {
            return false; // the parameter lacks what the request needs: nothing queued
        }
        return true;
    };
    run_ = std::make_unique<CTransferRun>(
        std::move(requests), loadResourceString(forWrite ? str::kInvalidWriteAddress : str::kInvalidReadAddress), queue,
        [window](const std::string& line) { window->addMessage(line); });
    // With no requests the range is still 0 to 1, and wake then sets position 1, which shows a
    // full bar.
    window->setRange(0, std::max(1, run_->total()));
    for (const std::string& line : lines)
        window->addMessage(line);
    run_->sendNextBatch();
    // The run may be over already, for instance when no request could be queued. No answer would
    // then come to trigger wake, so it is called directly.
    wake();
    pump->run(*window, [this] { wake(); });
    // The run goes before the progress window does, since its line callback holds a bare pointer
    // to that window.
    run_.reset();
    codes_.reset();
    closeProgress();
}

// Requires run_ to be set. Both drivers are asked, as requests may be spread over them: 4 dropped
// by one and 1 by the other give stop(5), five answers the run need not wait for.
void CTransferGridWindow::stopTransfer()
{
    // The drivers count what they dropped under their own locks: a request
    // the worker took meanwhile is answered, one they removed never is.
    const int cancelled = transferDriver(0).cancelRequests(handle_) + transferDriver(1).cancelRequests(handle_);
    run_->stop(cancelled);
}

// May be called at any moment and any number of times: without a run or window it does nothing,
// isStopped prevents a second cancellation, and finished_ lets the closing part run once.
void CTransferGridWindow::wake()
{
    IProgressWindow* window = getProgressWindow();
    if (!run_ || window == nullptr)
        return;
    if (window->isStopRequested() && !run_->isStopped())
        stopTransfer();
    window->setPosition(run_->total() > 0 ? run_->handled() : 1);
    if (run_->isOver() && !finished_) {
        finished_ = true;
        // A stopped run, or one whose port failed, is not reported as done:
        // the user reads what was done and what not.
        const std::vector<std::string> closing = CTransferVisitor::interruptedRunLines(
            CTransferVisitor::outcomeOf(*run_), forWrite_, codes_ ? codes_->codeSent() : std::nullopt);
        if (!closing.empty()) {
            for (const std::string& line : closing)
                window->addMessage(line);
            window->finishAndStayOpen();
            // Returning here skips the done lines and leaves the window open for reading.
            return;
        }
        for (const std::string& line : doneLines_)
            window->addMessage(line);
        window->finish();
        // finish may already have left the window closed, hence the test before asking it to
        // close.
        if (!window->isClosed())
            window->closeIfWanted();
    }
}

// ---- storing edited cells ----------------------------------------------------

void CTransferGridWindow::setCellValue(int row, int column, const TypedValue& value)
{
    CParameter* parameter = rowMap().parameterOf(row);
    const int setup = setupOfHeading(getHeadingText(column));
    if (parameter == nullptr || setup == 0)
        return;
    CProperty& property = parameter->getProperty(setupProperty(setup), applicationLocale());
    const bool changed = storeTypedValueInto(value, property);
    // The cell is refilled even when nothing changed, so it shows the stored form and not the text
    // as typed.
    refillCell(row, column);
    if (changed)
        markDocumentModified();
}

void CTransferGridWindow::setAllSetups(int row, int column, const TypedValue& value,
                                       bool (*showIn)(const std::string& caption))
{
    CParameter* parameter = rowMap().parameterOf(row);
    if (parameter == nullptr)
        return;
    // A heading that names no setup yields 0, and the text is then formed by Setup 1's property; a
    // heading for setup 3 uses Setup 3's.
    const int edited = std::max(1, setupOfHeading(getHeadingText(column)));
    const std::string text = typedValueText(value, parameter->getProperty(setupProperty(edited), applicationLocale()));
    // A value Setup 1 holds already, a text also in another letter case,
    // changes nothing.
    if (!setupOneHolds(*parameter, text)) {
        const SharedSetupStore stored = storeSharedSetupValue(*parameter, text);
        // Refused by one setup: none took it, and the edit ends as any
        // refused edit does.
        if (stored.refusal)
            throw std::range_error(sharedSetupRefusalText(*stored.refusal));
        if (stored.changed())
            markDocumentModified();
    }
    // A column of another property shows what the project holds, never a
    // text it does not hold.
    for (int shown = kFirstValueColumn; shown < columnCount(); ++shown) {
        if (showIn(getHeadingText(shown)))
            refillCell(row, shown);
    }
}

// ---- menus and keys ------------------------------------------------------------

CCommandRouter* CTransferGridWindow::router() const
{
    // A router set explicitly wins. Otherwise only direct children of the top-level window are
    // searched, and the result may be null.
    if (router_ != nullptr)
        return router_;
    return window()->findChild<CCommandRouter*>(QString(), Qt::FindDirectChildrenOnly);
}

QMenu* CTransferGridWindow::showContextMenu(int row, int column, const QPoint& globalPos)
{
    CCommandRouter* commands = router();
    if (commands == nullptr)
        return nullptr;
    // Recorded before the menu is built, so whatever depends on the clicked column already sees
    // the new one. Row -1, the empty area, gets the cell menu.
    if (row == 0)
        setClickedColumn(column);
    QMenu* menu = makeGridContextMenu(row == 0 ? kGridHeaderMenu : kGridCellMenu, *commands, window());
    popUpContextMenu(menu, commands, globalPos);
    return menu;
}

QMenu* CTransferGridWindow::showFocusCellMenu()
{
    const auto [row, column] = getFocusCell();
    if (row < 1 || column < 0)
        return nullptr;
    // Focus row 5 is model row 4. The rectangle is invalid when the cell has no visible place, and
    // then no menu opens.
    const QRect rect = visualRect(model()->index(row - 1, column));
    if (!rect.isValid())
        return nullptr;
    return showContextMenu(row, column, viewport()->mapToGlobal(rect.center()));
}

void CTransferGridWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first, so the menu opens on the state it leaves behind.
    CParameterFolderWindow::mouseReleaseEvent(event);
    if (event->button() != Qt::RightButton)
        return;
    // Exceptions must not travel through Qt's event dispatch, so they end here.
    try {
        const QPoint point = event->position().toPoint();
        const QModelIndex index = indexAt(point);
        showContextMenu(index.isValid() ? index.row() + 1 : -1, index.isValid() ? index.column() : -1,
                        viewport()->mapToGlobal(point));
    } catch (const std::exception&) {
    }
}

bool CTransferGridWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            try {
                const QPoint point = mouse->position().toPoint();
                // logicalIndexAt returns the model's column number even if the user has moved
                // sections, and -1 beyond the last one.
                showContextMenu(0, horizontalHeader()->logicalIndexAt(point),
                                horizontalHeader()->viewport()->mapToGlobal(point));
            } catch (const std::exception&) {
            }
        }
    }
    // The release is still passed on, so the header's own handling is not cut off.
    return CParameterFolderWindow::eventFilter(watched, event);
}

void CTransferGridWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu) {
        try {
            // The key counts as handled only if a menu appeared; otherwise the base class gets it.
            if (showFocusCellMenu() != nullptr)
                return;
        } catch (const std::exception&) {
        }
    }
    CParameterFolderWindow::keyPressEvent(event);
}

} // namespace gui
