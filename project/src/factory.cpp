/*
 * Makes folders from a fixed table of classes, found either by exact type or by a class name
 * contained in a text. A table row joins a class's name, its type and a function that creates it,
 * so all lookups draw on the same list. They take the first row that matches and throw
 * std::out_of_range when there is none.
 */
#include "factory.h"

#include <stdexcept>
#include <vector>

#include "custom_parameter_folder.h"
#include "file_folder.h"
#include "generic_folder.h"
#include "modbus_driver_folder.h"
#include "project_drive_folder.h"
#include "project_folder.h"
#include "project_parameter_folder.h"

namespace gui {
namespace {

struct FolderClass {
    std::string_view name;
    std::type_index type;
    std::unique_ptr<IFolder> (*make)();
};

template <class Folder>
FolderClass folderClass()
{
    // The lambda captures nothing, so it converts to the plain function pointer in `make`.
    return {Folder::kClassName, typeid(Folder), [] { return std::unique_ptr<IFolder>(new Folder()); }};
}

// The order in which classes are tested, which a name search must keep:
// generic, project parameter, file, Modbus driver, device, project, custom
// parameter folder.
const std::vector<FolderClass>& folderClasses()
{
    // One class a line.
    // clang-format off
    static const std::vector<FolderClass> classes = {
        folderClass<CGenericFolder>(),         folderClass<CProjectParameterFolder>(), folderClass<CFileFolder>(),
        folderClass<CModbusDriverFolder>(),    folderClass<CProjectDriveFolder>(),     folderClass<CProjectFolder>(),
        folderClass<CCustomParameterFolder>(),
    };
    // clang-format on
    return classes;
}

// [[noreturn]] lets the lookups end in this call without a return value.
[[noreturn]] void unknownClass()
{
    throw std::out_of_range("CFactory::createFolder -- invalid folder type specified");
}

const FolderClass& findClass(std::type_index type)
{
    for (const FolderClass& entry : folderClasses())
        if (entry.type == type)
            return entry;
    unknownClass();
}

} // namespace

CFactory& CFactory::getInstance()
{
    static CFactory factory;
    return factory;
}

std::unique_ptr<IFolder> CFactory::createFolder(std::type_index folderClass) const
{
    return findClass(folderClass).make();
}

std::string_view CFactory::getClassName(std::type_index folderClass) const
{
    return findClass(folderClass).name;
}

std::unique_ptr<IFolder> CFactory::createFolderByName(std::string_view text) const
{
    // The name may stand anywhere in the text, so if one class name contained another, the earlier
    // row would win.
    for (const FolderClass& entry : folderClasses())
        if (text.find(entry.name) != std::string_view::npos)
            return entry.make();
    unknownClass();
}

} // namespace gui
