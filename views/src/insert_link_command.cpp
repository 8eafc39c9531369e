/*
 * Lets the user pick files and sends the folder tree one add-link message for each, turning an
 * expected refusal, which arrives as an exception, into a message box that names the file.
 */
#include "insert_link_command.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "file_dialog_service.h"
#include "file_folder_bad_file_type.h"
#include "file_folder_shortcut_exception.h"
#include "folder_tree.h"
#include "message_file_folder_add_link.h"
#include "message_service.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

void showRefusal(unsigned int textId, const std::string& path)
{
    showMessage(formatResourceString(textId, {path}));
}

} // namespace

void insertFileLinks(CFolderTree& tree, const std::type_info& sender, IFolder& folder)
{
    const std::string folderPath = IFolder::getPath(&folder);
    FileDialogRequest request;
    request.title = loadResourceString(str::kInsertLinkTitleText);
    request.filter = loadResourceString(str::kAllFilesText) + " (*.*)|*.*||";
    const std::optional<std::vector<std::string>> paths = fileDialogService()->getOpenFileNames(request);
    // No value means nothing is sent; an empty list would end the same way, since the loop would
    // not run.
    if (!paths)
        return;
    for (const std::string& path : *paths) {
        // The try block sits inside the loop, so a refused file does not stop the ones after it.
        // An exception outside these four handlers does leave the function and skips the remaining
        // paths.
        try {
            tree.notify(aimedAt(&folder, CMessageFileFolderAddLink(sender, folderPath, path)));
        } catch (const std::runtime_error&) {
            showRefusal(str::kAlreadyLinkedText, path);
        } catch (const CFileFolderShortcutException&) {
            showRefusal(str::kShortcutText, path);
        } catch (const CFileFolderBadFileType&) {
            showRefusal(str::kCannotLinkText, path);
        } catch (const std::logic_error&) {
            showRefusal(str::kCannotLinkText, path);
        }
    }
}

} // namespace gui
