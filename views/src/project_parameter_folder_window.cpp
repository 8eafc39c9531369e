/*
 * Adapts the transfer grid to project parameter folders. It keeps the setup columns consistent
 * after a cell edit and answers the filter command itself, passing other commands to the base
 * class.
 */
#include "project_parameter_folder_window.h"

#include "application_locale.h"
#include "command_ids.h"
#include "parameter.h"
#include "project_parameter_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

// True only for a caption that begins with the setup word and a space: if the resource is "Setup",
// "Setup 2" matches and "Setup" alone does not.
bool isSetupCaption(const std::string& caption)
{
    return caption.rfind(loadResourceString(str::kSetupColumn) + " ", 0) == 0;
}

} // namespace

QWidget* CProjectParameterFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    return bindView(parent, folder, CProjectParameterFolder::kClassName);
}

std::string CProjectParameterFolderWindow::readTitle() const
{
    return loadResourceString(str::kReadingTitle);
}

void CProjectParameterFolderWindow::onCellEdited(int row, int column, const TypedValue& value)
{
    if (row < 1 || !isSetupCaption(getHeadingText(column)))
        return;
    const CParameter* parameter = rowMap().parameterOf(row);
    if (parameter == nullptr)
        return;
    // A parameter with setups holds a value for each, so only the edited cell changes. Otherwise
    // its setup columns show one shared value, and the caption test goes along to tell which
    // columns those are.
    if (parameter->hasSetups())
        setCellValue(row, column, value);
    else
        setAllSetups(row, column, value, isSetupCaption);
}

void CProjectParameterFolderWindow::onFilterParameter()
{
    showMessage(kNotImplemented);
}

bool CProjectParameterFolderWindow::onCommand(CommandId id)
{
    if (id == cmd::kFilterParameter) {
        onFilterParameter();
        return true;
    }
    return CTransferGridWindow::onCommand(id);
}

bool CProjectParameterFolderWindow::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id == cmd::kFilterParameter) {
        state.enable(true);
        return true;
    }
    return CTransferGridWindow::onUpdateCommand(id, state);
}

} // namespace gui
