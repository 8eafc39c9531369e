#include "custom_parameter_folder_window.h"

#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <set>

#include "custom_parameter_folder.h"
#include "document_modified.h"
#include "iparameter.h"
#include "string_table.h"

namespace gui {

namespace {

constexpr unsigned kReadingTitle = 32958;
constexpr unsigned kSetupText = 33170;
constexpr unsigned kUnitText = 33172;

bool isSetupCaption(const std::string& caption)
{
    return caption.rfind(loadResourceString(kSetupText) + " ", 0) == 0;
}

bool isNotUnit(const std::string& caption)
{
    return caption != loadResourceString(kUnitText);
}

} // namespace

QWidget* CCustomParameterFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    return bindView(parent, folder, CCustomParameterFolder::kClassName);
}

std::string CCustomParameterFolderWindow::readTitle() const
{
    return loadResourceString(kReadingTitle);
}

void CCustomParameterFolderWindow::onCellEdited(int row, int column)
{
    if (row < 1 || !isSetupCaption(getHeadingText(column)))
        return;
    const std::string text = getCellText(row, column);
    if (parameterOfRow(row).hasSetups())
        fillSetupCells(row, column, text);
    else
        setAllSetups(row, text, isNotUnit);
}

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
    // cells are selected; entries go from the back so the indexes hold.
    std::set<const IParameter*> doomed;
    for (int row : getSelectedRows()) {
        if (row != 0)
            doomed.insert(&parameterOfRow(row));
    }
    const auto& parameters = folder->getParameterList();
    for (std::size_t index = parameters.size(); index-- > 0;) {
        if (doomed.count(parameters[index].get()) != 0) {
            folder->removeParameter(index);
            markDocumentModified();
        }
    }
    refreshView();
}

void CCustomParameterFolderWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        try {
            removeSelectedParameters();
        } catch (const std::exception&) {
        }
        return;
    }
    CTransferGridWindow::keyPressEvent(event);
}

} // namespace gui
