/*
 * Implements a folder whose record is just the shared head, and which passes drive requests and
 * factory setups on to the drive walk functions.
 */
#include "generic_folder.h"

#include <stdexcept>
#include <typeinfo>

#include "drive_walks.h"
#include "folder_record.h"
#include "ifolder_visitor.h"

namespace gui {

CGenericFolder::CGenericFolder()
{
    setCommandHandler(std::make_unique<CNullCommandHandler>());
}

void CGenericFolder::store(std::ostream& os, std::locale)
{
    storeFolderRecordHead(os, *this);
}

void CGenericFolder::load(std::istream& is, std::locale)
{
    const FolderRecordHead head = loadFolderRecordHead(is, kClassName);
    setName(head.name);
    setExpanded(head.expanded);
}

void CGenericFolder::shallowCopy(const IFolder& source)
{
    // Compares the exact class, so a folder derived from CGenericFolder is refused as well.
    if (typeid(source) != typeid(CGenericFolder))
        throw std::logic_error("CGenericFolder::shallowCopy -- Invalid folder type argument");
    copyFolderData(source);
}

void CGenericFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitGenericFolder(*this);
}

std::vector<CSetupParameter> CGenericFolder::collectDriveRequests(int direction) const
{
    // The gui:: qualifier is needed: inside the class the plain name finds this member, which
    // hides the free function.
    return gui::collectDriveRequests(*this, direction);
}

void CGenericFolder::writeFactorySetup(comm::ReceiverHandle handle) const
{
    writeDriveFactorySetups(*this, handle);
}

} // namespace gui
