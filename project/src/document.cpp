/*
 * Owns the open project's folder tree and carries commands, file operations and meter transfers to
 * it. Folders are created, selected and deleted by messages sent through tree_.notify, which name
 * them by paths starting at \root. Commands go to the current folder first, then to the document
 * itself, then to the read, write and delete visitors, which are shown a folder through
 * visitFolder. Opening a file builds on onNewDocument, which empties the tree and sets up a fresh
 * project. An empty path_ marks a project without a file and makes doSave ask for one.
 */
#include "document.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "busy_animation_scope.h"
#include "custom_parameter_folder.h"
#include "command_ids.h"
#include "document_modified.h"
#include "document_shell.h"
#include "driver_manager.h"
#include "fieldbus_driver.h"
#include "file_folder.h"
#include "file_replace_writer.h"
#include "generic_folder.h"
#include "message_create_folder.h"
#include "message_delete_folder.h"
#include "message_import.h"
#include "message_load_project.h"
#include "message_selection_change_folder.h"
#include "message_service.h"
#include "project_folder.h"
#include "project_parameter_folder.h"
#include "settings_store.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

constexpr const char* kOptionsSection = "Options";
constexpr const char* kInlineEditKey = "Inline Edit";
// Both ends are accepted by transfer: 1 and 247 pass, 0 and 248 are refused.
constexpr int kLowestAddress = 1;
constexpr int kHighestAddress = 247;

CQuenfoldDoc::DriverLookup& driverLookup()
{
    static CQuenfoldDoc::DriverLookup lookup;
    return lookup;
}

comm::IFieldbusDriver& driverFor(int driverId)
{
    // An installed lookup wins over the driver manager, whose instance is then not asked for at
    // all.
    if (driverLookup())
        return driverLookup()(driverId);
    return comm::CDriverManager::instance().getDriver(driverId);
}

std::unique_ptr<CQuenfoldDoc>& programDocument()
{
    static std::unique_ptr<CQuenfoldDoc> document;
    return document;
}

persona::CParameterGroup noGroup()
{
    return persona::CParameterGroup(-1);
}

std::string fileNameOf(const std::string& path)
{
    // For "a/plant.mnu" the slash is at 1 and the result is "plant.mnu"; a path without a slash
    // comes back whole, and an empty one stays empty.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWithMnu(const std::string& path)
{
    // Guards the subtraction below: size() is unsigned, so a two-character path would wrap to a
    // huge start and substr would throw.
    if (path.size() < 3)
        return false;
    std::string tail = path.substr(path.size() - 3);
    // Folds only A to Z, whatever the locale, so "MNU" and "Mnu" both match.
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == "mnu";
}

} // namespace

// The delete visitor attaches itself to tree_ while being built, so the tree must already be
// constructed at that point. Inline editing is on unless the settings hold 0.
CQuenfoldDoc::CQuenfoldDoc()
    : deleteVisitor_(std::make_unique<CDeleteVisitor>(tree_)),
      inlineEdit_(settingsStore()->getProfileInt(kOptionsSection, kInlineEditKey, 1) != 0)
{
    // The hook captures this document and is global, which is why the destructor has to clear it.
    setDocumentModifiedHook([this] { setModifiedFlag(true); });
    setProxyFolderTree(&tree_);
    setDeviceTransfer(this);
}

CQuenfoldDoc::~CQuenfoldDoc()
{
    // Cleared only while it still points here, so a transfer installed later by someone else stays
    // in place.
    if (getDeviceTransfer() == this)
        setDeviceTransfer(nullptr);
    setDocumentModifiedHook({});
    // The visitors go first: they know folders of the tree.
    readVisitor_.reset();
    writeVisitor_.reset();
    // Its destructor detaches from tree_, so this must happen while the tree still exists.
    deleteVisitor_.reset();
}

// The title follows from the path, and the callback runs after both are set so that it sees them
// in step.
void CQuenfoldDoc::setPathName(const std::string& path)
{
    path_ = path;
    title_ = fileNameOf(path);
    if (fileChanged_)
        fileChanged_();
}

void CQuenfoldDoc::createRootFolder()
{
    // The message below names its parent as "\root", so the root must carry that name first.
    tree_.getRoot()->setName("root");
    tree_.notify(CMessageCreateFolder(typeid(CQuenfoldDoc), typeid(CProjectFolder), "\\root",
                                      loadResourceString(str::kProjectFolderName), noGroup()));
}

void CQuenfoldDoc::deleteContents()
{
    // Transfers are stopped before any folder goes, while the tree is still whole.
    stopTransfers();
    try {
        // The selection moves to the root first, so no folder about to be deleted is still the
        // selected one.
        tree_.notify(CMessageSelectionChangeFolder(typeid(CQuenfoldDoc), "\\root"));
        // Takes the first child each time until none is left; the loop relies on the tree to
        // remove that child or throw. The messages go straight to the tree, so the delete
        // visitor's question is not asked.
        while (IFolder::getChildCount(tree_.getRoot()) != 0)
            tree_.notify(
                CMessageDeleteFolder(typeid(CQuenfoldDoc), IFolder::getPath(tree_.getRoot()->getChildren().front())));
    } catch (const std::exception&) {
        // Emptying goes on as far as it can; nothing here may stop a new
        // project.
    }
}

void CQuenfoldDoc::stopTransfers()
{
    // A read of the closing project that waits for a silent meter would hold
    // the link for its whole time-out: the next project's first transfer
    // would wait for it. It is stopped as at the program's exit.
    comm::CDriverManager* drivers = comm::CDriverManager::existingInstance();
    // Only an existing manager is looked for: without one there is no transfer to stop, and none
    // should be created just for this.
    if (drivers == nullptr || drivers->isDeliveringOnThisThread())
        return;
    try {
        drivers->stopTransfers();
    } catch (const std::logic_error&) {
        // Called while holding a link: the transfer ends by itself.
    }
}

bool CQuenfoldDoc::onNewDocument()
{
    // The root keeps its name for the selection of "\root" (a fresh tree's
    // root has none yet).
    tree_.getRoot()->setName("root");
    deleteContents();
    setPathName({});
    createRootFolder();
    tree_.notify(
        CMessageSelectionChangeFolder(typeid(CQuenfoldDoc), "\\root\\" + loadResourceString(str::kProjectFolderName)));
    // Comes last, so that a modified mark set by the steps above does not make an untouched
    // project look changed.
    setModifiedFlag(false);
    return true;
}

bool CQuenfoldDoc::onOpenDocument(const std::string& path)
{
    // Only a regular file is a project. A folder opens as a stream that reads
    // nothing, which would pass for a damaged file and cost the open project;
    // a named pipe or a device would block the open until someone writes to
    // it. Asked before anything opens the path.
    std::error_code notChecked;
    // With an error code this overload does not throw; a missing or unreadable path yields a
    // status that is not a regular file and is refused below. Links are followed, so a link to a
    // regular file passes.
    const std::filesystem::file_status status = std::filesystem::status(path, notChecked);
    // The order matters: the trial open runs only once the path is known to be a regular file, and
    // it catches a file that cannot be read.
    if (!std::filesystem::is_regular_file(status) || !std::ifstream(path, std::ios::binary)) {
        std::string refusal = "Failed to load '" + fileNameOf(path) + "'";
        // True for pipes, sockets and devices but not for a directory, which gets the first line
        // of the message alone.
        if (std::filesystem::is_other(status))
            refusal += "\n" + loadResourceString(str::kNotAProjectFile);
        showMessage(refusal, MessageIcon::Warning);
        return false;
    }
    // From here on the previous project is gone, so every refusal that should keep it has to come
    // before this line.
    onNewDocument();
    try {
        tree_.notify(CMessageLoadProject(typeid(CQuenfoldDoc), path));
    } catch (const std::exception&) {
        showMessage(loadResourceString(str::kProjectLoadFailed), MessageIcon::Warning);
        // A fresh project at once, without the file: a later Save must ask
        // for a name instead of overwriting the file that could not be read.
        onNewDocument();
        // True although the load failed, because the open project has been replaced by an empty
        // one; false means that the old one is still open.
        return true;
    }
    setPathName(path);
    setModifiedFlag(false);
    return true;
}

// Failures leave as exceptions; onSaveDocument turns them into a message.
void CQuenfoldDoc::saveProject(const std::string& path)
{
    // The check for a project folder comes first: a refused save shows no
    // animation and leaves the file alone.
    tree_.checkProjectSavable();
    CBusyAnimationScope busy;
    // Written straight into the file, without a copy of its text in memory.
    CFileReplaceWriter::replaceFile(path, [this](std::ostream& out) { tree_.saveProject(out); });
}

bool CQuenfoldDoc::onSaveDocument(const std::string& path)
{
    try {
        saveProject(path);
    } catch (const std::exception& error) {
        showMessage(error.what(), MessageIcon::Warning);
        return false;
    }
    // Reached only after a successful write, so a failed save keeps the old path and the modified
    // mark.
    setPathName(path);
    setModifiedFlag(false);
    return true;
}

bool CQuenfoldDoc::doSave(const FileDialogRequest& request)
{
    std::string path = path_;
    if (path.empty()) {
        // The dialog appears only for a project without a path; cancelling it returns false and
        // changes nothing.
        const std::optional<std::string> chosen = fileDialogService()->getSaveFileName(request);
        if (!chosen)
            return false;
        path = *chosen;
    }
    return onSaveDocument(path);
}

void CQuenfoldDoc::visitFolder(IFolder* folder)
{
    if (folder == nullptr)
        return;
    for (IDocumentVisitor* visitor : visitorChain())
        folder->accept(*visitor);
}

std::vector<IDocumentVisitor*> CQuenfoldDoc::visitorChain() const
{
    std::vector<IDocumentVisitor*> chain;
    // The cast gives the list a single element type, which the braces need. The order is the order
    // in which visitors are asked, and unset ones are skipped.
    for (IDocumentVisitor* visitor :
         {readVisitor_.get(), writeVisitor_.get(), static_cast<IDocumentVisitor*>(deleteVisitor_.get())})
        if (visitor != nullptr)
            chain.push_back(visitor);
    return chain;
}

bool CQuenfoldDoc::routeToVisitors(CommandId id)
{
    // The first visitor that takes the command ends the search.
    for (IDocumentVisitor* visitor : visitorChain())
        if (visitor->onCommand(id))
            return true;
    return false;
}

bool CQuenfoldDoc::routeUpdateToVisitors(CommandId id, CCommandState& state)
{
    for (IDocumentVisitor* visitor : visitorChain())
        if (visitor->onUpdateCommand(id, state))
            return true;
    return false;
}

bool CQuenfoldDoc::onCommand(CommandId id)
{
    if (IFolder* folder = tree_.getCurrentFolder()) {
        try {
            if (ICommandTarget* target = folder->getCommandHandler(); target != nullptr && target->onCommand(id))
                return true;
        } catch (const std::exception&) {
            // A folder's failure does not stop the routing.
        }
    }
    // Delete, for example, is not among the document's own commands, so unless the folder takes
    // it, it reaches the delete visitor last.
    return onOwnCommand(id) || routeToVisitors(id);
}

bool CQuenfoldDoc::onUpdateCommand(CommandId id, CCommandState& state)
{
    if (IFolder* folder = tree_.getCurrentFolder()) {
        try {
            // The handler works on a copy, so one that declines or throws halfway leaves the
            // caller's state untouched for the next target.
            CCommandState asked = state;
            if (ICommandTarget* target = folder->getCommandHandler();
                target != nullptr && target->onUpdateCommand(id, asked)) {
                state = asked;
                return true;
            }
        } catch (const std::exception&) {
            // As for commands.
        }
    }
    return onOwnUpdate(id, state) || routeUpdateToVisitors(id, state);
}

bool CQuenfoldDoc::onOwnCommand(CommandId id)
{
    switch (id) {
    case cmd::kFileArchive:
        showMessage("void CQuenfoldDoc::onFileArchive()");
        return true;
    case cmd::kNewProjectFromNetwork:
        showMessage("void CQuenfoldDoc::onNewProjectFromNetworkView() is not implemented");
        return true;
    case cmd::kUnarchive:
        showMessage("void CQuenfoldDoc::OnUnarchive() ");
        return true;
    case cmd::kImport:
        onImport();
        return true;
    case cmd::kInlineEdit:
        onInlineEdit();
        return true;
    case cmd::kShowDeviceAliases:
        if (shell_ != nullptr)
            shell_->showDeviceAliases(*tree_.getRoot());
        return true;
    default:
        break;
    }
    // The range is inclusive, and an ID inside it counts as handled even when onNewFolder has no
    // case for it.
    if (id >= cmd::kNewFolderFirst && id <= cmd::kNewFolderLast) {
        onNewFolder(id);
        return true;
    }
    return false;
}

bool CQuenfoldDoc::onOwnUpdate(CommandId id, CCommandState& state)
{
    switch (id) {
    case cmd::kFileArchive:
        state.enable(true);
        return true;
    case cmd::kEditUndo:
    case cmd::kHelp:
    case cmd::kHelpIndex:
    case cmd::kHelpContext:
        state.enable(false);
        return true;
    case cmd::kInlineEdit:
        state.setCheck(inlineEdit_);
        return true;
    default:
        // Leaves the state alone, so that the visitors are asked next.
        return false;
    }
}

void CQuenfoldDoc::setReadVisitor(std::unique_ptr<IDocumentVisitor> visitor)
{
    readVisitor_ = std::move(visitor);
}

void CQuenfoldDoc::setWriteVisitor(std::unique_ptr<IDocumentVisitor> visitor)
{
    writeVisitor_ = std::move(visitor);
}

void CQuenfoldDoc::transfer(int address, const std::vector<CSetupParameter>& requests, unsigned int invalidAddressText,
                            const std::function<void(comm::IFieldbusDriver&, const CSetupParameter&)>& queue)
{
    // Checked once before the loop, so a bad address queues nothing and shows one message instead
    // of one per request.
    if (address < kLowestAddress || address > kHighestAddress) {
        showMessage(loadResourceString(invalidAddressText), MessageIcon::Error);
        return;
    }
    // The driver is looked up for each request, since parameters in one batch may name different
    // drivers.
    for (const CSetupParameter& request : requests)
        queue(driverFor(request.getParameter().getDriverId()), request);
}

void CQuenfoldDoc::readFromDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests)
{
    transfer(address, requests, str::kInvalidReadAddress,
             [&](comm::IFieldbusDriver& driver, const CSetupParameter& request) {
                 // The cast loses nothing, as transfer has already limited the address to 1 to
                 // 247. Capturing by reference is enough because transfer calls this only before
                 // it returns.
                 driver.readParameter(static_cast<std::uint8_t>(address), handle, request);
             });
}

void CQuenfoldDoc::writeToDevice(int address, comm::ReceiverHandle handle, std::vector<CSetupParameter> requests)
{
    transfer(address, requests, str::kInvalidWriteAddress,
             [&](comm::IFieldbusDriver& driver, const CSetupParameter& request) {
                 driver.writeParameter(static_cast<std::uint8_t>(address), handle, request);
             });
}

void CQuenfoldDoc::onInlineEdit()
{
    inlineEdit_ = !inlineEdit_;
    // Stored before the listeners run, so the choice is kept even if one of them throws.
    settingsStore()->writeProfileInt(kOptionsSection, kInlineEditKey, inlineEdit_ ? 1 : 0);
    // A listener may remove itself (or another) while it is told.
    const auto listeners = inlineEditListeners_;
    for (const auto& [owner, listener] : listeners)
        listener(inlineEdit_);
}

void CQuenfoldDoc::addInlineEditListener(const void* owner, InlineEditListener listener)
{
    // Each owner has one listener: adding again replaces the earlier one. The pointer serves only
    // as a key here.
    inlineEditListeners_[owner] = std::move(listener);
}

void CQuenfoldDoc::removeInlineEditListener(const void* owner)
{
    inlineEditListeners_.erase(owner);
}

void CQuenfoldDoc::onNewFolder(CommandId id)
{
    // The new folder goes under the current one, and the empty name leaves the naming to the
    // receiver of the message.
    auto create = [this](std::type_index folderClass) {
        tree_.notify(CMessageCreateFolder(typeid(CQuenfoldDoc), folderClass, IFolder::getPath(tree_.getCurrentFolder()),
                                          {}, noGroup()));
    };
    switch (id) {
    case cmd::kNewDeviceFolder:
        create(typeid(CGenericFolder));
        break;
    case cmd::kNewFileFolder:
        create(typeid(CFileFolder));
        break;
    case cmd::kNewProjectParameterFolder:
        create(typeid(CProjectParameterFolder));
        break;
    case cmd::kNewParameterFolder:
        create(typeid(CCustomParameterFolder));
        break;
    // Handed to the shell instead of being created by a message; without a shell nothing happens.
    case cmd::kNewFlowMeter:
        if (shell_ != nullptr)
            shell_->runNewFlowMeter();
        break;
    default:
        break;
    }
}

void CQuenfoldDoc::fileNew()
{
    if (shell_ != nullptr)
        shell_->runFileNew();
    else if (!isModified())
        onNewDocument(); // nobody to ask: changes are never thrown away unasked
}

std::string CQuenfoldDoc::selectImportFile(const std::string& defaultExtension, const std::string& filter,
                                           const std::string& title)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExtension = defaultExtension;
    // A cancelled dialog becomes an empty path, which onImport takes as nothing to do.
    return fileDialogService()->getOpenFileName(request).value_or(std::string());
}

void CQuenfoldDoc::onImport()
{
    const std::string path =
        selectImportFile({}, loadResourceString(str::kImportFilesFilter) + " (*.mnu;*.xkt)|*.mnu;*.xkt||",
                         loadResourceString(str::kImportTitle));
    if (endsWithMnu(path)) {
        // A project of this program has no "Network" folder to select, so
        // that step is left out; the new project still replaces this one.
        fileNew();
        // A project still modified after fileNew was not replaced, so the import stops rather than
        // mixing into it.
        if (isModified())
            return;
    }
    if (path.empty())
        return;
    try {
        tree_.notify(CMessageImport(typeid(CQuenfoldDoc), path));
        // Set only after the import returned, so a failed one does not mark the project here.
        setModifiedFlag(true);
    } catch (const std::runtime_error& error) {
        // Must precede the general handler, which would otherwise catch these too and hide their
        // own text.
        showMessage(error.what(), MessageIcon::Warning);
    } catch (const std::exception&) {
        showMessage(loadResourceString(str::kImportFailed), MessageIcon::Warning);
    }
}

void CQuenfoldDoc::setDriverLookup(DriverLookup lookup)
{
    // Passing an empty function brings the driver manager back into use.
    driverLookup() = std::move(lookup);
}

CQuenfoldDoc& getDocument()
{
    // Built at the first call; the reference holds until resetDocument, after which the next call
    // builds a new document.
    if (!programDocument())
        programDocument() = std::make_unique<CQuenfoldDoc>();
    return *programDocument();
}

void resetDocument()
{
    programDocument().reset();
}

} // namespace gui
