#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command_target.h"
#include "message_service.h"
#include "parameter_folder_window.h"
#include "receiver_handle.h"
#include "setup_parameter.h"

class QMenu;

namespace comm {
class IParameterResponse;
}

namespace gui {

class CCodeWriteTally;
class CCommandRouter;
class CProjectDriveFolder;
class CTransferRun;

/// What the grids of a device's parameter folders and of custom folders
/// share: the context menus, the grid's commands on the command route,
/// "Read Selected Params ..." and "Write Selected Params ..." of the
/// selected setup cells, behind a progress window that the installed
/// transfer pump keeps going until the window closes, and the storing of
/// edited cells. The concrete windows say where the two differ.
///
/// A transfer runs entirely inside its command: the command returns only
/// once the progress window was closed. One transfer at a time; the window
/// must not be deleted while its command runs.
class CTransferGridWindow : public CParameterFolderWindow, public ICommandTarget {
public:
    explicit CTransferGridWindow(QWidget* parent = nullptr);
    ~CTransferGridWindow() override;
    CTransferGridWindow(const CTransferGridWindow&) = delete;
    CTransferGridWindow& operator=(const CTransferGridWindow&) = delete;

    CParameterFolder* getFolder() const override { return folder_; }
    /// A transfer under way is stopped as by the progress window's Stop;
    /// then the folder is forgotten.
    void releaseFolder() override;
    void refreshView() override { populateGrid(); }
    void receive(const IMessage& message) override;

    comm::ReceiverHandle getHandle() const { return handle_; }
    bool isTransferRunning() const { return run_ != nullptr; }

    // ICommandTarget: the grid's commands.
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// Enabled when a selected column is a value column other than "Unit"
    /// and the selection is more than the heading row.
    bool onUpdateReadWriteSelected() const;
    void onReadSelectedParams();
    void onWriteSelectedParams();

    /// The device folder above the shown folder, or null.
    CProjectDriveFolder* getDeviceFolder() const;

    /// Where the read option comes from (0 reads the factory setups); by
    /// default the open document's.
    void setReadOptionSource(std::function<int()> source) { readOption_ = std::move(source); }

    /// The router whose actions the context menus show; by default the one
    /// of the main window this grid lies in.
    void setCommandRouter(CCommandRouter* router) { router_ = router; }
    /// Shows context menu 207 (row 0) or 210 for a cell at a screen point;
    /// row 0 also makes `column` the clicked column. The menu, or null
    /// when no router is found.
    QMenu* showContextMenu(int row, int column, const QPoint& globalPos);
    /// The context menu of the focused cell at its centre; null when no cell
    /// has the focus.
    QMenu* showFocusCellMenu();

protected:
    /// Binds the folder when its class name is exactly `className`; any
    /// other throws std::logic_error "Invalid folder passed to updateView".
    QWidget* bindView(QWidget* parent, IFolder* folder, std::string_view className);

    // Where the two windows differ.
    virtual bool identifiesBeforeRead() const = 0;
    /// Write-only parameters are requested like any other (else counted).
    virtual bool readsWriteOnly() const = 0;
    virtual std::string readTitle() const = 0;
    virtual bool reportsReadingDone() const = 0;
    virtual MessageIcon limitsQuestionIcon() const = 0;
    /// Writes go through the folder's write filter.
    virtual bool filtersWrites() const = 0;

    /// Stores an accepted value into the setup property the column's heading
    /// names ("Setup 1" to "Setup 4"), marking the project modified when the
    /// value changed; the cell then shows what the project holds.
    void setCellValue(int row, int column, const TypedValue& value);
    /// The edit of a parameter without per-setup values, accepted for the
    /// setup of `column`: every setup takes the value, or none does
    /// (storeSharedSetupValue: one refusal throws std::range_error naming
    /// the setup), unless Setup 1 holds it already (a text in any letter
    /// case); then the grid columns `showIn` names show what the project
    /// holds.
    void setAllSetups(int row, int column, const TypedValue& value, bool (*showIn)(const std::string& caption));

    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Runs `requests` behind a progress window titled `title`; `lines` are
    /// added first, `doneLines` once the transfer is over.
    void runTransfer(const std::string& title, std::vector<CSetupParameter> requests, bool forWrite,
                     const std::vector<std::string>& lines, std::vector<std::string> doneLines);
    void wake();
    /// Cancels the requests still queued; once a request already on the
    /// line has answered, the window ends with the cancel line and the
    /// count of what was done instead of the done lines.
    void stopTransfer();
    /// A failed request on a port that failed (its device file gone or not
    /// writable): the reason with port, address and meter, said once in
    /// place of the failure lines; that port's remaining requests are
    /// dropped, and its later failures say nothing. False for any other
    /// response.
    bool sayPortFailure(const comm::IParameterResponse& response);
    CCommandRouter* router() const;

    CParameterFolder* folder_ = nullptr;
    comm::ReceiverHandle handle_;
    CCommandRouter* router_ = nullptr;
    std::unique_ptr<CTransferRun> run_;
    std::unique_ptr<CCodeWriteTally> codes_; ///< the configuration codes a write carries
    bool forWrite_ = false;
    bool finished_ = false;
    std::vector<std::string> doneLines_;
    std::function<int()> readOption_;
};

} // namespace gui
