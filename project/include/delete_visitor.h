#pragma once

#include "document_visitor.h"
#include "ifolder_tree_observer.h"

namespace gui {

class CFolderTree;
class IFolder;

/// Carries out "Delete" (command 32915) for the folder it visited last, when
/// that folder's class may be deleted: generic, file, device and custom
/// parameter folders. The project folder, project parameter folders, the
/// driver folder and the root stay; the command is disabled for them.
///
/// The visitor watches the tree: when the visited folder leaves the tree (a
/// delete, a load), it forgets it, so a stale selection never reaches a
/// freed folder.
class CDeleteVisitor : public IDocumentVisitor, public IFolderTreeObserver {
public:
    /// Attaches itself to `tree`'s observers.
    explicit CDeleteVisitor(CFolderTree& tree);
    ~CDeleteVisitor() override;
    CDeleteVisitor(const CDeleteVisitor&) = delete;
    CDeleteVisitor& operator=(const CDeleteVisitor&) = delete;

    void visitProjectFolder(CProjectFolder& folder) override;
    void visitProjectDriveFolder(CProjectDriveFolder& folder) override;
    void visitCustomParameterFolder(CCustomParameterFolder& folder) override;
    void visitProjectParameterFolder(CProjectParameterFolder& folder) override;
    void visitGenericFolder(CGenericFolder& folder) override;
    void visitFileFolder(CFileFolder& folder) override;
    void visitModbusDriverFolder(CModbusDriverFolder& folder) override;

    /// Delete: enabled exactly when the visited folder may be deleted.
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// Deletes the visited folder: selects its parent, then deletes it with
    /// its subtree through the tree's messages. A generic folder with
    /// children asks first ("This folder is not empty. Delete anyway?");
    /// No keeps it. Nothing happens for a folder that may not be deleted.
    void onDelete();

    bool isDeletable() const { return deletable_ && folder_ != nullptr; }
    IFolder* getVisitedFolder() const { return folder_; }

    void update(const IMessage& message) override;

private:
    void visitDeletable(IFolder& folder);
    void visitUndeletable(IFolder& folder);
    void forget();

    CFolderTree& tree_;
    bool deletable_ = false;
    IFolder* folder_ = nullptr;
};

} // namespace gui
