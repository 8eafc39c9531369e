#include "parameter_folder_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cctype>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "application_locale.h"
#include "column_dialog.h"
#include "copy_paste_clipboard.h"
#include "copy_paste_parameter_container.h"
#include "message_service.h"
#include "parameter_edit_list_dlg.h"
#include "parameter_edit_number_dlg.h"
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
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_string_value.h"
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
constexpr int kComboRole = Qt::UserRole + 1;
constexpr int kTextSetRole = Qt::UserRole + 2;
constexpr int kFirstColumnWidth = 50;
constexpr int kSecondColumnWidth = 175;
constexpr int kUnitColumnWidth = 85;
constexpr int kValueColumnWidth = 125;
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
}

CParameterFolderWindow::~CParameterFolderWindow()
{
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
    for (int row = 1; row <= rowCount(); ++row) {
        if (getCellText(row, kIdColumn) == id)
            return row;
    }
    return -1;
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
        if (!passesFilter(static_cast<int>(index)))
            continue;
        IParameter& entry = folder->getParameter(index);
        const bool inStep = CParameterProxy(entry).isSynchronized();
        if (isHidden(entry))
            continue;
        ++row;
        for (int column = 0; column < static_cast<int>(shown.size()); ++column)
            fillCell(entry, inStep, row, column, shown[column].caption, shown[column].propertyName);
    }
    setRowCount(row);
    for (int filled = 1; filled <= row; ++filled) {
        for (int column = 0; column < std::min(2, columnCount()); ++column)
            setCellTextColour(filled, column, kFixedColumnColour);
    }
    reselectSetupCells();
}

void CParameterFolderWindow::fillCell(IParameter& entry, bool inStep, int row, int column, const std::string& caption,
                                      const std::string& propertyName)
{
    try {
        const std::locale loc = applicationLocale();
        CProperty& property = entry.getProperty(propertyName, loc);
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
    if (!index.isValid() || trigger == QAbstractItemView::CurrentChanged)
        return QTableWidget::edit(index, trigger, event);
    int character = 1;
    if (event && (event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            character = 13;
        else if (!key->text().isEmpty())
            character = key->text().at(0).unicode();
    }
    try {
        if (inlineEdit_)
            return QTableWidget::edit(index, trigger, event);
        editInDialog(index.row() + 1, index.column(), character);
    } catch (...) {
        // The edit ends without a change.
    }
    return false;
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
    if (row >= 1) {
        try {
            const int setup = setupOfHeader(getHeadingText(column));
            if (setup > 0) {
                IParameter& parameter = getFolder()->findParameterID(getCellText(row, kIdColumn));
                const CProperty& held = parameter.getProperty("Setup " + std::to_string(setup), applicationLocale());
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
    onCellEdited(row, column);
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
    auto textOf = [&](const char* name) { return parameter.getProperty(name, loc).getString(); };
    auto textOr = [&](const char* name) {
        try {
            return textOf(name);
        } catch (const std::exception&) {
            return std::string();
        }
    };
    const std::string title = textOf("ID") + ": " + textOf("Name");
    const std::string description = textOr("Description");
    const bool readOnly = parameter.getAccess() == 0;
    auto hasDefault = [&]() {
        try {
            return parameter.getProperty("Factory Default Read", loc).getInt() != 0;
        } catch (const std::exception&) {
            return false;
        }
    };
    IPropertyValue* value = scratch->getValue();
    bool accepted = false;
    std::string newText;
    if (value && typeid(*value) == typeid(CPropertyEnumeratedStringValue)) {
        CParameterEditListDlg dialog(this);
        dialog.setTitle(title);
        dialog.setDescription(description);
        dialog.setReadOnly(readOnly);
        std::vector<std::string> items;
        for (const auto& [key, item] : static_cast<CPropertyEnumeratedStringValue*>(value)->getItems())
            items.push_back(item.getText());
        dialog.setItems(items);
        dialog.setHasDefault(hasDefault());
        dialog.setDefaultText(textOr("Factory Setup"));
        dialog.setValueText(getCellText(row, column));
        accepted = dialog.exec() == QDialog::Accepted;
        newText = dialog.getValueText();
    } else if (value && typeid(*value) == typeid(CPropertyBitValue)) {
        CParameterEditListDlg dialog(this);
        dialog.setTitle(title);
        dialog.setDescription(description);
        dialog.setReadOnly(readOnly);
        dialog.setHasDefault(false);
        dialog.setItems({"0", "1"});
        accepted = dialog.exec() == QDialog::Accepted;
        newText = dialog.getValueText();
    } else if (value && typeid(*value) == typeid(CPropertyStringValue)) {
        CParameterEditStringDlg dialog(this);
        dialog.setReadOnly(readOnly);
        dialog.setTitle(title);
        dialog.setDescription(description);
        dialog.setValueText(scratch->getString());
        dialog.setDefaultText(textOr("Factory Setup"));
        try {
            dialog.setMaxLength(std::stoi(textOf("Max")));
            dialog.setMinLength(std::stoi(textOf("Min")));
        } catch (const std::exception&) {
            showMessage("Error setting Maximum and Minimums string length for this parameter", MessageIcon::None,
                        MessageButtons::Ok, "Information");
        }
        if (character == 13 || character == 1) {
            dialog.setValueText(getCellText(row, column));
        } else {
            dialog.setValueText(QString(QChar(character)).toStdString());
            dialog.setContinueTyping(true);
        }
        accepted = dialog.exec() == QDialog::Accepted;
        newText = dialog.getValueText();
    } else {
        CParameterEditNumberDlg dialog(this);
        dialog.setReadOnly(readOnly);
        dialog.setTitle(title);
        dialog.setDescription(description);
        dialog.setHasDefault(hasDefault());
        auto factory = [&]() -> CProperty& { return parameter.getProperty("Factory Setup", loc); };
        if (auto* intValue = dynamic_cast<CPropertyIntValue*>(value);
            intValue && typeid(*value) == typeid(CPropertyIntValue)) {
            dialog.setValueInt(scratch->getInt());
            dialog.setMinimumInt(intValue->getMinimum());
            dialog.setMaximumInt(intValue->getMaximum());
            dialog.setDefaultInt(factory().getInt());
        } else if (auto* dword = dynamic_cast<CPropertyDWordValue*>(value)) {
            dialog.setValueDWord(scratch->getDWord());
            dialog.setMinimumDWord(dword->getMinimum());
            dialog.setMaximumDWord(dword->getMaximum());
            dialog.setDefaultDWord(factory().getDWord());
        } else if (auto* floatValue = dynamic_cast<CPropertyFloatValue*>(value)) {
            try {
                dialog.setPrecision(floatValue->getPrecision());
                dialog.setValueFloat(scratch->getFloat());
                dialog.setMinimumFloat(floatValue->getMinimum());
                dialog.setMaximumFloat(floatValue->getMaximum());
                dialog.setDefaultFloat(factory().getFloat());
            } catch (const std::exception&) {
            }
        } else if (auto* doubleValue = dynamic_cast<CPropertyDoubleValue*>(value)) {
            dialog.setPrecision(doubleValue->getPrecision());
            dialog.setValueDouble(scratch->getDouble());
            dialog.setMinimumDouble(doubleValue->getMinimum());
            dialog.setMaximumDouble(doubleValue->getMaximum());
            dialog.setDefaultDouble(factory().getDouble());
        }
        dialog.clampValue();
        accepted = dialog.exec() == QDialog::Accepted;
        newText = dialog.getValueText();
    }
    if (!accepted || readOnly) {
        setFocus();
        return false;
    }
    try {
        scratch->setString(newText);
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

void CParameterFolderWindow::showUnitCell(int row, int column, int parameterNumber, bool inStep)
{
    IParameter& parameter = getFolder()->findParameterID(std::to_string(parameterNumber));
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
        IParameter& parameter = getFolder()->findParameterID(getCellText(row, kIdColumn));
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
            showUnitCell(row, column, response.getParameterNumber(), inStep);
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
            showUnitCell(row, column, response.getParameterNumber(), true);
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
