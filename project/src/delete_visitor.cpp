#include "delete_visitor.h"

#include <string>
#include <typeinfo>

#include "custom_parameter_folder.h"
#include "command_ids.h"
#include "file_folder.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "message_delete_folder.h"
#include "message_load_project.h"
#include "message_selection_change_folder.h"
#include "message_service.h"
#include "modbus_driver_folder.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// Looks for the pointer among the folders of the tree without touching the
// object it points to, which may be gone.
bool isInTree(const IFolder* top, const IFolder* wanted)
{
    if (top == wanted)
        return true;
    for (const IFolder* child : top->getChildren())
        if (isInTree(child, wanted))
            return true;
    return false;
}

// What to ask before `folder` goes, or nothing: a meter takes its whole
// configuration with it, a generic folder with children takes them, a file
// folder its links and a parameter folder of the user's its entries and
// folders. There is no Undo; an empty folder loses nothing and goes at once.
std::string deleteQuestion(const IFolder& folder)
{
    const std::string_view kind = folder.getClassName();
    if (kind == CProjectDriveFolder::kClassName)
        return "Delete the meter \"" + folder.getName() + "\" with all its folders?";
    if (kind == CGenericFolder::kClassName && IFolder::getChildCount(&folder) != 0)
        return "This folder is not empty. Delete anyway?";
    if (kind == CFileFolder::kClassName) {
        const int links = static_cast<const CFileFolder&>(folder).getLinkCount();
        if (links != 0)
            return formatResourceString(str::kDeleteFileFolderQuestion,
                                        {folder.getName(), links == 1 ? "link" : std::to_string(links) + " links"});
    }
    if (kind == CCustomParameterFolder::kClassName) {
        const auto& parameters = static_cast<const CCustomParameterFolder&>(folder);
        if (!parameters.getParameterList().empty() || IFolder::getChildCount(&folder) != 0)
            return formatResourceString(str::kDeleteParameterFolderQuestion, {folder.getName()});
    }
    return {};
}

} // namespace

CDeleteVisitor::CDeleteVisitor(CFolderTree& tree) : tree_(tree)
{
    tree_.attach(this);
}

CDeleteVisitor::~CDeleteVisitor()
{
    tree_.detach(this);
}

void CDeleteVisitor::visitDeletable(IFolder& folder)
{
    folder_ = &folder;
    deletable_ = true;
}

void CDeleteVisitor::visitUndeletable(IFolder& folder)
{
    folder_ = &folder;
    deletable_ = false;
}

void CDeleteVisitor::forget()
{
    folder_ = nullptr;
    deletable_ = false;
}

void CDeleteVisitor::visitProjectFolder(CProjectFolder& folder)
{
    visitUndeletable(folder);
}
void CDeleteVisitor::visitProjectDriveFolder(CProjectDriveFolder& folder)
{
    visitDeletable(folder);
}
void CDeleteVisitor::visitCustomParameterFolder(CCustomParameterFolder& folder)
{
    visitDeletable(folder);
}
void CDeleteVisitor::visitProjectParameterFolder(CProjectParameterFolder& folder)
{
    visitUndeletable(folder);
}
void CDeleteVisitor::visitGenericFolder(CGenericFolder& folder)
{
    // The root is a generic folder too, and the tree never deletes it.
    if (folder.getParent() == nullptr)
        visitUndeletable(folder);
    else
        visitDeletable(folder);
}
void CDeleteVisitor::visitFileFolder(CFileFolder& folder)
{
    visitDeletable(folder);
}
void CDeleteVisitor::visitModbusDriverFolder(CModbusDriverFolder& folder)
{
    visitUndeletable(folder);
}

bool CDeleteVisitor::onCommand(CommandId id)
{
    if (id != cmd::kDelete)
        return false;
    onDelete();
    return true;
}

bool CDeleteVisitor::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (id != cmd::kDelete)
        return false;
    state.enable(isDeletable());
    return true;
}

void CDeleteVisitor::onDelete()
{
    if (!isDeletable())
        return;
    IFolder* folder = folder_;
    const std::string path = IFolder::getPath(folder);
    const std::string parentPath = IFolder::getPath(folder->getParent());
    const std::string question = deleteQuestion(*folder);
    if (!question.empty() &&
        showMessage(question, MessageIcon::Warning, MessageButtons::YesNo, "Delete folder...") != MessageAnswer::Yes)
        return;
    // Aimed at the folders themselves: a sibling of the same name stays.
    tree_.notify(aimedAt(folder->getParent(), CMessageSelectionChangeFolder(typeid(CDeleteVisitor), parentPath)));
    tree_.notify(aimedAt(folder, CMessageDeleteFolder(typeid(CDeleteVisitor), path)));
}

void CDeleteVisitor::update(const IMessage& message)
{
    const bool treeShrank = dynamic_cast<const CMessageDeleteFolder*>(&message) != nullptr ||
                            dynamic_cast<const CMessageLoadProject*>(&message) != nullptr;
    if (treeShrank && folder_ != nullptr && !isInTree(tree_.getRoot(), folder_))
        forget();
}

} // namespace gui
