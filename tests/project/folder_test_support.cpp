#include "folder_test_support.h"

#include <atomic>
#include <fstream>
#include <unistd.h>

#include "application_locale.h"
#include "file_folder.h"
#include "message_create_folder.h"
#include "project_folder.h"
#include "property_string_value.h"

namespace project_test {
namespace {

gui::CProperty textProperty(const std::string& name, const std::string& text)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, 16), 0, false);
}

} // namespace

void RecordingObserver::update(const gui::IMessage& message)
{
    // The message may be a temporary that dies when notify() returns, so its contents are copied
    // out here; the address is kept for identity checks and must not be dereferenced later.
    SeenMessage entry;
    entry.address = &message;
    entry.type = typeid(message);
    entry.sender = message.getSender();
    if (const auto* create = dynamic_cast<const gui::CMessageCreateFolder*>(&message)) {
        entry.createdClass = create->getFolderClass();
        entry.createdName = create->getName();
        entry.createdParentPath = create->getParentPath();
        entry.createdGroupNumber = create->getParameterGroup().getNumber();
        entry.createdGroupNames = create->getParameterGroup().getNames().size();
    }
    // The entry is stored before the throw below, so a throwing observer still shows that it was
    // called.
    seen.push_back(entry);
    if (throwOnUpdate)
        throw std::runtime_error("observer failed");
}

gui::IParameter* StandInDeviceFolder::findParameterID(std::string id)
{
    for (auto& parameter : parameters_)
        if (parameter->getProperty("ID", gui::applicationLocale()).getString() == id)
            return parameter.get();
    throw std::range_error("CProjectDriveFolder::findParameterID -- Parameter ID not found");
}

void StandInDeviceFolder::addParameter(const std::string& id, const std::string& setup1)
{
    auto parameter = std::make_unique<gui::CParameter>(3, true, 1);
    parameter->addProperty(textProperty("ID", id));
    // The path is taken at the moment of the call: attach the folder to its tree first, and expect
    // no update here after a later rename or move.
    parameter->addProperty(textProperty("DRIVE ALIAS", gui::IFolder::getPath(this)));
    parameter->addProperty(textProperty("Setup 1", setup1));
    parameters_.push_back(std::move(parameter));
}

ProjectTree::ProjectTree()
{
    // Lookups skip the first path component, so this name matters for the paths that getPath()
    // builds.
    tree.getRoot()->setName("root");
    tree.attach(&observer);
    tree.notify(gui::CMessageCreateFolder(typeid(ProjectTree), typeid(gui::CProjectFolder), "\\root", "Project",
                                          persona::CParameterGroup(-1)));
    modifiedBefore = modified.marks();
    observer.seen.clear();
}

gui::IFolder& ProjectTree::create(std::type_index folderClass, const std::string& parentPath, const std::string& name)
{
    tree.notify(
        gui::CMessageCreateFolder(typeid(ProjectTree), folderClass, parentPath, name, persona::CParameterGroup(-1)));
    // The lookup returns the first sibling with a matching name, so `name` must be non-empty and
    // unused below the parent, ignoring case.
    gui::IFolder& made = *tree.findFolder(parentPath + "\\" + name);
    modifiedBefore = modified.marks();
    observer.seen.clear();
    return made;
}

std::string describe(const gui::IFolder& folder)
{
    std::string text(folder.getClassName());
    text += ':';
    text += folder.getName();
    text += folder.isExpanded() ? '+' : '-';
    if (const auto* files = dynamic_cast<const gui::CFileFolder*>(&folder)) {
        text += "(";
        for (int i = 0; i < files->getLinkCount(); ++i)
            text += files->getLink(static_cast<std::size_t>(i)) + ";";
        text += ")";
    }
    text += "[";
    // Each child is followed by a comma, the last one too: a project holding only B gives
    // "CProjectFolder:Project-[CGenericFolder:B-[],]".
    for (const gui::IFolder* child : folder.getChildren())
        text += describe(*child) + ",";
    return text + "]";
}

TemporaryDirectory::TemporaryDirectory()
{
    // The process id separates test programs running at the same time, the counter separates
    // directories within one program.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::path(CALVORA_BINARY_DIR) / "tmp" /
            ("project-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryDirectory::file(const std::string& name, std::uintmax_t size) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary).close();
    // Growing the empty file fills it with zero bytes, so it needs no write loop.
    std::filesystem::resize_file(file, size);
    return file.string();
}

} // namespace project_test
