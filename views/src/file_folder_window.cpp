/*
 * Lists the links of a file folder with name, type, size and location, and opens, prints, deletes
 * or inserts links on command, key or double click. The rows are rebuilt from the folder and then
 * sorted, so a row number says nothing about a link's index; the actions identify a link by the
 * path in its location cell. Deleting does not touch the folder directly but sends one message per
 * link through the document's folder tree. createView must bind a folder before refreshView can
 * list anything.
 */
#include "file_folder_window.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>

#include <memory>
#include <stdexcept>

#include "command_ids.h"
#include "document.h"
#include "file_folder.h"
#include "file_link_shell.h"
#include "folder_context_menus.h"
#include "insert_link_command.h"
#include "main_frame_services.h"
#include "message_file_folder_delete_link.h"
#include "message_service.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

// Shown in the "Type" column of a link whose file is no longer there.
constexpr const char* kMissingFileType = "File not found";
// Names the file under the system's text of a failed open or print.
constexpr const char* kFileLine = "File: ";

QString text(unsigned int id)
{
    return QString::fromStdString(loadResourceString(id));
}

} // namespace

CFileFolderWindow::CFileFolderWindow()
{
    setObjectName("fileFolderWindow");
    setColumns({text(str::kFileNameText), text(str::kTypeText), text(str::kSizeText), text(str::kLocationText)},
               {150, 125, 70, 200});
    model().setSortRole(Qt::DisplayRole);
}

QWidget* CFileFolderWindow::createView(QWidget* parent, IFolder* folder)
{
    // The static_cast below does no check of its own; the exact class name compared here is what
    // justifies it.
    if (folder == nullptr || folder->getClassName() != CFileFolder::kClassName)
        throw std::logic_error("Invalid folder passed to updateView");
    folder_ = static_cast<CFileFolder*>(folder);
    setParent(parent);
    // Without main frame services the list mode stays as it was.
    if (IMainFrameServices* services = mainFrameServices())
        setListMode(services->getListMode());
    return this;
}

std::string CFileFolderWindow::sizeText(std::uint64_t bytes)
{
    // Rounds up to whole kilobytes: 0 bytes give 0, 1 and 1024 give 1, 1025 gives 2. Adding the
    // remainder's share after the division keeps sizes near the type's maximum from overflowing.
    const std::uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return std::to_string(kilobytes) + " KB";
}

void CFileFolderWindow::refreshView()
{
    model().removeRows(0, model().rowCount());
    if (folder_ == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QFileIconProvider icons;
    for (int i = 0; i < folder_->getLinkCount(); ++i) {
        QList<QStandardItem*> row;
        try {
            // Fetched before the first cell is added, so when this throws the row is still empty
            // and the handler below fills all four cells itself.
            const CFileLinkProperties link = folder_->getLinkProperties(static_cast<std::size_t>(i));
            const QFileInfo info(QString::fromStdString(link.path));
            row << new QStandardItem(icons.icon(info), QString::fromStdString(link.displayName));
            row << new QStandardItem(icons.type(info));
            row << new QStandardItem(QString::fromStdString(sizeText(link.size)));
            row << new QStandardItem(QString::fromStdString(link.path));
        } catch (const std::logic_error&) {
            // The file is gone: the link stays listed, marked, so that it can
            // be deleted (and the file linked again).
            const QString path = QString::fromStdString(folder_->getLink(static_cast<std::size_t>(i)));
            row << new QStandardItem(QFileInfo(path).fileName());
            row << new QStandardItem(QString::fromLatin1(kMissingFileType));
            row << new QStandardItem(QString());
            row << new QStandardItem(path);
        }
        for (QStandardItem* cell : row)
            cell->setEditable(false);
        model().appendRow(row);
    }
    model().sort(NameColumn);
    QApplication::restoreOverrideCursor();
}

std::vector<std::string> CFileFolderWindow::getSelectedPaths() const
{
    std::vector<std::string> paths;
    // The location cell holds the full path for missing files too, so their links can be deleted
    // like the others.
    for (const int row : getSelectedRows())
        if (const QStandardItem* item = model().item(row, LocationColumn))
            paths.push_back(item->text().toStdString());
    return paths;
}

QMenu* CFileFolderWindow::makeContextMenu()
{
    return buildContextMenu(getSelectedRows().empty() ? fileFolderMenu() : fileFolderItemMenu(), commandRouter(), this);
}

bool CFileFolderWindow::onCommand(CommandId id)
{
    switch (id) {
    case cmd::kInsertLink:
        onInsertLink();
        return true;
    case cmd::kOpenLink:
        onOpen();
        return true;
    case cmd::kPrintLink:
        onPrint();
        return true;
    case cmd::kDeleteLink:
        onDelete();
        return true;
    default:
        return false;
    }
}

bool CFileFolderWindow::onUpdateCommand(CommandId id, CCommandState& state)
{
    switch (id) {
    case cmd::kInsertLink:
        state.enable(folder_ != nullptr);
        return true;
    case cmd::kOpenLink:
    case cmd::kPrintLink:
    case cmd::kDeleteLink:
        state.enable(!getSelectedRows().empty());
        return true;
    // Answered here as disabled, and onCommand does not take it either.
    case cmd::kInsertFile:
        state.enable(false);
        return true;
    default:
        return false;
    }
}

// The verb returns 0 on success, else the string id of the reason. A failure is reported with its
// path and the loop goes on to the next file. The paths are copied out first, so a selection that
// changes while a message is shown does not alter the round.
void CFileFolderWindow::runOnSelected(unsigned int (*verb)(const std::string&))
{
    for (const std::string& path : getSelectedPaths())
        if (const unsigned int failure = verb(path); failure != 0)
            showMessage(loadResourceString(failure) + "\n" + kFileLine + path, MessageIcon::Warning);
}

void CFileFolderWindow::onOpen()
{
    runOnSelected(openFileLink);
}

void CFileFolderWindow::onPrint()
{
    for (const std::string& path : getSelectedPaths()) {
        // Printing can fail in two ways: at once, through the returned string id, or after the
        // print command has ended, through this callback. By then this function may have returned,
        // so the callback holds its own copy of the path and does not refer to the window.
        const auto showFailure = [path](const std::string& reason) {
            showMessage(reason + "\n" + kFileLine + path, MessageIcon::Warning);
        };
        if (const unsigned int failure = printFileLink(path, showFailure); failure != 0)
            showMessage(loadResourceString(failure) + "\n" + kFileLine + path, MessageIcon::Warning);
    }
}

void CFileFolderWindow::onDelete()
{
    if (folder_ == nullptr)
        return;
    // Every message is built before the first goes out: the list is filled
    // anew after each.
    const std::string folderPath = IFolder::getPath(folder_);
    std::vector<CMessageFileFolderDeleteLink> messages;
    for (const std::string& path : getSelectedPaths())
        messages.push_back(aimedAt(folder_, CMessageFileFolderDeleteLink(typeid(CFileFolderWindow), folderPath, path)));
    CFolderTree& tree = document().getFolderTree();
    for (const CMessageFileFolderDeleteLink& message : messages)
        tree.notify(message);
}

void CFileFolderWindow::onInsertLink()
{
    if (folder_ != nullptr)
        insertFileLinks(document().getFolderTree(), typeid(CFileFolderWindow), *folder_);
}

// The row passed in is ignored: every selected link is opened.
void CFileFolderWindow::onDoubleClick(int)
{
    onOpen();
}

// Moves from the edge of the selection and stops at the ends of the list. With rows 1 and 2 of 4
// selected, down selects row 3 and up row 0; from row 3, down stays at 3. With nothing selected,
// either direction selects row 0. Taking front and back as the edges needs the selected rows in
// ascending order.
void CFileFolderWindow::moveSelection(bool down)
{
    const std::vector<int> rows = getSelectedRows();
    const int count = model().rowCount();
    if (count == 0)
        return;
    int target = 0;
    if (!rows.empty())
        target = down ? std::min(rows.back() + 1, count - 1) : std::max(rows.front() - 1, 0);
    selectRow(target);
}

bool CFileFolderWindow::onKey(int key)
{
    switch (key) {
    case Qt::Key_Tab:
        tabToTree(typeid(CFileFolderWindow));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onOpen();
        return true;
    case Qt::Key_Up:
        moveSelection(false);
        return true;
    case Qt::Key_Down:
        moveSelection(true);
        return true;
    case Qt::Key_Delete:
        onDelete();
        return true;
    case Qt::Key_Menu:
        showContextMenu(contextMenuKeyPoint());
        return true;
    default:
        return false;
    }
}

} // namespace gui
