#pragma once

#include <memory>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "ifolder.h"

namespace gui {

/// Makes folders of a given class. The classes it knows form one table
/// (factory.cpp), in the order in which they are tested; each is known by its
/// type identity and by its class name (IFolder::getClassName), never by a
/// compiler-made type name.
///
/// A folder class joins the table with one line; sources are picked up by
/// glob.
class CFactory {
public:
    /// The one factory, made on first use and never destroyed.
    static CFactory& getInstance();

    CFactory(const CFactory&) = delete;
    CFactory& operator=(const CFactory&) = delete;
    virtual ~CFactory() = default;

    /// A new folder of exactly `folderClass`, made by its default constructor
    /// and owned by the caller. A class the table does not hold throws
    /// std::out_of_range "CFactory::createFolder -- invalid folder type
    /// specified".
    std::unique_ptr<IFolder> createFolder(std::type_index folderClass) const;

    /// Shorthand for createFolder(typeid(Folder)).
    template <class Folder>
    std::unique_ptr<IFolder> createFolder() const
    {
        return createFolder(typeid(Folder));
    }

    /// The class name under which the table holds `folderClass`; a class it
    /// does not hold throws as createFolder does.
    std::string_view getClassName(std::type_index folderClass) const;

    /// A new folder of the first class, in table order, whose class name
    /// occurs anywhere in `text`: the bare name of a project file record
    /// ("CProjectDriveFolder") and a longer type name ("class
    /// gui::CProjectDriveFolder") make the same folder. No class name occurs
    /// inside an earlier one, so the order decides only for a text that
    /// holds two names. A text that holds none throws std::out_of_range
    /// "CFactory::createFolder -- invalid folder type specified".
    std::unique_ptr<IFolder> createFolderByName(std::string_view text) const;

private:
    CFactory() = default;
};

} // namespace gui
