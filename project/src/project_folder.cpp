/*
 * Implements the folder that starts out named "Project". Its record is just the common head with
 * name and expanded flag, and collecting transfer requests is left to collectDriveRequests.
 */
#include "project_folder.h"

#include <stdexcept>
#include <typeinfo>

#include "drive_walks.h"
#include "folder_record.h"
#include "ifolder_visitor.h"

namespace gui {

CProjectFolder::CProjectFolder()
{
    setCommandHandler(std::make_unique<CNullCommandHandler>());
    setName("Project");
}

void CProjectFolder::store(std::ostream& os, std::locale)
{
    storeFolderRecordHead(os, *this);
}

void CProjectFolder::load(std::istream& is, std::locale)
{
    const FolderRecordHead head = loadFolderRecordHead(is, kClassName);
    setName(head.name);
    setExpanded(head.expanded);
}

void CProjectFolder::shallowCopy(const IFolder& source)
{
    // An exact type test, so a source of a derived class is refused too, before any data is
    // copied.
    if (typeid(source) != typeid(CProjectFolder))
        throw std::logic_error("CProjectFolder::shallowCopy -- Invalid folder type argument");
    copyFolderData(source);
}

void CProjectFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitProjectFolder(*this);
}

std::vector<CSetupParameter> CProjectFolder::collectParameters(int direction) const
{
    return collectDriveRequests(*this, direction);
}

} // namespace gui
