/*
 * Handles the one command that writes the current folder's parameters to a text file chosen by the
 * user. The command is enabled by the same canExportParameters test that run repeats before it
 * opens the save dialog, and other command ids are answered with false.
 */
#include "export_parameters_command.h"

#include <stdexcept>

#include "command_ids.h"
#include "file_dialog_service.h"
#include "folder_tree.h"
#include "message_service.h"
#include "parameter_export.h"
#include "parameter_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
bool CExportParametersCommand::onCommand(CommandId id)
{
    if (id != cmd::kExportParameters)
        return false;
    run();
    return true;
}

bool CExportParametersCommand::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kExportParameters)
        return false;
    state.enable(canExportParameters(tree_.getCurrentFolder()));
    return true;
}

void CExportParametersCommand::run()
{
    IFolder* current = tree_.getCurrentFolder();
    if (current == nullptr) {
        showMessage(loadResourceString(str::kNoFolderToExport), MessageIcon::Error);
        return;
    }
    auto* folder = dynamic_cast<CParameterFolder*>(current);
    // Ends without a message, as a cancelled dialog does below; only a missing folder is reported.
    if (folder == nullptr || !canExportParameters(current))
        return;
    FileDialogRequest request;
    request.filter = "Text Document (*.txt)|*.txt|All Files (*.*)|*.*||";
    request.defaultExtension = "txt";
    const auto path = fileDialogService()->getSaveFileName(request);
    if (!path)
        return;
    // Only a std::runtime_error becomes a message; other exceptions pass on to the caller.
    try {
        exportParameters(*folder, *path);
    } catch (const std::runtime_error& failure) {
        showMessage(failure.what(), MessageIcon::Error);
    }
}

} // namespace gui
