/*
 * Shows a custom folder in the shared transfer grid and lets the user edit its values and remove
 * entries. An accepted edit is stored for one setup or for all of them, depending on the
 * parameter. Delete turns the selected rows into folder entries, removes these, and refills the
 * grid from the folder.
 */
#include "custom_parameter_folder_window.h"

#include <QKeyEvent>

#include <algorithm>
#include <functional>

#include "custom_parameter_folder.h"
#include "document_modified.h"
#include "parameter.h"
#include "selected_cell_requests.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

// The trailing space is part of the prefix: with "Setup" as the column word, "Setup 2" matches and
// a bare "Setup" does not.
bool isSetupCaption(const std::string& caption)
{
    return caption.rfind(loadResourceString(str::kSetupColumn) + " ", 0) == 0;
}

bool isNotUnit(const std::string& caption)
{
    return caption != loadResourceString(str::kUnitColumn);
}

} // namespace

QWidget* CCustomParameterFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    return bindView(parent, folder, CCustomParameterFolder::kClassName);
}

std::string CCustomParameterFolderWindow::readTitle() const
{
    return loadResourceString(str::kReadingFromDevice);
}

void CCustomParameterFolderWindow::onCellEdited(int row, int column, const TypedValue& value)
{
    if (row < 1 || !isSetupCaption(getHeadingText(column)))
        return;
    const CParameter* parameter = rowMap().parameterOf(row);
    if (parameter == nullptr)
        return;
    if (parameter->hasSetups())
        setCellValue(row, column, value);
    else
        setAllSetups(row, column, value, isNotUnit);
}

// A selection of the heading row alone does not count, since row 0 stands for no entry.
bool CCustomParameterFolderWindow::hasRowSelection() const
{
    const std::vector<int> rows = getSelectedRows();
    if (rows.empty() || getSelectedColumns().empty())
        return false;
    return !(rows.size() == 1 && rows.front() == 0);
}

void CCustomParameterFolderWindow::removeSelectedParameters()
{
    CParameterFolder* folder = getFolder();
    if (folder == nullptr || !hasRowSelection())
        return;
    // Each selected row names one entry of the folder, however many of its
    // cells are selected; an "N/A" row names its entry like any other.
    const std::vector<std::size_t> doomed = selectedEntryIndexes(*this, rowMap());
    if (!doomed.empty()) {
        folder->removeParameters(doomed);
        markDocumentModified();
    }
    refreshView();
}

void CCustomParameterFolderWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Qt does not support exceptions leaving an event handler, so a failed removal ends here.
        try {
            removeSelectedParameters();
        } catch (const std::exception&) {
        }
        return;
    }
    CTransferGridWindow::keyPressEvent(event);
}

} // namespace gui
