#include "project_fuzz_entries.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "file_folder.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "memory_file.h"
#include "project_folder.h"
#include "record_file_buffer.h"

namespace gui::fuzz {
namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Everything of a subtree that the file keeps, and the parent links.
std::string shape(const IFolder& folder)
{
    std::string text(folder.getClassName());
    text += '\t' + folder.getName() + (folder.isExpanded() ? "+" : "-");
    if (const auto* files = dynamic_cast<const CFileFolder*>(&folder))
        for (int i = 0; i < files->getLinkCount(); ++i)
            text += '\t' + files->getLink(static_cast<std::size_t>(i));
    text += '[';
    for (const IFolder* child : folder.getChildren()) {
        require(child->getParent() == &folder);
        text += shape(*child) + ',';
    }
    return text + ']';
}

// A tree as the document makes it, with a little project in it and a
// selected folder inside that project.
void makeProject(CFolderTree& tree)
{
    tree.getRoot()->setName("root");
    IFolder* project = tree.getRoot()->createChild(typeid(CProjectFolder), "Project");
    IFolder* old = project->createChild(typeid(CGenericFolder), "Old");
    tree.setCurrentFolder(old->createChild(typeid(CFileFolder), "Old files"));
}

std::string saved(CFolderTree& tree)
{
    std::ostringstream os;
    tree.saveProject(os);
    return os.str();
}

// What a load came to: the saved bytes of the tree it made, or none when
// the file was refused (and the tree is checked to be as it was).
struct LoadOutcome {
    bool loaded = false;
    std::string savedBytes;
    std::string shape;

    bool operator==(const LoadOutcome&) const = default;
};

LoadOutcome loadFrom(std::istream& is)
{
    CFolderTree tree;
    makeProject(tree);
    const std::string before = shape(*tree.getRoot());
    const IFolder* current = tree.getCurrentFolder();

    IFolder* project = nullptr;
    try {
        project = tree.loadProject(is);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    if (project == nullptr) {
        require(shape(*tree.getRoot()) == before);
        require(tree.getCurrentFolder() == current);
        return {};
    }
    require(tree.getCurrentFolder() == project);
    require(tree.getRoot()->getChildren().size() == 1 && tree.getRoot()->getChildren().front() == project);

    const std::string first = saved(tree);
    CFolderTree again;
    makeProject(again);
    std::istringstream copy(first);
    again.loadProject(copy);
    require(shape(*again.getRoot()) == shape(*tree.getRoot()));
    require(saved(again) == first);
    return {true, first, shape(*tree.getRoot())};
}

} // namespace

int loadProjectFile(const std::uint8_t* data, std::size_t size)
{
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    const LoadOutcome fromStream = loadFrom(stream);

    // The program opens a project through its file buffer. A window of a
    // few dozen bytes, its size drawn from the input, puts fields, counts
    // and records across the window's edges and makes the readers' seeks
    // leave it.
    static calvora_fuzz::MemoryFile file("calvora-fuzz-project");
    const std::string path = file.hold(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::size_t block = 1 + size % 61;
    const std::size_t lookBehind = 1 + (size / 61) % 23;
    CRecordFileBuffer buffer(path, block, lookBehind);
    require(buffer.isOpen());
    std::istream fromFile(&buffer);
    require(loadFrom(fromFile) == fromStream);
    return 0;
}

} // namespace gui::fuzz
