#include "modbus_driver_folder.h"

#include <stdexcept>
#include <typeinfo>

#include "folder_record.h"
#include "ifolder_visitor.h"

namespace gui {

CModbusDriverFolder::CModbusDriverFolder()
{
    setCommandHandler(std::make_unique<CNullCommandHandler>());
}

void CModbusDriverFolder::store(std::ostream& os, std::locale)
{
    storeFolderRecordHead(os, *this);
}

void CModbusDriverFolder::load(std::istream& is, std::locale)
{
    const FolderRecordHead head = loadFolderRecordHead(is, kClassName);
    setName(head.name);
    setExpanded(head.expanded);
}

void CModbusDriverFolder::shallowCopy(const IFolder& source)
{
    if (typeid(source) != typeid(CModbusDriverFolder))
        throw std::logic_error("CModbusDriverFolder::shallowCopy -- Invalid folder type argument");
    copyFolderData(source);
}

void CModbusDriverFolder::accept(IFolderVisitor& visitor)
{
    visitor.visitModbusDriverFolder(*this);
}

} // namespace gui
