#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command_target.h"
#include "delete_visitor.h"
#include "device_transfer.h"
#include "document_visitor.h"
#include "file_dialog_service.h"
#include "folder_tree.h"

namespace comm {
class IFieldbusDriver;
}

namespace gui {

class IDocumentShell;

/// The application's one document: the folder tree of the open project, the
/// file it was read from or saved to (path and title), the modified flag and
/// the user's transfer and editing options. It makes new projects, reads and
/// writes project files, routes commands to the current folder, its own
/// commands and the visitors, and hands transfers of device folders to the
/// drivers.
///
/// While it lives it is the program's document: markDocumentModified sets
/// its flag, parameter proxies resolve through its tree, device folders hand
/// it their transfers.
///
/// User-interface thread only.
class CQuenfoldDoc : public ICommandTarget, public IDeviceTransfer {
public:
    /// The driver of a driver id (tests install their own lookup).
    using DriverLookup = std::function<comm::IFieldbusDriver&(int driverId)>;

    /// Options 1 and 1, the inline-edit flag from the settings ("Options" /
    /// "Inline Edit", default 1); the tree holds only its unnamed root until
    /// onNewDocument or onOpenDocument.
    CQuenfoldDoc();
    ~CQuenfoldDoc() override;
    CQuenfoldDoc(const CQuenfoldDoc&) = delete;
    CQuenfoldDoc& operator=(const CQuenfoldDoc&) = delete;

    CFolderTree& getFolderTree() { return tree_; }

    bool isModified() const { return modified_; }
    void setModifiedFlag(bool modified = true) { modified_ = modified; }
    /// The project file, empty for a project never saved.
    const std::string& getPathName() const { return path_; }
    /// The file's name without its directory; empty without a file.
    const std::string& getTitle() const { return title_; }
    void setPathName(const std::string& path);

    /// A new project: the root "root" with its child "Project", which is
    /// current; no file, not modified.
    bool onNewDocument();
    /// Opens a project file. A file that cannot be read shows string 33114
    /// once and leaves a fresh project without a file, so that a later Save
    /// asks for a name and never overwrites the unreadable file. False only
    /// when the file cannot be opened at all: "Failed to load '<file name>'"
    /// (the name without its directory) is shown and nothing changes.
    bool onOpenDocument(const std::string& path);
    /// Saves to `path` (saveProject): on success the document takes the path
    /// and is no longer modified; a failure shows its reason and keeps the
    /// document modified.
    bool onSaveDocument(const std::string& path);
    /// Save: to the document's file, or, for a project without one, to a file
    /// the user chooses (the save dialog of `request`); false when the user
    /// cancels or the save fails.
    bool doSave(const FileDialogRequest& request);
    /// Closes the project: stops the drivers' transfers (stopTransfers) and
    /// deletes every folder below the root; the root becomes current.
    void deleteContents();
    /// Stops what the drivers' workers do at once, as the program's exit
    /// does, so the closing project's reads leave the links free for the
    /// next one (comm::CDriverManager::stopTransfers). Nothing when there are
    /// no drivers yet or it is called from inside a delivery of responses.
    void stopTransfers();
    /// Names the root "root" and creates the project folder below it.
    void createRootFolder();
    /// Writes the project file: the whole file is made in memory first (a
    /// tree without a project folder throws before any file is touched), then
    /// replaces the file at `path` through a temporary file beside it
    /// (CFileReplaceWriter); any failure leaves the old file as it was.
    void saveProject(const std::string& path);

    /// Lets the visitors, in chain order, visit `folder` (null: nothing).
    void visitFolder(IFolder* folder);
    /// Offers the command to the visitors in chain order (read, write,
    /// delete).
    bool routeToVisitors(CommandId id);
    bool routeUpdateToVisitors(CommandId id, CCommandState& state);
    /// The document's command chain: the current folder's command target
    /// (its exceptions are dropped), the document's own commands, then the
    /// visitors.
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// The read and write visitors join the chain in front of the delete
    /// visitor; null leaves a place empty.
    void setReadVisitor(std::unique_ptr<IDocumentVisitor> visitor);
    void setWriteVisitor(std::unique_ptr<IDocumentVisitor> visitor);
    /// The installed read visitor, or null.
    IDocumentVisitor* getReadVisitor() const { return readVisitor_.get(); }

    /// Queues the requests with each request's driver for the device at
    /// `address`; an address outside 1 to 247 shows string 33166 (33102 for
    /// writing) and queues nothing.
    void readFromDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) override;
    void writeToDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests) override;

    int getReadOption() const { return readOption_; }
    void setReadOption(int option) { readOption_ = option; }
    int getWriteOption() const { return writeOption_; }
    void setWriteOption(int option) { writeOption_ = option; }
    bool isInlineEdit() const { return inlineEdit_; }

    /// Inverts the inline-edit flag, stores it in the settings and tells the
    /// inline-edit listeners.
    void onInlineEdit();
    /// Called with the new flag whenever onInlineEdit changes it, so that the
    /// grid on screen edits the new way at once. One listener per owner; a
    /// second one of the same owner replaces the first.
    using InlineEditListener = std::function<void(bool inlineEdit)>;
    void addInlineEditListener(const void* owner, InlineEditListener listener);
    void removeInlineEditListener(const void* owner);
    /// Makes a folder of the kind the command names below the current
    /// folder; the flow meter goes to the shell; other ids do nothing.
    void onNewFolder(CommandId id);
    /// Imports a project file the user chooses (importing itself is not
    /// provided: the tree says so).
    void onImport();
    /// The open-file dialog of the import; empty when cancelled.
    std::string selectImportFile(const std::string& defaultExtension, const std::string& filter,
                                 const std::string& title);

    /// Installs the shell's hooks (not owned); null removes them.
    void setShell(IDocumentShell* shell) { shell_ = shell; }
    /// Called whenever the project's file changes (New, Open, Save As), so
    /// the main window's title follows at once; empty removes it.
    void setFileChangedHook(std::function<void()> hook) { fileChanged_ = std::move(hook); }
    static void setDriverLookup(DriverLookup lookup);

private:
    bool onOwnCommand(CommandId id);
    bool onOwnUpdate(CommandId id, CCommandState& state);
    void fileNew();
    void transfer(int address, const std::vector<CSetupParameter>& requests, unsigned int invalidAddressText,
                  const std::function<void(comm::IFieldbusDriver&, const CSetupParameter&)>& queue);
    std::vector<IDocumentVisitor*> visitorChain() const;

    CFolderTree tree_;
    std::unique_ptr<IDocumentVisitor> readVisitor_;
    std::unique_ptr<IDocumentVisitor> writeVisitor_;
    std::unique_ptr<CDeleteVisitor> deleteVisitor_;
    std::string path_;
    std::string title_;
    bool modified_ = false;
    int readOption_ = 1;
    int writeOption_ = 1;
    bool inlineEdit_ = true;
    std::map<const void*, InlineEditListener> inlineEditListeners_;
    IDocumentShell* shell_ = nullptr;
    std::function<void()> fileChanged_;
};

/// The program's document, made on first use.
CQuenfoldDoc& getDocument();
/// Destroys the program's document (at exit, and between tests).
void resetDocument();

} // namespace gui
