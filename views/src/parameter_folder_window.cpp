/*
 * Shows the parameters of a folder as a table and keeps the cells in step with device responses.
 * populateGrid builds rows and columns from the folder, its filter and its column manager, and
 * fills the row map rows_, through which later code gets from a grid row to its entry. Responses
 * arrive in receive, which updates the parameter first and then the rows that show it. Row 0 in
 * the cell methods means the header, so data row n is item row n - 1. Commands that change the
 * columns save the selected setups as marks on the parameters before the view is refreshed.
 */
#include "parameter_folder_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "application_locale.h"
#include "column_dialog.h"
#include "command_router.h"
#include "main_frame_services.h"
#include "message_service.h"
#include "parameter.h"
#include "parameter_folder.h"
#include "parameter_grid_delegate.h"
#include "parameter_proxy.h"
#include "parameter_read_response.h"
#include "parameter_updater.h"
#include "parameter_write_response.h"
#include "selected_cell_requests.h"
#include "setup_mask.h"
#include "property.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

constexpr int kComboRole = Qt::UserRole + 1;
// Marks a cell whose text was given through setCellText, so that an empty text can be told from a
// cell never written.
constexpr int kTextSetRole = Qt::UserRole + 2;
constexpr int kFirstColumnWidth = 50;
constexpr int kSecondColumnWidth = 175;
constexpr int kUnitColumnWidth = 85;
constexpr int kValueColumnWidth = 125;
// The ID the entry was saved with, known even when its meter is missing.
std::string storedIdOf(const IParameter& entry)
{
    const auto* proxy = dynamic_cast<const CParameterProxy*>(&entry);
    return proxy != nullptr ? proxy->getId() : std::string();
}

const QColor kInStepColour(0, 0, 0);
const QColor kOutOfStepColour(255, 0, 0);
const QColor kReadOnlyBackground(218, 218, 218);
const QColor kFixedColumnColour(0, 0, 128);

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first, since std::equal reads b as far as a is long. The lambda takes
    // unsigned char because std::tolower must not get a negative character value.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string setupCaption(int setup)
{
    return loadResourceString(str::kSetupColumn) + " " + std::to_string(setup);
}

/// The same test ignoring letter case, as the selection marks use it.
int setupOfHeaderIgnoringCase(const std::string& header)
{
    // Returns the setup number 1 to 4, or 0 when the header names none. If the resource text is
    // "Setup", the header "SETUP 3" fails for 1 and 2 and returns 3.
    for (int setup = 1; setup <= 4; ++setup) {
        if (equalsIgnoringCase(header, setupCaption(setup)))
            return setup;
    }
    return 0;
}

const QColor& stepColour(bool inStep)
{
    return inStep ? kInStepColour : kOutOfStepColour;
}

// The text of a string id with each "%d" in turn replaced by the next number.
std::string resourceTextWithNumbers(unsigned id, std::initializer_list<int> numbers)
{
    // With the pattern "%d of %d" and the numbers 7 and 2 the result is "7 of 2". A "%d" beyond
    // the last number stays in the text, and surplus numbers are dropped.
    std::string pattern = loadResourceString(id);
    std::string out;
    auto next = numbers.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && next != numbers.end()) {
            out += std::to_string(*next++);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace

CParameterFolderWindow::CParameterFolderWindow(QWidget* parent) : QTableWidget(parent)
{
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    setItemDelegate(new CParameterGridDelegate(*this, this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // From here on a refill that starts in another grid can reach this one, until the destructor
    // takes it out again.
    registerOpenGrid(*this);
}

CParameterFolderWindow::~CParameterFolderWindow()
{
    // Done first, so that the register holds no reference to a grid that is being torn down.
    unregisterOpenGrid(*this);
    closeProgress();
}

// ---- grid facade -----------------------------------------------------------

QTableWidgetItem* CParameterFolderWindow::cell(int row, int column) const
{
    // Row numbers run from 0, the header, to rowCount() inclusive. With 5 data rows, row 5 is item
    // row 4 and row 6 gives null, as does a place where no item was made yet.
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount())
        return nullptr;
    return row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
}

// Uses the numbering of cell(), but creates a missing item and throws for a place outside the
// grid, so the setters can use the result unchecked. The table owns the item once it is set.
QTableWidgetItem* CParameterFolderWindow::ensureCell(int row, int column)
{
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount())
        throw std::out_of_range("CParameterFolderWindow -- cell outside the grid");
    if (QTableWidgetItem* existing = cell(row, column))
        return existing;
    auto* created = new QTableWidgetItem();
    if (row == 0)
        setHorizontalHeaderItem(column, created);
    else
        setItem(row - 1, column, created);
    return created;
}

std::string CParameterFolderWindow::getCellText(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    return found ? found->text().toStdString() : std::string();
}

void CParameterFolderWindow::setCellText(int row, int column, const std::string& text)
{
    QTableWidgetItem* target = ensureCell(row, column);
    target->setText(QString::fromStdString(text));
    target->setData(kTextSetRole, true);
}

bool CParameterFolderWindow::isCellTextSet(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    return found && found->data(kTextSetRole).toBool();
}

QColor CParameterFolderWindow::getCellTextColour(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    return found && found->foreground().style() != Qt::NoBrush ? found->foreground().color() : QColor(0, 0, 0);
}

void CParameterFolderWindow::setCellTextColour(int row, int column, const QColor& colour)
{
    ensureCell(row, column)->setForeground(colour);
}

QColor CParameterFolderWindow::getCellBackground(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    // An invalid QColor tells the caller that no background was set, unlike the text colour, which
    // falls back to black.
    return found && found->background().style() != Qt::NoBrush ? found->background().color() : QColor();
}

void CParameterFolderWindow::setCellBackground(int row, int column, const QColor& colour)
{
    ensureCell(row, column)->setBackground(colour);
}

// The header is always read-only. A cell without an item counts as editable, because the table
// lets an empty place be edited too.
bool CParameterFolderWindow::isCellReadOnly(int row, int column) const
{
    if (row == 0)
        return true;
    const QTableWidgetItem* found = cell(row, column);
    return found ? !(found->flags() & Qt::ItemIsEditable) : false;
}

void CParameterFolderWindow::setCellReadOnly(int row, int column, bool readOnly)
{
    QTableWidgetItem* target = ensureCell(row, column);
    target->setFlags(readOnly ? target->flags() & ~Qt::ItemIsEditable : target->flags() | Qt::ItemIsEditable);
}

QStringList CParameterFolderWindow::getComboOptions(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    return found ? found->data(kComboRole).toStringList() : QStringList();
}

bool CParameterFolderWindow::isComboCell(int row, int column) const
{
    const QTableWidgetItem* found = cell(row, column);
    // Tests whether options were stored, not whether there are any: an empty list still makes a
    // combo cell.
    return found && found->data(kComboRole).isValid();
}

void CParameterFolderWindow::selectCell(int row, int column, bool selected)
{
    // Row 0 is refused here, because the header has no index in the model.
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount())
        return;
    selectionModel()->select(model()->index(row - 1, column),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CParameterFolderWindow::setFocusCell(int row, int column)
{
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount())
        return;
    // NoUpdate moves the focus without touching the selection, so applyWriteResponse can put the
    // focus back and the selected cells stay selected.
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), QItemSelectionModel::NoUpdate);
}

std::pair<int, int> CParameterFolderWindow::getFocusCell() const
{
    const QModelIndex current = currentIndex();
    // The pair -1, -1 stands for no focus. setFocusCell ignores it, so a saved focus can be given
    // back untested.
    if (!current.isValid())
        return {-1, -1};
    return {current.row() + 1, current.column()};
}

bool CParameterFolderWindow::isCellSelected(int row, int column) const
{
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount())
        return false;
    // A header cell counts as selected when its whole column is. A grid without rows answers false
    // for each header.
    if (row == 0)
        return rowCount() > 0 && selectionModel()->isColumnSelected(column, QModelIndex());
    return selectionModel()->isSelected(model()->index(row - 1, column));
}

std::string CParameterFolderWindow::getHeadingText(int column) const
{
    return getCellText(0, column);
}

std::vector<int> CParameterFolderWindow::getSelectedRows() const
{
    // The set removes duplicates and sorts. With two data rows and one column wholly selected the
    // result is 0, 1, 2, where the 0 says that a column is selected including its header.
    std::set<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.insert(index.row() + 1);
    for (int column = 0; column < columnCount(); ++column) {
        if (isCellSelected(0, column))
            rows.insert(0);
    }
    return {rows.begin(), rows.end()};
}

std::vector<int> CParameterFolderWindow::getSelectedColumns() const
{
    std::set<int> columns;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        columns.insert(index.column());
    return {columns.begin(), columns.end()};
}

int CParameterFolderWindow::getSelectedRows(std::vector<int>& out) const
{
    out = getSelectedRows();
    return static_cast<int>(out.size());
}

int CParameterFolderWindow::getSelectedColumns(std::vector<int>& out) const
{
    out = getSelectedColumns();
    return static_cast<int>(out.size());
}

// Returns the first match in grid numbering, so never 0, and -1 when no row shows the ID.
int CParameterFolderWindow::findRowById(const std::string& id) const
{
    for (int row = 1; row <= rowCount(); ++row) {
        if (getCellText(row, kIdColumn) == id)
            return row;
    }
    return -1;
}

// ---- filling ---------------------------------------------------------------

bool CParameterFolderWindow::isHidden(IParameter& parameter)
{
    // A parameter whose "Hide" property cannot be read throws here and counts as visible.
    try {
        return parameter.getProperty("Hide", applicationLocale()).getInt() != 0;
    } catch (...) {
        return false;
    }
}

// Needs a folder and a valid index, which populateGrid has made sure of. The filter mode picks one
// test: modes 0 and 1 ask for that access value, 2 for access 2 with a changed setup, 3 for a
// changed setup, 4 for a setup whose text differs from the factory one. An unknown mode lets the
// entry pass. The entry's group must be shown as well, whatever the mode.
bool CParameterFolderWindow::passesFilter(int index) const
{
    CParameterFolder* folder = getFolder();
    IParameter& entry = folder->getParameter(static_cast<std::size_t>(index));
    const std::locale loc = applicationLocale();
    const char* const setups[] = {"Setup 1", "Setup 2", "Setup 3", "Setup 4"};
    auto anySetupChanged = [&]() {
        // A property that throws ends the check: with setup 1 at its default and setup 2 missing,
        // the answer is false without a look at 3 and 4.
        try {
            for (const char* setup : setups) {
                if (!entry.getProperty(setup, loc).getValue()->isDefault())
                    return true;
            }
        } catch (const std::runtime_error&) {
        }
        return false;
    };
    bool passes = true;
    switch (folder->getFilterMode()) {
    case 0:
        passes = entry.getAccess() == 0;
        break;
    case 1:
        passes = entry.getAccess() == 1;
        break;
    case 2:
        passes = entry.getAccess() == 2 && anySetupChanged();
        break;
    case 3:
        passes = anySetupChanged();
        break;
    case 4:
        // Set before the try, so an entry whose factory text cannot be read does not pass.
        passes = false;
        try {
            const std::string factory = entry.getProperty("Factory Setup", loc).getString();
            for (const char* setup : setups) {
                if (entry.getProperty(setup, loc).getString() != factory) {
                    passes = true;
                    break;
                }
            }
        } catch (const std::runtime_error&) {
        }
        break;
    default:
        break;
    }
    return passes && folder->isGroupShown(entry.getGroup());
}

// Rebuilds the whole grid. Entries dropped by the filter or by "Hide" take no row, so grid row and
// folder index drift apart: if index 0 is filtered out, index 1 becomes row 1. rows_ keeps the
// connection and must get one addRow for each row shown, in the same order.
void CParameterFolderWindow::populateGrid()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    const CColumnManager& columns = folder->getColumnManager();
    const auto& parameters = folder->getParameterList();
    struct ShownColumn {
        std::string caption;
        std::string propertyName;
    };
    std::vector<ShownColumn> shown;
    for (int index = 0; index < columns.getColumnCount(); ++index) {
        ShownColumn column;
        bool visible = false;
        columns.getColumn(static_cast<unsigned>(index), column.caption, column.propertyName, visible);
        if (visible)
            shown.push_back(column);
    }

    // Taken first, because it needs the old rows, the old headers and the old row map, which are
    // all replaced below.
    const std::vector<SelectedSetupCell> kept = selectedSetupCells();
    clearSelection();
    // Emptying the table deletes the old items, so no text, flag, colour or combo list of the last
    // fill is left over.
    setRowCount(0);
    setColumnCount(0);
    // Sized for all entries, because the number that will pass is not known yet; setRowCount(row)
    // below cuts the unused rest.
    setRowCount(static_cast<int>(parameters.size()));
    setColumnCount(static_cast<int>(shown.size()));
    const std::string unit = loadResourceString(str::kUnitColumn);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    for (int column = 0; column < static_cast<int>(shown.size()); ++column) {
        // The position outranks the caption: a unit column in place 0 or 1 gets the width of that
        // place.
        int width = equalsIgnoringCase(shown[column].caption, unit) ? kUnitColumnWidth : kValueColumnWidth;
        if (column == 0)
            width = kFirstColumnWidth;
        else if (column == 1)
            width = kSecondColumnWidth;
        setColumnWidth(column, width);
        setCellText(0, column, shown[column].caption);
        ensureCell(0, column)->setFont(bold);
    }

    // Runs parallel to the shown columns: element n is the property behind column n, which
    // refillCell uses to fill a single cell again.
    columnProperties_.clear();
    rowsFollowing_.reset();
    for (const ShownColumn& column : shown)
        columnProperties_.push_back(column.propertyName);
    rows_.clear();
    int row = 0;
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        IParameter& entry = folder->getParameter(index);
        CParameter* parameter = reachableParameter(entry);
        if (parameter == nullptr) {
            // Shown as what it is, whatever the filter: its saved ID and
            // N/A, never a value, and nothing to edit.
            ++row;
            for (int column = 0; column < static_cast<int>(shown.size()); ++column) {
                setCellText(row, column,
                            shown[column].propertyName == "ID" ? storedIdOf(entry)
                                                               : loadResourceString(str::kNotAvailable));
                setCellReadOnly(row, column, true);
                setCellBackground(row, column, kReadOnlyBackground);
            }
            rows_.addRow(index, entry, nullptr);
            continue;
        }
        if (!passesFilter(static_cast<int>(index)))
            continue;
        const bool inStep = parameter->isSynchronized();
        if (isHidden(entry))
            continue;
        ++row;
        for (int column = 0; column < static_cast<int>(shown.size()); ++column)
            fillCell(entry, inStep, row, column, shown[column].caption, shown[column].propertyName);
        rows_.addRow(index, entry, parameter);
    }
    setRowCount(row);
    // Done after the fill, because fillCell colours each cell by its in-step state and would
    // overwrite this colour. The "N/A" rows get it too.
    for (int filled = 1; filled <= row; ++filled) {
        for (int column = 0; column < std::min(2, columnCount()); ++column)
            setCellTextColour(filled, column, kFixedColumnColour);
    }
    // Both calls look rows up in rows_, so they must wait until it is complete. Both only add to
    // the selection, so a cell named by both does no harm.
    reselectSetupCells();
    reselect(kept);
}

/// The selected cells of setup columns by folder entry and header, which
/// outlive a refill that renumbers rows and columns. The project folders
/// hold proxies that keep no selection marks of their own.
std::vector<CParameterFolderWindow::SelectedSetupCell> CParameterFolderWindow::selectedSetupCells() const
{
    std::vector<SelectedSetupCell> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        std::string header = getHeadingText(index.column());
        const IParameter* entry = rows_.entryOf(index.row() + 1);
        if (entry != nullptr && index.column() >= kFirstValueColumn && setupOfHeaderIgnoringCase(header) > 0)
            cells.push_back({entry, std::move(header)});
    }
    return cells;
}

void CParameterFolderWindow::reselect(const std::vector<SelectedSetupCell>& cells)
{
    if (cells.empty())
        return;
    std::unordered_map<std::string, int> columnOf;
    for (int column = columnCount() - 1; column >= kFirstValueColumn; --column)
        columnOf[getHeadingText(column)] = column; // the first column of a caption wins
    // The cells are collected and selected in one go, so listeners hear of one change instead of
    // one for each cell.
    QItemSelection selection;
    for (const SelectedSetupCell& kept : cells) {
        // An entry that has no row now, or a caption that has no column, silently drops out of the
        // selection.
        const int row = rows_.rowOf(kept.entry);
        const auto column = columnOf.find(kept.header);
        if (row > 0 && column != columnOf.end()) {
            const QModelIndex index = model()->index(row - 1, column->second);
            selection.select(index, index);
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

// Fills one cell in steps that only take editing away: a missing property, a masked setup, a text
// that cannot be formed, access 0, a value not set and the fixed columns can each make it
// read-only, and none makes it editable again. The item must therefore be fresh, as it is after
// the clearing in populateGrid or the new item in refillCell.
void CParameterFolderWindow::fillCell(IParameter& entry, bool inStep, int row, int column, const std::string& caption,
                                      const std::string& propertyName)
{
    const std::locale loc = applicationLocale();
    CProperty* held = nullptr;
    try {
        held = &entry.getProperty(propertyName, loc);
    } catch (const std::exception&) {
        // Nothing stands behind the cell: it stays empty and no editor may
        // take a text for it.
        setCellReadOnly(row, column, true);
        return;
    }
    try {
        CProperty& property = *held;
        IPropertyValue* value = property.getValue();
        QTableWidgetItem* target = ensureCell(row, column);
        auto markReadOnly = [&]() {
            setCellReadOnly(row, column, true);
            setCellBackground(row, column, kReadOnlyBackground);
        };
        // A masked setup waits for a read: its value is not known, so it
        // takes no edit in either editing mode.
        const bool masked = isMaskedSetup(entry, caption);
        // A value that offers a list of texts becomes a combo cell, anything else a plain text
        // cell.
        const std::optional<std::vector<std::string>> listTexts = value != nullptr ? value->listTexts() : std::nullopt;
        if (listTexts) {
            QStringList options;
            for (const std::string& text : *listTexts)
                options << QString::fromStdString(text);
            // Kept apart from the outer try, so a cell whose text cannot be formed still gets its
            // options.
            try {
                setCellTextColour(row, column, stepColour(inStep));
                setCellText(row, column, property.getString());
            } catch (const std::exception&) {
            }
            target->setData(kComboRole, options);
            if (masked)
                setCellReadOnly(row, column, true);
        } else {
            std::optional<std::string> text;
            // A masked setup is not even asked for its text. Masked or failed, the text stays
            // unset and the mask is shown instead.
            if (!masked) {
                try {
                    text = property.getString();
                } catch (const std::exception&) {
                    text.reset();
                }
            }
            setCellTextColour(row, column, stepColour(inStep));
            setCellText(row, column, text.value_or(kMaskedSetupText));
            // The mask is no value: a cell showing it takes no edit.
            if (!text)
                setCellReadOnly(row, column, true);
        }
        // Columns 0 and 1 are left out, so they do not turn grey here even for a parameter with
        // access 0.
        if (property.getAccess() == 0 && column > 1)
            markReadOnly();
        if (entry.getAccess() == 0 && column > 1)
            markReadOnly();
        if (column >= kFirstValueColumn && !property.isValueSet()) {
            // The text goes, but a mark left by setCellText stays, since setText does not touch
            // it.
            target->setText(QString());
            setCellReadOnly(row, column, true);
        }
        if (column < kFirstValueColumn)
            setCellReadOnly(row, column, true);
    } catch (const std::exception&) {
        // The cell stays as far as it was filled; the next cell goes on.
    }
}

void CParameterFolderWindow::refillCell(int row, int column)
{
    // Rows without a reachable parameter, the fixed columns and columns outside the last fill are
    // left as they are. The rest is filled again from the property the column was built with.
    IParameter* entry = rows_.entryOf(row);
    CParameter* parameter = rows_.parameterOf(row);
    if (entry == nullptr || parameter == nullptr || column < kFirstValueColumn ||
        column >= static_cast<int>(columnProperties_.size()) || column >= columnCount())
        return;
    // A fresh item: the fill only ever takes editing away from a cell.
    setItem(row - 1, column, new QTableWidgetItem());
    fillCell(*entry, parameter->isSynchronized(), row, column, getHeadingText(column), columnProperties_[column]);
}

void CParameterFolderWindow::reselectSetupCells()
{
    const std::string unit = loadResourceString(str::kUnitColumn);
    for (int row = 1; row <= rows_.rowCount(); ++row) {
        IParameter* entry = rows_.entryOf(row);
        if (rows_.parameterOf(row) == nullptr)
            continue; // an "N/A" row holds no setup value to select
        for (int column = kFirstValueColumn; column < columnCount(); ++column) {
            const std::string header = getHeadingText(column);
            if (equalsIgnoringCase(header, unit))
                continue;
            // Headers count setups from 1 and the marks from 0: the header of setup 3 reads mark
            // 2.
            const int setup = setupOfHeaderIgnoringCase(header);
            if (setup > 0 && entry->isSetupSelected(setup - 1))
                selectCell(row, column, true);
        }
    }
}

void CParameterFolderWindow::releaseFolder()
{
    // An editor dialog still waiting to open must not start on a folder the window has let go.
    editors_.cancelPendingDialog();
}

// Gives the grid the keyboard focus and sees to a current cell: the old one, or else row 1, column
// 2. In a grid too small for that cell setFocusCell does nothing.
void CParameterFolderWindow::activate()
{
    setFocus();
    const auto [row, column] = getFocusCell();
    if (row < 0 || column < 0)
        setFocusCell(1, 2);
    else
        setFocusCell(row, column);
}

// ---- editing ---------------------------------------------------------------

bool CParameterFolderWindow::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // In inline mode, for an invalid index and when only the current cell changed, the base class
    // decides alone. Otherwise the editor launcher is asked first.
    if (inlineEdit_ || !index.isValid() || trigger == QAbstractItemView::CurrentChanged)
        return QTableWidget::edit(index, trigger, event);
    switch (editors_.startDialog(index, trigger, event)) {
    case CGridEditorLauncher::DialogStart::NotOpened:
        // NoEditTriggers lets the base class see the event but open no in-place editor.
        return QTableWidget::edit(index, QAbstractItemView::NoEditTriggers, event);
    case CGridEditorLauncher::DialogStart::Waiting:
        return true;
    case CGridEditorLauncher::DialogStart::Opened:
        break;
    }
    return false;
}

void CParameterFolderWindow::keyPressEvent(QKeyEvent* event)
{
    try {
        // Swallowed here, so that Delete does not start an edit through the AnyKeyPressed trigger.
        if (event->key() == Qt::Key_Delete)
            return;
        // Without a handler Tab does nothing; the base class, which would move to the next cell,
        // does not see the key.
        if (event->key() == Qt::Key_Tab) {
            if (tabHandler_)
                tabHandler_();
            return;
        }
        // An editor that is already open rules this branch out, so Return is not taken as a
        // request to open a second one.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
            currentIndex().isValid()) {
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            runKeyCommand([this] {
                if (onUpdateCopy())
                    onCopy();
            });
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            runKeyCommand([this] {
                if (onUpdatePaste())
                    onPaste();
            });
            return;
        }
        QTableWidget::keyPressEvent(event);
    } catch (...) {
        // A key must not end the program; its failure is shown as a
        // command's would be.
        CCommandRouter::showFailure(std::current_exception());
    }
}

// Shows a failure instead of passing it on, so keyPressEvent returns in the normal way after the
// command.
void CParameterFolderWindow::runKeyCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (...) {
        CCommandRouter::showFailure(std::current_exception());
    }
}

void CParameterFolderWindow::onEndEditCell(int row, int column, const std::string& text)
{
    editors_.endInPlaceEdit(row, column, text);
}

void CParameterFolderWindow::takeCommands()
{
    // The right view is activated only when the left pane is the active one, so a click into a
    // grid that already takes the commands changes nothing. Without installed services the call
    // has no effect.
    if (IMainFrameServices* services = mainFrameServices(); services != nullptr && services->isLeftPaneActive())
        services->activateRightView();
}

void CParameterFolderWindow::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // Tab or a click into the grid makes the right pane the one the menus'
    // commands go to, as the folder list does.
    takeCommands();
}

void CParameterFolderWindow::mousePressEvent(QMouseEvent* event)
{
    // Also while the main window is not yet active: its activation comes
    // after the click, and no focus event with it.
    takeCommands();
    QTableWidget::mousePressEvent(event);
}

// ---- responses -------------------------------------------------------------

void CParameterFolderWindow::receive(const IMessage& message)
{
    // Without a folder there is nothing to bring up to date, so the response is dropped.
    if (!getFolder())
        return;
    if (const auto* read = dynamic_cast<const comm::CParameterReadResponse*>(&message))
        applyReadResponse(*read);
    else if (const auto* write = dynamic_cast<const comm::CParameterWriteResponse*>(&message))
        applyWriteResponse(*write);
}

/// The rows that show the parameter a response names: the very parameter
/// the request was made of, which the updater finds again by the path of
/// its meter and its ID. None when the updater found no parameter. Rows of
/// another meter at the same driver and address are not among them.
std::vector<int> CParameterFolderWindow::rowsOfResponse(const IParameter& updated) const
{
    try {
        return rows_.rowsShowing(updated.getParameter());
    } catch (const std::exception&) {
        return {};
    }
}

// Gives null when no parameter stands behind the proxy, so that callers can skip the refill of
// dependent cells.
const CParameter* CParameterFolderWindow::parameterOfResponse(const IParameter& updated)
{
    try {
        return &updated.getParameter();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void CParameterFolderWindow::showUnitCell(CParameter& parameter, int row, int column, bool inStep)
{
    setCellTextColour(row, column, stepColour(inStep));
    setCellText(row, column, parameter.getProperty("Unit", applicationLocale()).getString());
}

/// The cell takes the rules of a fill: a read-only property or parameter
/// keeps its cell uneditable and grey.
void CParameterFolderWindow::showSetupCell(CParameter& parameter, int row, int column, const std::string& text,
                                           bool inStep)
{
    setCellTextColour(row, column, stepColour(inStep));
    setCellText(row, column, text);
    bool readOnly = false;
    try {
        // The heading picks the property: setup 2 asks for "Setup 2", and a heading without a
        // setup number for "Factory Setup".
        const int setup = setupOfHeading(getHeadingText(column));
        const CProperty& property = parameter.getProperty(
            setup > 0 ? "Setup " + std::to_string(setup) : std::string("Factory Setup"), applicationLocale());
        readOnly = parameter.getAccess() == 0 || property.getAccess() == 0;
    } catch (const std::exception&) {
        readOnly = false;
    }
    // This sets editing both ways, unlike fillCell: a setup that was masked until this response
    // can become editable again.
    setCellReadOnly(row, column, readOnly);
    if (readOnly)
        setCellBackground(row, column, kReadOnlyBackground);
}

std::string CParameterFolderWindow::failedRequestLine(const comm::IParameterResponse& response)
{
    // The numbers must come in the order of the "%d" places in the string: parameter, setup and
    // address for a read, parameter and address for a write.
    if (dynamic_cast<const comm::CParameterReadResponse*>(&response) != nullptr)
        return resourceTextWithNumbers(
            str::kReadFailedText, {response.getParameterNumber(), response.getSetup(), response.getDeviceAddress()});
    return resourceTextWithNumbers(str::kWriteFailedText, {response.getParameterNumber(), response.getDeviceAddress()});
}

void CParameterFolderWindow::applyReadResponse(const comm::CParameterReadResponse& response)
{
    if (!response.succeeded()) {
        // After a failed read the cells keep their old texts, and the failure is told only while a
        // progress window is open.
        if (progress_) {
            progress_->addMessage(response.getErrorText());
            progress_->addMessage(failedRequestLine(response));
        }
        return;
    }
    const auto showBox = [](const std::string& text, const std::string& caption) {
        showMessage(text, MessageIcon::Error, MessageButtons::Ok, caption);
    };
    // A value the parameter cannot hold is a failed read of it.
    const CParameterProxy updated =
        CParameterUpdater::update(response, showBox, [this, &showBox](const std::string& reason) {
            // With a progress window open the reasons are collected there, so a read of many
            // parameters is not held up by a box for each.
            if (progress_)
                progress_->addMessage(reason);
            else
                showBox(reason, {});
        });
    // Runs after the update, since showReadValue takes the text from the parameter and not from
    // the response.
    for (const int row : rowsOfResponse(updated))
        showReadValue(*rows_.parameterOf(row), row, response.getSetup());
    // What follows the value read (a unit, scale, offset or limit taken
    // from it) shows its new text at once, here and in every open grid.
    if (const CParameter* changed = parameterOfResponse(updated))
        refillCellsFollowing(*this, *changed);
}

/// A read of `setup` (0: the factory setup) shows in the row: the setup's
/// columns take the parameter's value, the "Unit" column its unit, in the
/// colour of the parameter's in-step state.
void CParameterFolderWindow::showReadValue(CParameter& parameter, int row, int setup)
{
    const bool inStep = parameter.isSynchronized();
    const std::string caption = setup == 0 ? loadResourceString(str::kFactorySetupColumn) : setupCaption(setup);
    const std::string propertyName = setup == 0 ? "Factory Setup" : "Setup " + std::to_string(setup);
    const std::string unit = loadResourceString(str::kUnitColumn);
    const std::string setupPrefix = loadResourceString(str::kSetupColumn) + " ";
    for (int column = kFirstValueColumn; column < columnCount(); ++column) {
        const std::string header = getHeadingText(column);
        if (header == unit) {
            showUnitCell(parameter, row, column, inStep);
        } else if (header == caption) {
            const std::string text = parameter.getProperty(propertyName, applicationLocale()).getString();
            if (parameter.hasSetups() || setup == 0) {
                showSetupCell(parameter, row, column, text, inStep);
            } else {
                // A parameter without setups has a single value: a read that names setup 1 writes
                // it into each column whose heading contains the setup prefix, not only into the
                // column of setup 1.
                for (int other = kFirstValueColumn; other < columnCount(); ++other) {
                    if (getHeadingText(other).find(setupPrefix) != std::string::npos)
                        showSetupCell(parameter, row, other, text, inStep);
                }
                break;
            }
        }
    }
}

void CParameterFolderWindow::applyWriteResponse(const comm::CParameterWriteResponse& response)
{
    if (!response.succeeded()) {
        if (progress_) {
            const std::string line = failedRequestLine(response);
            // A value that was not sent says why.
            if (const std::string refusal = response.getRefusal(); !refusal.empty())
                progress_->addMessage(refusal);
            if (response.getResultCode() == 2) {
                // Its own try keeps a hint that cannot be loaded from losing the failure line
                // added after it.
                try {
                    progress_->setHint(loadResourceString(str::kPasswordHint));
                } catch (...) {
                }
            }
            progress_->addMessage(line);
        }
        return;
    }
    const CParameterProxy updated = CParameterUpdater::update(response);
    // Noted before the cells change and put back as the last step.
    const auto focus = getFocusCell();
    const int setup = response.getSetup();
    const std::string caption = setup == 0 ? loadResourceString(str::kFactorySetupColumn) : setupCaption(setup);
    const std::string unit = loadResourceString(str::kUnitColumn);
    for (const int row : rowsOfResponse(updated)) {
        CParameter& parameter = *rows_.parameterOf(row);
        for (int column = kFirstValueColumn; column < columnCount(); ++column) {
            // The setup cell keeps the text it already shows; only its colour, now in step, and
            // its editing rules are renewed.
            const std::string header = getHeadingText(column);
            if (header == unit)
                showUnitCell(parameter, row, column, true);
            else if (header == caption)
                showSetupCell(parameter, row, column, getCellText(row, column), true);
        }
    }
    // The other open grids show the written value in step too.
    if (const CParameter* changed = parameterOfResponse(updated))
        refillCellsFollowing(*this, *changed);
    setFocusCell(focus.first, focus.second);
}

// ---- progress, selection marks, commands -----------------------------------

void CParameterFolderWindow::openProgress(const std::string& caption)
{
    // The old window goes first. If the new one cannot be created, progress_ stays null and the
    // response methods skip their progress lines.
    closeProgress();
    std::unique_ptr<IProgressWindow> window = makeProgressWindow();
    if (window && window->create()) {
        window->setTitle(caption);
        progress_ = std::move(window);
    }
}

void CParameterFolderWindow::closeProgress()
{
    progress_.reset();
}

// Turns the cell selection into marks on the parameters, which reselectSetupCells turns back into
// a selection after a refill. The old marks are cleared first on the folder's own parameters, also
// on those the filter hides, so no mark of an earlier selection comes back.
void CParameterFolderWindow::markSelectedParameters()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    const std::vector<int> rows = getSelectedRows();
    const std::vector<int> columns = getSelectedColumns();
    for (const auto& entry : folder->getParameterList()) {
        if (dynamic_cast<CParameter*>(entry.get())) {
            for (int setup = 0; setup < 4; ++setup)
                entry->setSetupSelected(setup, false);
        }
    }
    const std::string unit = loadResourceString(str::kUnitColumn);
    for (int row : rows) {
        IParameter* entry = rows_.entryOf(row);
        if (entry == nullptr || rows_.parameterOf(row) == nullptr)
            continue;
        IParameter& parameter = *entry;
        for (int column : columns) {
            const std::string header = getHeadingText(column);
            // Rows and columns found apart span a rectangle: with cells (1, 3) and (2, 4) selected
            // it also covers (1, 4) and (2, 3), which the isCellSelected test leaves out.
            if (column <= 1 || equalsIgnoringCase(header, unit) || !isCellSelected(row, column))
                continue;
            if (const int setup = setupOfHeaderIgnoringCase(header); setup > 0)
                parameter.setSetupSelected(setup - 1, true);
        }
    }
}

void CParameterFolderWindow::onCopy()
{
    clipboard_.copy();
}

bool CParameterFolderWindow::onUpdateCopy() const
{
    return clipboard_.canCopy();
}

void CParameterFolderWindow::onPaste()
{
    clipboard_.paste();
}

bool CParameterFolderWindow::onUpdatePaste() const
{
    return clipboard_.canPaste();
}

void CParameterFolderWindow::onRemoveColumn()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    markSelectedParameters();
    // The clicked column is taken whether or not it is selected, and wholly selected columns join
    // it. Captions are kept rather than positions, because the column manager hides by caption.
    std::vector<std::string> captions{getHeadingText(clickedColumn_)};
    for (int column : getSelectedColumns()) {
        if (column > 1 && isCellSelected(0, column))
            captions.push_back(getHeadingText(column));
    }
    for (const std::string& caption : captions) {
        try {
            folder->getColumnManager().hideColumn(caption);
        } catch (const std::logic_error&) {
            // A header that names no column of the model hides nothing.
        }
    }
    refreshView();
}

void CParameterFolderWindow::onCustomizeColumns()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    markSelectedParameters();
    CColumnDialog dialog(folder->getColumnManager(), this);
    // The result is not asked for: the grid is refreshed after a cancel as well.
    dialog.exec();
    refreshView();
}

} // namespace gui
