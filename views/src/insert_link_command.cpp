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
#include "string_table.h"

namespace gui {
namespace {

constexpr unsigned int kInsertLinkTitleText = 33066;
constexpr unsigned int kAlreadyLinkedText = 33068;
constexpr unsigned int kShortcutText = 33069;
constexpr unsigned int kCannotLinkText = 33070;
constexpr unsigned int kAllFilesText = 33164;

void showRefusal(unsigned int textId, const std::string& path)
{
    std::string text = loadResourceString(textId);
    if (const std::size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, path);
    showMessage(text);
}

} // namespace

void insertFileLinks(CFolderTree& tree, const std::type_info& sender, const std::string& folderPath)
{
    FileDialogRequest request;
    request.title = loadResourceString(kInsertLinkTitleText);
    request.filter = loadResourceString(kAllFilesText) + " (*.*)|*.*||";
    const std::optional<std::vector<std::string>> paths = fileDialogService()->getOpenFileNames(request);
    if (!paths)
        return;
    for (const std::string& path : *paths) {
        try {
            tree.notify(CMessageFileFolderAddLink(sender, folderPath, path));
        } catch (const std::runtime_error&) {
            showRefusal(kAlreadyLinkedText, path);
        } catch (const CFileFolderShortcutException&) {
            showRefusal(kShortcutText, path);
        } catch (const CFileFolderBadFileType&) {
            showRefusal(kCannotLinkText, path);
        } catch (const std::logic_error&) {
            showRefusal(kCannotLinkText, path);
        }
    }
}

} // namespace gui
