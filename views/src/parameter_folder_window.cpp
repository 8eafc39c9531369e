#include "parameter_folder_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>

#include "application_locale.h"
#include "column_dialog.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "main_frame_services.h"
#include "message_service.h"
#include "parameter_edit_bit_vector_dlg.h"
#include "parameter_edit_date_dlg.h"
#include "parameter_edit_hour_minutes_dlg.h"
#include "parameter_edit_list_dlg.h"
#include "parameter_edit_number_dlg.h"
#include "parameter_edit_settling_date_dlg.h"
#include "parameter_edit_string_dlg.h"
#include "parameter.h"
#include "parameter_folder.h"
#include "parameter_grid_delegate.h"
#include "parameter_proxy.h"
#include "parameter_read_response.h"
#include "parameter_updater.h"
#include "parameter_write_response.h"
#include "property.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "string_table.h"

namespace gui {

namespace {

constexpr unsigned kSetupText = 33170;
constexpr unsigned kFactorySetupText = 33171;
constexpr unsigned kUnitText = 33172;
constexpr unsigned kErrorSettingValueText = 33072;
constexpr unsigned kReadFailedText = 33094;
constexpr unsigned kWriteFailedText = 33199;
constexpr unsigned kProtectedText = 116;
constexpr unsigned kMinutesUnitText = 117;
constexpr unsigned kNotAvailableText = 33062;
constexpr int kComboRole = Qt::UserRole + 1;
constexpr int kTextSetRole = Qt::UserRole + 2;
constexpr int kParameterIndexRole = Qt::UserRole + 3;
constexpr int kFirstColumnWidth = 50;
constexpr int kSecondColumnWidth = 175;
constexpr int kUnitColumnWidth = 85;
constexpr int kValueColumnWidth = 125;
// Whether the entry's parameter can be found: a proxy naming a meter that is
// not in the project (deleted, renamed away, or never in this file) cannot.
bool isReachable(const IParameter& entry)
{
    try {
        entry.getParameter();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string setupCaption(int setup)
{
    return loadResourceString(kSetupText) + " " + std::to_string(setup);
}

/// 1 to 4 for a header that is exactly "Setup 1" .. "Setup 4", else 0.
int setupOfHeader(const std::string& header)
{
    for (int setup = 1; setup <= 4; ++setup) {
        if (header == setupCaption(setup))
            return setup;
    }
    return 0;
}

/// The same test ignoring letter case, as the selection marks use it.
int setupOfHeaderIgnoringCase(const std::string& header)
{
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

std::string formatted(unsigned id, std::initializer_list<int> numbers)
{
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

// ---- editor dialogs ----------------------------------------------------------

/// What an editor dialog is filled from: the parameter, the scratch copy of
/// the edited setup property, the cell's text and how the edit started.
struct EditorInput {
    IParameter& parameter;
    CProperty& scratch;
    const std::locale& loc;
    std::string cellText;
    int character;

    std::string textOf(const char* name) const { return parameter.getProperty(name, loc).getString(); }
    std::string textOr(const char* name) const
    {
        try {
            return textOf(name);
        } catch (const std::exception&) {
            return std::string();
        }
    }
    bool readOnly() const { return parameter.getAccess() == 0; }
    bool hasDefault() const
    {
        try {
            return parameter.getProperty("Factory Default Read", loc).getInt() != 0;
        } catch (const std::exception&) {
            return false;
        }
    }
    CProperty& factory() const { return parameter.getProperty("Factory Setup", loc); }
    IPropertyValue* value() const { return scratch.getValue(); }
    template <class Value>
    bool is() const
    {
        IPropertyValue* held = value();
        return held && typeid(*held) == typeid(Value);
    }
};

void prepare(CParameterEditDlg& dialog, const EditorInput& input)
{
    dialog.setReadOnly(input.readOnly());
    dialog.setTitle(input.textOf("ID") + ": " + input.textOf("Name"));
    dialog.setDescription(input.textOr("Description"));
}

/// Runs the editor; its value text when it closed with OK.
template <class Dialog>
std::optional<std::string> runEditor(Dialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.getValueText();
}

std::optional<std::string> runListEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditListDlg dialog(parent);
    prepare(dialog, input);
    std::vector<std::string> items;
    for (const auto& [key, item] : static_cast<CPropertyEnumeratedStringValue*>(input.value())->getItems())
        items.push_back(item.getText());
    dialog.setItems(items);
    dialog.setHasDefault(input.hasDefault());
    dialog.setDefaultText(input.textOr("Factory Setup"));
    dialog.setValueText(input.cellText);
    return runEditor(dialog);
}

std::optional<std::string> runBitEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditListDlg dialog(parent);
    prepare(dialog, input);
    dialog.setHasDefault(false);
    dialog.setItems({"0", "1"});
    return runEditor(dialog);
}

std::optional<std::string> runDateEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditDateDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValue(input.scratch.getTime());
    try {
        dialog.setDefault(input.factory().getTime());
    } catch (const std::exception&) {
    }
    try {
        dialog.setValueText(input.cellText);
    } catch (const std::exception&) {
        // A cell text that is no date leaves the value as it was.
    }
    return runEditor(dialog);
}

std::optional<std::string> runSettlingDateEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditSettlingDateDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValue(input.scratch.getTime());
    try {
        dialog.setDefault(input.factory().getTime());
    } catch (const std::exception&) {
    }
    return runEditor(dialog);
}

std::optional<std::string> runStringEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditStringDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValueText(input.scratch.getString());
    dialog.setDefaultText(input.textOr("Factory Setup"));
    try {
        dialog.setMaxLength(std::stoi(input.textOf("Max")));
        dialog.setMinLength(std::stoi(input.textOf("Min")));
    } catch (const std::exception&) {
        showMessage("Error setting Maximum and Minimums string length for this parameter", MessageIcon::None,
                    MessageButtons::Ok, "Information");
    }
    if (input.character == 13 || input.character == 1) {
        dialog.setValueText(input.cellText);
    } else {
        dialog.setValueText(QString(QChar(input.character)).toStdString());
        dialog.setContinueTyping(true);
    }
    return runEditor(dialog);
}

std::optional<std::string> runBitVectorEditor(const EditorInput& input, QWidget* parent)
{
    const auto& value = static_cast<const CPropertyIntValue&>(*input.value());
    CParameterEditBitVectorDlg dialog(parent);
    prepare(dialog, input);
    dialog.setValue(input.scratch.getInt());
    dialog.setMinimum(value.getMinimum());
    dialog.setMaximum(value.getMaximum());
    dialog.setDefault(input.factory().getInt());
    return runEditor(dialog);
}

std::optional<std::string> runHourMinutesEditor(const EditorInput& input, QWidget* parent)
{
    const auto& value = static_cast<const CPropertyIntValue&>(*input.value());
    CParameterEditHourMinutesDlg dialog(parent);
    dialog.setMinimum(value.getMinimum());
    dialog.setMaximum(value.getMaximum());
    dialog.setTitle(input.textOf("ID") + ": " + input.textOf("Name"));
    dialog.setDescription(input.textOr("Description"));
    dialog.setValue(input.scratch.getInt());
    dialog.setReadOnly(input.readOnly());
    return runEditor(dialog);
}

void fillNumberEditor(CParameterEditNumberDlg& dialog, const EditorInput& input)
{
    IPropertyValue* value = input.value();
    if (input.is<CPropertyIntValue>()) {
        const auto* intValue = static_cast<CPropertyIntValue*>(value);
        dialog.setValueInt(input.scratch.getInt());
        dialog.setMinimumInt(intValue->getMinimum());
        dialog.setMaximumInt(intValue->getMaximum());
        dialog.setDefaultInt(input.factory().getInt());
    } else if (auto* dword = dynamic_cast<CPropertyDWordValue*>(value)) {
        dialog.setValueDWord(input.scratch.getDWord());
        dialog.setMinimumDWord(dword->getMinimum());
        dialog.setMaximumDWord(dword->getMaximum());
        dialog.setDefaultDWord(input.factory().getDWord());
    } else if (auto* floatValue = dynamic_cast<CPropertyFloatValue*>(value)) {
        try {
            dialog.setPrecision(floatValue->getPrecision());
            dialog.setValueFloat(input.scratch.getFloat());
            dialog.setMinimumFloat(floatValue->getMinimum());
            dialog.setMaximumFloat(floatValue->getMaximum());
            dialog.setDefaultFloat(input.factory().getFloat());
        } catch (const std::exception&) {
            // The editor opens with what was filled so far.
        }
    } else if (auto* doubleValue = dynamic_cast<CPropertyDoubleValue*>(value)) {
        dialog.setPrecision(doubleValue->getPrecision());
        dialog.setValueDouble(input.scratch.getDouble());
        dialog.setMinimumDouble(doubleValue->getMinimum());
        dialog.setMaximumDouble(doubleValue->getMaximum());
        dialog.setDefaultDouble(input.factory().getDouble());
    } else if (auto* total = dynamic_cast<CPropertyTotalTypeValue*>(value)) {
        dialog.setValueDouble(input.scratch.getDouble());
        dialog.setMinimumDouble(total->getMinimum());
        dialog.setMaximumDouble(total->getMaximum());
        dialog.setDefaultDouble(input.factory().getDouble());
    }
}

std::optional<std::string> runNumberEditor(const EditorInput& input, QWidget* parent)
{
    CParameterEditNumberDlg dialog(parent);
    prepare(dialog, input);
    dialog.setHasDefault(input.hasDefault());
    fillNumberEditor(dialog, input);
    dialog.clampValue();
    return runEditor(dialog);
}

/// The bit-vector and hours:minutes editors work on integer values; a
/// "binary" or "min" parameter of another class gets its number editor.
bool isBinary(const EditorInput& input)
{
    return input.is<CPropertyIntValue>() && input.textOr("Data Format") == "binary";
}

bool isHourMinutes(const EditorInput& input)
{
    return input.is<CPropertyIntValue>() && input.textOr("Unit") == loadResourceString(kMinutesUnitText);
}

/// Opens the editor of the value's class; the new text when it closed with OK.
std::optional<std::string> runEditorFor(const EditorInput& input, QWidget* parent)
{
    if (input.is<CPropertyEnumeratedStringValue>())
        return runListEditor(input, parent);
    if (input.is<CPropertyBitValue>())
        return runBitEditor(input, parent);
    if (input.is<CPropertyDateValue>())
        return runDateEditor(input, parent);
    if (input.is<CPropertySettlingDateValue>())
        return runSettlingDateEditor(input, parent);
    if (input.is<CPropertyStringValue>())
        return runStringEditor(input, parent);
    if (isBinary(input))
        return runBitVectorEditor(input, parent);
    if (isHourMinutes(input))
        return runHourMinutesEditor(input, parent);
    return runNumberEditor(input, parent);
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
    watchRowIndex();
    delayedDialog_->setSingleShot(true);
    connect(delayedDialog_, &QTimer::timeout, this, [this] {
        if (currentIndex().isValid())
            edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
    });
}

CParameterFolderWindow::~CParameterFolderWindow()
{
    // The table's own destructor empties the model; the index of this part,
    // gone by then, must not hear of it.
    disconnect(model(), nullptr, this, nullptr);
    disconnect(this, &QTableWidget::itemChanged, this, nullptr);
    closeProgress();
}

// ---- grid facade -----------------------------------------------------------

QTableWidgetItem* CParameterFolderWindow::cell(int row, int column) const
{
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount())
        return nullptr;
    return row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
}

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
    if (column == kIdColumn)
        rowIndexValid_ = false;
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
    return found && found->background().style() != Qt::NoBrush ? found->background().color() : QColor();
}

void CParameterFolderWindow::setCellBackground(int row, int column, const QColor& colour)
{
    ensureCell(row, column)->setBackground(colour);
}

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
    return found && found->data(kComboRole).isValid();
}

void CParameterFolderWindow::selectCell(int row, int column, bool selected)
{
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount())
        return;
    selectionModel()->select(model()->index(row - 1, column),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

void CParameterFolderWindow::setFocusCell(int row, int column)
{
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row - 1, column), QItemSelectionModel::NoUpdate);
}

std::pair<int, int> CParameterFolderWindow::getFocusCell() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return {-1, -1};
    return {current.row() + 1, current.column()};
}

bool CParameterFolderWindow::isCellSelected(int row, int column) const
{
    if (column < 0 || column >= columnCount() || row < 0 || row > rowCount())
        return false;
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

int CParameterFolderWindow::findRowById(const std::string& id) const
{
    if (!rowIndexValid_)
        rebuildRowIndex();
    const auto found = rowById_.find(id);
    return found == rowById_.end() ? -1 : found->second;
}

void CParameterFolderWindow::rebuildRowIndex() const
{
    rowById_.clear();
    rowById_.reserve(static_cast<std::size_t>(rowCount()));
    for (int row = 1; row <= rowCount(); ++row)
        rowById_.try_emplace(getCellText(row, kIdColumn), row); // the first row wins
    rowIndexValid_ = true;
}

void CParameterFolderWindow::watchRowIndex()
{
    const auto invalidate = [this] { rowIndexValid_ = false; };
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* changed) {
        if (changed->column() == kIdColumn)
            rowIndexValid_ = false;
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this, invalidate);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, invalidate);
    connect(model(), &QAbstractItemModel::rowsMoved, this, invalidate);
    connect(model(), &QAbstractItemModel::columnsInserted, this, invalidate);
    connect(model(), &QAbstractItemModel::columnsRemoved, this, invalidate);
    connect(model(), &QAbstractItemModel::layoutChanged, this, invalidate);
    connect(model(), &QAbstractItemModel::modelReset, this, invalidate);
}

// ---- filling ---------------------------------------------------------------

bool CParameterFolderWindow::isHidden(IParameter& parameter)
{
    try {
        return parameter.getProperty("Hide", applicationLocale()).getInt() != 0;
    } catch (...) {
        return false;
    }
}

bool CParameterFolderWindow::passesFilter(int index) const
{
    CParameterFolder* folder = getFolder();
    IParameter& entry = folder->getParameter(static_cast<std::size_t>(index));
    const std::locale loc = applicationLocale();
    const char* const setups[] = {"Setup 1", "Setup 2", "Setup 3", "Setup 4"};
    auto anySetupChanged = [&]() {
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

    const std::vector<SelectedSetupCell> kept = selectedSetupCells();
    clearSelection();
    setRowCount(0);
    setColumnCount(0);
    setRowCount(static_cast<int>(parameters.size()));
    setColumnCount(static_cast<int>(shown.size()));
    const std::string unit = loadResourceString(kUnitText);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    for (int column = 0; column < static_cast<int>(shown.size()); ++column) {
        int width = equalsIgnoringCase(shown[column].caption, unit) ? kUnitColumnWidth : kValueColumnWidth;
        if (column == 0)
            width = kFirstColumnWidth;
        else if (column == 1)
            width = kSecondColumnWidth;
        setColumnWidth(column, width);
        setCellText(0, column, shown[column].caption);
        ensureCell(0, column)->setFont(bold);
    }

    int row = 0;
    for (std::size_t index = 0; index < parameters.size(); ++index) {
        IParameter& entry = folder->getParameter(index);
        if (!isReachable(entry)) {
            // Shown as what it is, whatever the filter: its saved ID and
            // N/A, never a value, and nothing to edit.
            ++row;
            for (int column = 0; column < static_cast<int>(shown.size()); ++column) {
                setCellText(row, column,
                            shown[column].propertyName == "ID" ? storedIdOf(entry)
                                                               : loadResourceString(kNotAvailableText));
                setCellReadOnly(row, column, true);
                setCellBackground(row, column, kReadOnlyBackground);
            }
            continue;
        }
        if (!passesFilter(static_cast<int>(index)))
            continue;
        const bool inStep = CParameterProxy(entry).isSynchronized();
        if (isHidden(entry))
            continue;
        ++row;
        for (int column = 0; column < static_cast<int>(shown.size()); ++column)
            fillCell(entry, inStep, row, column, shown[column].caption, shown[column].propertyName);
        if (!shown.empty())
            ensureCell(row, kIdColumn)->setData(kParameterIndexRole, static_cast<qulonglong>(index));
    }
    setRowCount(row);
    for (int filled = 1; filled <= row; ++filled) {
        for (int column = 0; column < std::min(2, columnCount()); ++column)
            setCellTextColour(filled, column, kFixedColumnColour);
    }
    reselectSetupCells();
    reselect(kept);
}

/// The selected cells of setup columns by parameter ID and header, which
/// outlive a refill that renumbers rows and columns. The project folders
/// hold proxies that keep no selection marks of their own.
std::vector<CParameterFolderWindow::SelectedSetupCell> CParameterFolderWindow::selectedSetupCells() const
{
    std::vector<SelectedSetupCell> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        std::string header = getHeadingText(index.column());
        if (index.column() >= kFirstValueColumn && setupOfHeaderIgnoringCase(header) > 0)
            cells.push_back({getCellText(index.row() + 1, kIdColumn), std::move(header)});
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
    QItemSelection selection;
    for (const SelectedSetupCell& kept : cells) {
        const int row = findRowById(kept.id);
        const auto column = columnOf.find(kept.header);
        if (row > 0 && column != columnOf.end()) {
            const QModelIndex index = model()->index(row - 1, column->second);
            selection.select(index, index);
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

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
        if (value && typeid(*value) == typeid(CPropertyEnumeratedStringValue)) {
            QStringList options;
            for (const auto& [key, item] : static_cast<CPropertyEnumeratedStringValue*>(value)->getItems())
                options << QString::fromStdString(item.getText());
            try {
                setCellTextColour(row, column, stepColour(inStep));
                setCellText(row, column, property.getString());
            } catch (const std::exception&) {
            }
            target->setData(kComboRole, options);
        } else {
            bool masked = false;
            const std::string setupPrefix = loadResourceString(kSetupText) + " ";
            if (caption.rfind(setupPrefix, 0) == 0)
                masked = entry.getParameterDependencies(caption).getFlag(0);
            std::string text = kMaskedText;
            if (!masked) {
                try {
                    text = property.getString();
                } catch (const std::exception&) {
                    text = kMaskedText;
                }
            }
            setCellTextColour(row, column, stepColour(inStep));
            setCellText(row, column, text);
        }
        if (property.getAccess() == 0 && column > 1)
            markReadOnly();
        if (entry.getAccess() == 0 && column > 1)
            markReadOnly();
        if (column >= kFirstValueColumn && !property.isValueSet()) {
            target->setText(QString());
            setCellReadOnly(row, column, true);
        }
        if (column < kFirstValueColumn)
            setCellReadOnly(row, column, true);
    } catch (const std::exception&) {
        // The cell stays as far as it was filled; the next cell goes on.
    }
}

void CParameterFolderWindow::reselectSetupCells()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    const std::string unit = loadResourceString(kUnitText);
    int row = 0;
    for (std::size_t index = 0; index < folder->getParameterList().size(); ++index) {
        if (!isReachable(folder->getParameter(index))) {
            ++row; // its row holds no setup value to select
            continue;
        }
        if (!passesFilter(static_cast<int>(index)) || isHidden(folder->getParameter(index)))
            continue;
        ++row;
        for (int column = kFirstValueColumn; column < columnCount(); ++column) {
            const std::string header = getHeadingText(column);
            if (equalsIgnoringCase(header, unit))
                continue;
            const int setup = setupOfHeaderIgnoringCase(header);
            if (setup > 0 && folder->getParameter(index).isSetupSelected(setup - 1))
                selectCell(row, column, true);
        }
    }
}

void CParameterFolderWindow::releaseFolder()
{
    delayedDialog_->stop();
}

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
    if (inlineEdit_ || !index.isValid() || trigger == QAbstractItemView::CurrentChanged)
        return QTableWidget::edit(index, trigger, event);
    const EditTrigger previous = lastTrigger_;
    lastTrigger_ = trigger;
    const int character = editCharacter(event);
    if (!opensDialog(index, trigger, previous, character))
        return QTableWidget::edit(index, QAbstractItemView::NoEditTriggers, event);
    if (trigger == QAbstractItemView::SelectedClicked) {
        // A double click may still follow; it opens the editor instead.
        delayedDialog_->start(QApplication::doubleClickInterval());
        return true;
    }
    delayedDialog_->stop();
    try {
        editInDialog(index.row() + 1, index.column(), character);
    } catch (...) {
        // The edit ends without a change.
    }
    return false;
}

/// 13 for Enter, the typed character for a key, else 1 (a click).
int CParameterFolderWindow::editCharacter(const QEvent* event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return 1;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return 13;
    return key->text().isEmpty() ? 1 : key->text().at(0).unicode();
}

/// The view asks on every press and release whether to edit: a dialog opens
/// only for the triggers the grid takes, a click only on a cell that was
/// already selected and not for the release that ends a double click, a key
/// only when it types a character.
bool CParameterFolderWindow::opensDialog(const QModelIndex& index, EditTrigger trigger, EditTrigger previous,
                                         int character) const
{
    if (trigger == QAbstractItemView::AllEditTriggers)
        return true;
    if (!(trigger & editTriggers()))
        return false;
    switch (trigger) {
    case QAbstractItemView::SelectedClicked:
        return previous != QAbstractItemView::DoubleClicked && selectionModel()->isSelected(index);
    case QAbstractItemView::AnyKeyPressed:
        return character != 1 && QChar(character).isPrint();
    default:
        return true;
    }
}

bool CParameterFolderWindow::onEditCell(int row, int column, int character)
{
    if (row < 1 || row > rowCount() || column < 0 || column >= columnCount())
        return false;
    if (inlineEdit_) {
        const QModelIndex index = model()->index(row - 1, column);
        setCurrentIndex(index);
        return QTableWidget::edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }
    try {
        editInDialog(row, column, character);
    } catch (...) {
    }
    return false;
}

void CParameterFolderWindow::keyPressEvent(QKeyEvent* event)
{
    try {
        if (event->key() == Qt::Key_Delete)
            return;
        if (event->key() == Qt::Key_Tab) {
            if (tabHandler_)
                tabHandler_();
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
            currentIndex().isValid()) {
            edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            if (onUpdateCopy())
                onCopy();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            if (onUpdatePaste())
                onPaste();
            return;
        }
        QTableWidget::keyPressEvent(event);
    } catch (...) {
    }
}

void CParameterFolderWindow::onEndEditCell(int row, int column, const std::string& text)
{
    std::unique_ptr<CProperty> scratch;
    IParameter* edited = nullptr;
    std::string heldText;
    if (row >= 1) {
        try {
            const int setup = setupOfHeader(getHeadingText(column));
            if (setup > 0) {
                IParameter& parameter = getFolder()->findParameterID(getCellText(row, kIdColumn));
                const CProperty& held = parameter.getProperty("Setup " + std::to_string(setup), applicationLocale());
                edited = &parameter;
                heldText = held.getString();
                scratch = std::make_unique<CProperty>(held);
                try {
                    scratch->setString(text);
                } catch (const std::range_error&) {
                    // A value class may keep the refused text; the cell shows
                    // the value the parameter still holds.
                    scratch = std::make_unique<CProperty>(held);
                    throw;
                }
            }
        } catch (const std::range_error&) {
            showMessage(loadResourceString(kErrorSettingValueText));
        }
    }
    setCellText(row, column, text);
    if (scratch)
        setCellText(row, column, scratch->getString());
    // A changed value is not yet the meter's: shown out of step until it is
    // written or read again, as after the editor dialogs.
    if (edited != nullptr && scratch && scratch->getString() != heldText) {
        if (column + 1 < columnCount())
            setCellTextColour(row, column + 1, kOutOfStepColour);
        setCellTextColour(row, column, kOutOfStepColour);
        CParameterProxy(*edited).setSynchronized(false);
    }
    onCellEdited(row, column);
}

void CParameterFolderWindow::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // A click into the grid makes the right pane the one the menus' commands
    // go to, as a click into a folder list does.
    if (IMainFrameServices* services = mainFrameServices(); services != nullptr && services->isLeftPaneActive())
        services->activateRightView();
}

bool CParameterFolderWindow::editInDialog(int row, int column, int character)
{
    CParameterFolder* folder = getFolder();
    if (!folder || row < 1)
        return false;
    IParameter& parameter = folder->findParameterID(getCellText(row, kIdColumn));
    const int setup = setupOfHeader(getHeadingText(column));
    if (setup == 0)
        return false;
    const std::locale loc = applicationLocale();
    const std::string setupName = "Setup " + std::to_string(setup);
    std::unique_ptr<CProperty> scratch;
    try {
        scratch = std::make_unique<CProperty>(parameter.getProperty(setupName, loc));
    } catch (const std::range_error&) {
        showMessage("Error getting the value!");
        setFocus();
        return false;
    }
    const EditorInput input{parameter, *scratch, loc, getCellText(row, column), character};
    const std::optional<std::string> newText = runEditorFor(input, this);
    if (!newText || input.readOnly()) {
        setFocus();
        return false;
    }
    try {
        scratch->setString(*newText);
    } catch (const std::range_error&) {
        scratch = std::make_unique<CProperty>(parameter.getProperty(setupName, loc));
        showMessage(loadResourceString(kErrorSettingValueText));
    }
    if (column + 1 < columnCount())
        setCellTextColour(row, column + 1, kOutOfStepColour);
    setCellTextColour(row, column, kOutOfStepColour);
    setCellText(row, column, scratch->getString());
    CParameterProxy(parameter).setSynchronized(false);
    try {
        onCellEdited(row, column);
    } catch (const std::range_error&) {
    }
    setFocus();
    return true;
}

// ---- responses -------------------------------------------------------------

void CParameterFolderWindow::receive(const IMessage& message)
{
    if (!getFolder())
        return;
    if (const auto* read = dynamic_cast<const comm::CParameterReadResponse*>(&message))
        applyReadResponse(*read);
    else if (const auto* write = dynamic_cast<const comm::CParameterWriteResponse*>(&message))
        applyWriteResponse(*write);
}

/// The folder's parameter that the fill put into the row; a row whose ID
/// text was changed since is looked up by that text.
IParameter& CParameterFolderWindow::parameterOfRow(int row) const
{
    CParameterFolder* folder = getFolder();
    const std::string id = getCellText(row, kIdColumn);
    const QTableWidgetItem* idCell = cell(row, kIdColumn);
    const QVariant filled = idCell ? idCell->data(kParameterIndexRole) : QVariant();
    if (filled.isValid() && filled.toULongLong() < folder->getParameterList().size()) {
        IParameter& candidate = folder->getParameter(static_cast<std::size_t>(filled.toULongLong()));
        try {
            if (candidate.getProperty("ID", applicationLocale()).getString() == id)
                return candidate;
        } catch (const std::exception&) {
            // Looked up by its text below.
        }
    }
    return folder->findParameterID(id);
}

void CParameterFolderWindow::showUnitCell(int row, int column, bool inStep)
{
    IParameter& parameter = parameterOfRow(row);
    setCellTextColour(row, column, stepColour(inStep));
    setCellText(row, column, parameter.getProperty("Unit", applicationLocale()).getString());
}

/// The cell takes the rules of a fill: a read-only property or parameter
/// keeps its cell uneditable and grey.
void CParameterFolderWindow::showSetupCell(int row, int column, const std::string& text, bool inStep)
{
    setCellTextColour(row, column, stepColour(inStep));
    setCellText(row, column, text);
    bool readOnly = false;
    try {
        IParameter& parameter = parameterOfRow(row);
        const std::locale loc = applicationLocale();
        const CProperty& property = parameter.getProperty(
            setupOfHeader(getHeadingText(column)) > 0 ? "Setup " + std::to_string(setupOfHeader(getHeadingText(column)))
                                                      : std::string("Factory Setup"),
            loc);
        readOnly = parameter.getAccess() == 0 || property.getAccess() == 0;
    } catch (const std::exception&) {
        readOnly = false;
    }
    setCellReadOnly(row, column, readOnly);
    if (readOnly)
        setCellBackground(row, column, kReadOnlyBackground);
}

void CParameterFolderWindow::applyReadResponse(const comm::CParameterReadResponse& response)
{
    if (!response.succeeded()) {
        if (progress_) {
            progress_->addMessage(response.getErrorText());
            progress_->addMessage(formatted(
                kReadFailedText, {response.getParameterNumber(), response.getSetup(), response.getDeviceAddress()}));
        }
        return;
    }
    CParameterProxy proxy =
        CParameterUpdater::update(response, [](const std::string& text, const std::string& caption) {
            showMessage(text, MessageIcon::Error, MessageButtons::Ok, caption);
        });
    const bool inStep = proxy.isSynchronized();
    const int row = findRowById(std::to_string(response.getParameterNumber()));
    if (row < 0)
        return;
    const int setup = response.getSetup();
    const std::string caption = setup == 0 ? loadResourceString(kFactorySetupText) : setupCaption(setup);
    const std::string propertyName = setup == 0 ? "Factory Setup" : "Setup " + std::to_string(setup);
    const std::string unit = loadResourceString(kUnitText);
    const std::string setupPrefix = loadResourceString(kSetupText) + " ";
    for (int column = kFirstValueColumn; column < columnCount(); ++column) {
        const std::string header = getHeadingText(column);
        if (header == unit) {
            showUnitCell(row, column, inStep);
        } else if (header == caption) {
            const std::string text = proxy.getProperty(propertyName, applicationLocale()).getString();
            if (proxy.hasSetups() || setup == 0) {
                showSetupCell(row, column, text, inStep);
            } else {
                for (int other = kFirstValueColumn; other < columnCount(); ++other) {
                    if (getHeadingText(other).find(setupPrefix) != std::string::npos)
                        showSetupCell(row, other, text, inStep);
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
            const std::string line =
                formatted(kWriteFailedText, {response.getParameterNumber(), response.getDeviceAddress()});
            if (response.getResultCode() == 2) {
                try {
                    progress_->setHint(loadResourceString(kProtectedText));
                } catch (...) {
                }
            }
            progress_->addMessage(line);
        }
        return;
    }
    CParameterUpdater::update(response);
    const auto focus = getFocusCell();
    const int row = findRowById(std::to_string(response.getParameterNumber()));
    if (row < 0)
        return;
    const int setup = response.getSetup();
    const std::string caption = setup == 0 ? loadResourceString(kFactorySetupText) : setupCaption(setup);
    const std::string unit = loadResourceString(kUnitText);
    for (int column = kFirstValueColumn; column < columnCount(); ++column) {
        const std::string header = getHeadingText(column);
        if (header == unit)
            showUnitCell(row, column, true);
        else if (header == caption)
            showSetupCell(row, column, getCellText(row, column), true);
    }
    setFocusCell(focus.first, focus.second);
}

// ---- progress, selection marks, commands -----------------------------------

void CParameterFolderWindow::openProgress(const std::string& caption)
{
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
    const std::string unit = loadResourceString(kUnitText);
    for (int row : rows) {
        if (row == 0)
            continue;
        IParameter& parameter = folder->findParameterID(getCellText(row, kIdColumn));
        for (int column : columns) {
            const std::string header = getHeadingText(column);
            if (column <= 1 || equalsIgnoringCase(header, unit) || !isCellSelected(row, column))
                continue;
            if (const int setup = setupOfHeaderIgnoringCase(header); setup > 0)
                parameter.setSetupSelected(setup - 1, true);
        }
    }
}

void CParameterFolderWindow::onCopy()
{
    if (CParameterFolder* folder = getFolder())
        folder->copySelection(*this);
}

bool CParameterFolderWindow::onUpdateCopy() const
{
    const std::vector<int> rows = getSelectedRows();
    return std::any_of(rows.begin(), rows.end(), [](int row) { return row != 0; });
}

void CParameterFolderWindow::onPaste()
{
    if (CParameterFolder* folder = getFolder()) {
        folder->pasteFromClipboard(*this);
        activate();
    }
}

bool CParameterFolderWindow::onUpdatePaste() const
{
    auto* container = dynamic_cast<CCopyPasteParameterContainer*>(copyPasteClipboard().getContainer());
    return container && !container->getEntries().empty();
}

void CParameterFolderWindow::onRemoveColumn()
{
    CParameterFolder* folder = getFolder();
    if (!folder)
        return;
    markSelectedParameters();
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
    dialog.exec();
    refreshView();
}

} // namespace gui
