#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "document_modified_recorder.h"
#include "folder_tree.h"
#include "ifolder_tree_observer.h"
#include "ifolder_visitor.h"
#include "parameter.h"
#include "proxy_device_folder.h"

namespace project_test {

/// What an observer saw of one message: its class, its sender and, for a
/// create message, what it carried.
struct SeenMessage {
    const gui::IMessage* address = nullptr;
    std::type_index type = typeid(void);
    const std::type_info* sender = nullptr;
    std::optional<std::type_index> createdClass;
    std::string createdName;
    std::string createdParentPath;
    int createdGroupNumber = 0;
    std::size_t createdGroupNames = 0;
};

/// Records every message it receives, in order; can be told to throw.
class RecordingObserver : public gui::IFolderTreeObserver {
public:
    void update(const gui::IMessage& message) override;

    std::vector<SeenMessage> seen;
    bool throwOnUpdate = false;
};

/// Remembers which visit a folder's accept() called.
class VisitRecorder : public gui::IFolderVisitor {
public:
    void visitProjectFolder(gui::CProjectFolder&) override { visited = "ProjectFolder"; }
    void visitProjectDriveFolder(gui::CProjectDriveFolder&) override { visited = "ProjectDriveFolder"; }
    void visitCustomParameterFolder(gui::CCustomParameterFolder&) override { visited = "CustomParameterFolder"; }
    void visitProjectParameterFolder(gui::CProjectParameterFolder&) override { visited = "ProjectParameterFolder"; }
    void visitGenericFolder(gui::CGenericFolder&) override { visited = "GenericFolder"; }
    void visitFileFolder(gui::CFileFolder&) override { visited = "FileFolder"; }
    void visitModbusDriverFolder(gui::CModbusDriverFolder&) override { visited = "ModbusDriverFolder"; }

    std::string visited;
};

/// A folder that owns parameters and answers proxies, standing in for the
/// project device folder: it reports the device folder's class name, or
/// another one to play a look-alike of another class.
class StandInDeviceFolder : public gui::IFolder, public gui::IProxyDeviceFolder {
public:
    explicit StandInDeviceFolder(std::string className = std::string(gui::CFolderTree::kDeviceFolderClassName))
        : className_(std::move(className))
    {
    }

    gui::FolderIconIds getIconIds() const override { return {371, 370}; }
    std::string_view getClassName() const override { return className_; }
    void store(std::ostream&, std::locale) override {}
    void load(std::istream&, std::locale) override {}
    void shallowCopy(const gui::IFolder&) override {}

    gui::IParameter* findParameterID(std::string id) override;

    /// Adds a parameter with this "ID", "DRIVE ALIAS" = the folder's path and
    /// "Setup 1" = `setup1`.
    void addParameter(const std::string& id, const std::string& setup1);

private:
    std::string className_;
    std::vector<std::unique_ptr<gui::CParameter>> parameters_;
};

/// A folder tree named as the document names it: root "root" with the
/// project folder "Project" below, made through a create message. Counts
/// the document-modified marks since it was made (or since the last
/// create()) and has one recording observer attached.
struct ProjectTree {
    ProjectTree();

    gui::IFolder& project() const { return *tree.findFolder("\\root\\Project"); }
    /// A child of exactly `folderClass` named `name` under the folder at
    /// `parentPath`, made with a create message; the modified count and the
    /// observer's record are cleared afterwards.
    gui::IFolder& create(std::type_index folderClass, const std::string& parentPath, const std::string& name);

    int modifiedCount() const { return modified.marks() - modifiedBefore; }

    DocumentModifiedRecorder modified;
    int modifiedBefore = 0;
    gui::CFolderTree tree;
    RecordingObserver observer;
};

/// The shape of a subtree as text: each folder's class, name, expanded flag
/// and, for file folders, links; children in brackets.
std::string describe(const gui::IFolder& folder);

/// A fresh directory under the build tree's temporary directory, removed
/// with the object.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    /// A file of `size` bytes (zeros) at `name` below the directory.
    std::string file(const std::string& name, std::uintmax_t size = 0) const;

private:
    std::filesystem::path path_;
};

} // namespace project_test
