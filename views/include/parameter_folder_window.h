#pragma once

#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "folder_view.h"
#include "grid_clipboard.h"
#include "grid_editor_launcher.h"
#include "grid_row_map.h"
#include "grid_selection.h"
#include "message_receiver.h"
#include "progress_window.h"
#include "typed_value_check.h"

namespace comm {
class CParameterReadResponse;
class CParameterWriteResponse;
class IParameterResponse;
} // namespace comm

namespace gui {

class CParameter;
class CParameterFolder;
class IParameter;

/// The grid that shows a parameter folder: one row per shown parameter, one
/// column per visible column of the folder's column model. Grid coordinates
/// count the header as row 0, so grid row r is table row r - 1. Every fill
/// makes the row map (rowMap) from grid rows to the folder's entries; every
/// command on rows and every device response goes through it. Values are
/// edited in place (the document's inline switch) or in the editor dialog of
/// their value class (CGridEditorLauncher); Copy and Paste are
/// CGridClipboard's.
///
/// Concrete windows supply the folder and store edited cells into their
/// parameters (getFolder, onCellEdited).
class CParameterFolderWindow : public QTableWidget,
                               public IFolderView,
                               public comm::CMessageReceiver,
                               public IGridSelection {
public:
    static constexpr int kIdColumn = 0;
    static constexpr int kFirstValueColumn = 2;
    static constexpr int kRowHeight = 18;

    explicit CParameterFolderWindow(QWidget* parent = nullptr);
    ~CParameterFolderWindow() override;

    virtual CParameterFolder* getFolder() const = 0;
    /// An editor accepted `value` for a cell: the window stores it into the
    /// parameter, the cell then shows what the project holds.
    virtual void onCellEdited(int row, int column, const TypedValue& value) = 0;

    void activate() override;
    /// No editor dialog opens any more; a window that holds its folder
    /// forgets it too.
    void releaseFolder() override;
    void receive(const IMessage& message) override;

    /// Rebuilds the whole grid from the folder.
    void populateGrid();
    bool passesFilter(int index) const;
    static bool isHidden(IParameter& parameter);
    void reselectSetupCells();
    int getSelectedRows(std::vector<int>& out) const;
    int getSelectedColumns(std::vector<int>& out) const;
    /// The first data row whose ID text equals `id` byte for byte, or -1: a
    /// question about the shown texts. Commands and responses find their
    /// rows through the row map, since meters may share IDs.
    int findRowById(const std::string& id) const;
    /// The folder entry behind each data row, as the last fill made it.
    const CGridRowMap& rowMap() const { return rows_; }
    /// A value cell (column 2 and up) of a data row shows again what the
    /// project holds for it, with the text, colour and read-only rules of a
    /// fill: after an edit that stored nothing, or stored something else
    /// than the cell shows.
    void refillCell(int row, int column);
    /// After `changed` took a new value (an edit, a read or a write answered
    /// in `changingGrid`): in every open grid that holds its folder, the
    /// value cells of every row whose texts follow `changed` (a unit, scale,
    /// offset or limit taken from it, also through another parameter), and
    /// in the other grids those of `changed`'s own rows, show what the
    /// project holds.
    static void refillCellsFollowing(const CParameterFolderWindow& changingGrid, const CParameter& changed);
    /// Every value cell of every other open grid that holds its folder shows
    /// what the project holds: after a change of many values at once (a
    /// paste).
    static void refillOtherOpenGrids(const CParameterFolderWindow& changingGrid);

    /// Inline editing on or off (the document's "Inline Edit" option).
    void setInlineEdit(bool inlineEdit) { inlineEdit_ = inlineEdit; }
    bool isInlineEdit() const { return inlineEdit_; }

    /// How many characters the in-place editor of the cell takes; none
    /// for no limit.
    std::optional<int> inPlaceTypingLimit(int row, int column) const { return editors_.typingLimit(row, column); }

    /// An in-place editor ended with `text`.
    void onEndEditCell(int row, int column, const std::string& text);

    void openProgress(const std::string& caption);
    void closeProgress();
    IProgressWindow* getProgressWindow() const { return progress_.get(); }
    void markSelectedParameters();

    /// Commands of the grid (copy, paste, remove column); the state handlers
    /// say whether each is enabled.
    void onCopy();
    bool onUpdateCopy() const;
    void onPaste();
    bool onUpdatePaste() const;
    void onRemoveColumn();
    bool onUpdateRemoveColumn() const { return clickedColumn_ > 1; }
    /// Opens "Customize Columns" on the folder's column model, then refills
    /// the grid whatever button closed it.
    void onCustomizeColumns();
    void setClickedColumn(int column) { clickedColumn_ = column; }
    int getClickedColumn() const { return clickedColumn_; }
    /// Called when Tab asks for the tree pane; the frame installs it.
    void setTabHandler(std::function<void()> handler) { tabHandler_ = std::move(handler); }

    // The grid facade in grid coordinates.
    int gridRowCount() const { return rowCount() + 1; }
    int gridColumnCount() const { return columnCount(); }
    std::string getCellText(int row, int column) const override;
    void setCellText(int row, int column, const std::string& text);
    QColor getCellTextColour(int row, int column) const;
    void setCellTextColour(int row, int column, const QColor& colour);
    QColor getCellBackground(int row, int column) const;
    void setCellBackground(int row, int column, const QColor& colour);
    bool isCellReadOnly(int row, int column) const;
    void setCellReadOnly(int row, int column, bool readOnly);
    /// A drop-down list cell offers `options`; empty for any other cell.
    QStringList getComboOptions(int row, int column) const;
    bool isComboCell(int row, int column) const;
    /// Whether setText was ever called on the cell since the last fill.
    bool isCellTextSet(int row, int column) const;
    void selectCell(int row, int column, bool selected);
    void setFocusCell(int row, int column);
    std::pair<int, int> getFocusCell() const;

    std::vector<int> getSelectedRows() const override;
    std::vector<int> getSelectedColumns() const override;
    bool isCellSelected(int row, int column) const override;
    std::string getHeadingText(int column) const override;

protected:
    /// The line a failed read or write of the grid adds to the progress
    /// window (after the result's own text, for a read).
    static std::string failedRequestLine(const comm::IParameterResponse& response);

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// Makes the right pane the one the menus' commands go to.
    void takeCommands();
    QTableWidgetItem* cell(int row, int column) const;
    QTableWidgetItem* ensureCell(int row, int column);
    void fillCell(IParameter& entry, bool inStep, int row, int column, const std::string& caption,
                  const std::string& propertyName);
    /// Runs a command's handler for a key and shows its failure as the menu
    /// and toolbar do.
    static void runKeyCommand(const std::function<void()>& command);
    void applyReadResponse(const comm::CParameterReadResponse& response);
    void applyWriteResponse(const comm::CParameterWriteResponse& response);
    std::vector<int> rowsOfResponse(const IParameter& updated) const;
    /// The device parameter the updater changed, or null when it found none.
    static const CParameter* parameterOfResponse(const IParameter& updated);
    void showReadValue(CParameter& parameter, int row, int setup);
    void showSetupCell(CParameter& parameter, int row, int column, const std::string& text, bool inStep);
    void showUnitCell(CParameter& parameter, int row, int column, bool inStep);
    struct SelectedSetupCell {
        const IParameter* entry;
        std::string header;
    };
    std::vector<SelectedSetupCell> selectedSetupCells() const;
    void reselect(const std::vector<SelectedSetupCell>& cells);

    std::unique_ptr<IProgressWindow> progress_;
    int clickedColumn_ = 0;
    bool inlineEdit_ = true;
    std::function<void()> tabHandler_;
    static void registerOpenGrid(CParameterFolderWindow& grid);
    static void unregisterOpenGrid(CParameterFolderWindow& grid);
    /// The rows whose shown texts follow each parameter, made when first
    /// asked after a fill (links stay as the fill found them).
    const std::unordered_multimap<const CParameter*, int>& rowsFollowing() const;
    void refillValueCells(int row);

    CGridRowMap rows_;
    /// The property each grid column shows, as the last fill took it.
    std::vector<std::string> columnProperties_;
    /// rowsFollowing() of the last fill; none until asked.
    mutable std::optional<std::unordered_multimap<const CParameter*, int>> rowsFollowing_;
    CGridEditorLauncher editors_{*this};
    CGridClipboard clipboard_{*this};
};

} // namespace gui
