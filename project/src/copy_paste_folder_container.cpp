#include "copy_paste_folder_container.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <locale>
#include <map>
#include <sstream>
#include <stdexcept>

#include "document_modified.h"
#include "factory.h"
#include "folder_tree.h"
#include "file_replace_writer.h"
#include "ifolder.h"
#include "message_service.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr std::size_t kMaxTypeNameLength = 1000;
constexpr std::string_view kJoiningWord = "of";

// Which copy wrote each clipboard file last: a container empties the file
// only while it still holds its own copy, whatever order containers are made
// and destroyed in.
std::map<std::string, unsigned long>& lastWriters()
{
    static std::map<std::string, unsigned long> writers;
    return writers;
}

unsigned long nextCopyNumber()
{
    static unsigned long number = 0;
    return ++number;
}

std::string& namedDirectory()
{
    static std::string directory;
    return directory;
}

std::string defaultDirectory()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
        return std::string(cache) + "/Calvora";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        return std::string(home) + "/.cache/Calvora";
    // No home: a per-user directory of the temporary directory.
    return (std::filesystem::temp_directory_path() / ("calvora-" + std::to_string(::getuid()))).string();
}

// Reads TAB-ended pieces until one is not empty; empty when the file ends
// first. A piece longer than a type name can be is no type name.
std::string readTypeName(std::istream& is)
{
    std::string piece;
    while (piece.empty()) {
        if (!std::getline(is, piece, '\t'))
            return {};
        if (piece.size() > kMaxTypeNameLength)
            throw std::runtime_error("a type name is too long");
    }
    return piece;
}

// Parses "Copy (n) of base": the count and the base name; nullopt for any
// other form.
std::optional<std::pair<long, std::string>> parseCopyName(const std::string& name, const std::string& copyWord)
{
    const std::string head = copyWord + " (";
    if (name.rfind(head, 0) != 0)
        return std::nullopt;
    const std::string tail = ") " + std::string(kJoiningWord) + " ";
    const auto close = name.find(tail, head.size());
    if (close == std::string::npos || close == head.size() || close - head.size() > 9)
        return std::nullopt;
    long count = 0;
    for (std::size_t i = head.size(); i < close; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        count = count * 10 + (name[i] - '0');
    }
    return std::make_pair(count, name.substr(close + tail.size()));
}

// Levels of the copied subtree below and with `node`: 1 for one folder.
int heightOf(const CCopiedFolderNode& node)
{
    int below = 0;
    for (const auto& child : node.children)
        below = std::max(below, heightOf(*child));
    return below + 1;
}

} // namespace

CCopyPasteFolderContainer::CCopyPasteFolderContainer()
    : CCopyPasteFolderContainer((std::filesystem::path(clipboardDirectory()) / kFileName).string())
{
}

CCopyPasteFolderContainer::CCopyPasteFolderContainer(std::string filePath) : filePath_(std::move(filePath)) {}

CCopyPasteFolderContainer::~CCopyPasteFolderContainer()
{
    const auto writer = lastWriters().find(filePath_);
    if (copyNumber_ == 0 || writer == lastWriters().end() || writer->second != copyNumber_)
        return; // another container's copy is in the file now
    lastWriters().erase(writer);
    // The content goes with the container; the file stays, empty.
    std::ofstream empty(filePath_, std::ios::out | std::ios::trunc);
}

std::string CCopyPasteFolderContainer::clipboardDirectory()
{
    return namedDirectory().empty() ? defaultDirectory() : namedDirectory();
}

void CCopyPasteFolderContainer::setClipboardDirectory(std::string directory)
{
    namedDirectory() = std::move(directory);
}

std::string CCopyPasteFolderContainer::typeNameOf(const IFolder& folder)
{
    return "class gui::" + std::string(folder.getClassName());
}

bool CCopyPasteFolderContainer::copyFolders(const std::vector<IFolder*>& folders)
{
    root_.children.clear();
    CCopiedFolderNode shape;
    try {
        std::ostringstream records;
        for (IFolder* folder : folders)
            if (folder != nullptr)
                writeSubtree(records, *folder, shape);
        if (!records)
            throw std::runtime_error("Could not copy the folders: a record could not be written");
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), ignored);
        CFileReplaceWriter::replaceFile(filePath_, records.str());
        copyNumber_ = nextCopyNumber();
        lastWriters()[filePath_] = copyNumber_;
    } catch (const std::exception& error) {
        showMessage(std::string("Could not copy the folders. ") + error.what(), MessageIcon::Warning);
        return false;
    }
    root_.children = std::move(shape.children);
    return true;
}

void CCopyPasteFolderContainer::writeSubtree(std::ostream& os, IFolder& folder, CCopiedFolderNode& parent) const
{
    auto node = std::make_unique<CCopiedFolderNode>();
    node->typeName = typeNameOf(folder);
    os << node->typeName << '\t';
    folder.store(os, std::locale::classic());
    CCopiedFolderNode& added = *parent.children.emplace_back(std::move(node));
    for (IFolder* child : folder.getChildren())
        writeSubtree(os, *child, added);
}

std::vector<IFolder*> CCopyPasteFolderContainer::pasteFolders(IFolder& target) const
{
    std::vector<IFolder*> pasted;
    if (root_.children.empty())
        return pasted;
    // Pasting a folder into its own subtree again and again would grow a
    // tree that no project file can hold.
    for (const auto& node : root_.children) {
        if (!CFolderTree::hasRoomBelow(target, heightOf(*node))) {
            showMessage(CFolderTree::nestingRefusal(), MessageIcon::Warning);
            return pasted;
        }
    }
    std::ifstream file(filePath_, std::ios::binary);
    std::stringstream content;
    if (file)
        content << file.rdbuf();
    try {
        if (!file)
            throw std::runtime_error("the file cannot be opened");
        for (const auto& node : root_.children) {
            std::unique_ptr<IFolder> subtree = readSubtree(content, target, *node);
            IFolder* top = subtree.get();
            const std::string name = top->getName();
            target.addChild(subtree.release());
            // Now that the subtree is in the tree, a meter passes its final
            // path on to its parameters and to the proxies below it.
            top->setName(name);
            pasted.push_back(top);
        }
    } catch (const std::exception& error) {
        showMessage("Could not paste the copied folders from \"" + filePath_ + "\": " + error.what(),
                    MessageIcon::Warning);
    }
    if (!pasted.empty())
        markDocumentModified();
    return pasted;
}

std::unique_ptr<IFolder> CCopyPasteFolderContainer::readSubtree(std::istream& is, IFolder& parent,
                                                                const CCopiedFolderNode& node) const
{
    const std::string typeName = readTypeName(is);
    if (typeName.empty())
        throw std::runtime_error("the file ends before the copied folders do");
    if (typeName != node.typeName)
        throw std::runtime_error("the file does not hold the copied folders (found \"" + typeName + "\")");
    std::unique_ptr<IFolder> folder = CFactory::getInstance().createFolderByName(typeName);
    // Its place decides some defaults (a custom folder's columns), so the
    // folder knows its parent while it reads; the parent learns of it only
    // when the whole subtree is read.
    folder->setParent(&parent);
    folder->load(is, std::locale::classic());
    const std::string name = makeUniqueName(parent, folder->getName());
    folder->setName(name);
    for (const auto& childNode : node.children) {
        std::unique_ptr<IFolder> child = readSubtree(is, *folder, *childNode);
        folder->addChild(child.release());
    }
    folder->setName(name);
    return folder;
}

std::string CCopyPasteFolderContainer::makeUniqueName(const IFolder& target, const std::string& name)
{
    const std::string copyWord = loadResourceString(str::kCopyWord);
    long count = 0;
    std::string base = name;
    if (const auto parsed = parseCopyName(name, copyWord)) {
        count = parsed->first;
        base = parsed->second;
    }
    for (;; ++count) {
        const std::string candidate =
            count == 0 ? base : copyWord + " (" + std::to_string(count) + ") " + std::string(kJoiningWord) + " " + base;
        if (IFolder::isNameUnique(&target, candidate))
            return candidate;
    }
}

} // namespace gui
