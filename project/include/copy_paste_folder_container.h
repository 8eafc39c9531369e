#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "copied_folder_node.h"
#include "copy_paste_container.h"

namespace gui {

class IFolder;

/// Copied folder subtrees. Copy writes, for each folder of the subtrees in
/// pre-order, its type name ("class gui::<class name>"), a TAB and its project
/// file record into the file "copy.tmp" of the clipboard directory, and keeps
/// the subtrees' shape in memory; Paste reads the file again and re-creates
/// the subtrees below a target folder, each under a name free there ("Copy
/// (1) of Meter").
///
/// A pasted subtree is built apart from the project and attached to the
/// target only once complete: a file that cannot be read whole (missing,
/// truncated, an unknown type name) is reported and pastes nothing of that
/// subtree. Proxies of pasted parameter folders find their parameters on
/// first use, so they reach the pasted meter's own parameters, also when the
/// original meter is gone.
class CCopyPasteFolderContainer : public ICopyPasteContainer {
public:
    static constexpr const char* kFileName = "copy.tmp";

    /// Uses the file "copy.tmp" in the clipboard directory.
    CCopyPasteFolderContainer();
    /// Uses the file at `filePath` (tests).
    explicit CCopyPasteFolderContainer(std::string filePath);
    /// Empties the file (it stays, empty) when it still holds this
    /// container's copy; a later copy of another container is left alone.
    ~CCopyPasteFolderContainer() override;
    CCopyPasteFolderContainer(const CCopyPasteFolderContainer&) = delete;
    CCopyPasteFolderContainer& operator=(const CCopyPasteFolderContainer&) = delete;

    /// Replaces the content by the subtrees of `folders`, in order. A file
    /// that cannot be written is reported through the message service and
    /// leaves the container empty (a later paste pastes nothing); returns
    /// whether the copy succeeded.
    bool copyFolders(const std::vector<IFolder*>& folders);

    /// Re-creates the copied subtrees as children of `target`, in order, and
    /// returns the new top folders. The first subtree that cannot be read
    /// whole is reported and ends the paste; the subtrees before it stay. A
    /// subtree that would lie deeper than a project file takes
    /// (CFolderTree::hasRoomBelow) is refused with a message before anything
    /// is pasted.
    std::vector<IFolder*> pasteFolders(IFolder& target) const;

    /// `name` when no child of `target` bears it; otherwise "Copy (n) of
    /// <base>" for the first free count n, counting on from the count of a
    /// name that already has this form.
    static std::string makeUniqueName(const IFolder& target, const std::string& name);

    /// The directory of the clipboard file: the one the application names at
    /// start-up, otherwise the per-user cache directory's "Calvora".
    static std::string clipboardDirectory();
    /// Names the directory; an empty text puts back the default.
    static void setClipboardDirectory(std::string directory);

    const CCopiedFolderNode& getShape() const { return root_; }
    const std::string& getFilePath() const { return filePath_; }

private:
    static std::string typeNameOf(const IFolder& folder);
    void writeSubtree(std::ostream& os, IFolder& folder, CCopiedFolderNode& parent) const;
    std::unique_ptr<IFolder> readSubtree(std::istream& is, IFolder& parent, const CCopiedFolderNode& node) const;

    std::string filePath_;
    CCopiedFolderNode root_;
    /// Which copy this container wrote into the file; 0 before any.
    unsigned long copyNumber_ = 0;
};

} // namespace gui
