#include "project_fuzz_entries.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "file_folder.h"
#include "folder_tree.h"
#include "generic_folder.h"
#include "project_folder.h"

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

} // namespace

int loadProjectFile(const std::uint8_t* data, std::size_t size)
{
    CFolderTree tree;
    makeProject(tree);
    const std::string before = shape(*tree.getRoot());
    const IFolder* current = tree.getCurrentFolder();

    std::istringstream is(std::string(reinterpret_cast<const char*>(data), size));
    IFolder* project = nullptr;
    try {
        project = tree.loadProject(is);
    } catch (const std::runtime_error&) {
    } catch (const std::out_of_range&) {
    }
    if (project == nullptr) {
        require(shape(*tree.getRoot()) == before);
        require(tree.getCurrentFolder() == current);
        return 0;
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
    return 0;
}

} // namespace gui::fuzz
