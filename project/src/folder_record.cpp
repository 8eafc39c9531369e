/*
 * Writes and reads the fields that open a folder record: class name, name and expanded flag, in
 * that order.
 */
#include "folder_record.h"

#include "record_io.h"

namespace gui {

void storeFolderRecordHead(std::ostream& os, const IFolder& folder)
{
    std::string name = folder.getName();
    replaceTabs(name);
    writeField(os, folder.getClassName());
    writeField(os, name);
    writeBoolField(os, folder.isExpanded());
}

FolderRecordHead loadFolderRecordHead(std::istream& is, std::string_view owner)
{
    FolderRecordHead head;
    // Read only to move past the class name; its value is dropped.
    readField(is, owner);
    head.name = readField(is, owner);
    head.expanded = readIntField(is, owner) != 0;
    return head;
}

} // namespace gui
