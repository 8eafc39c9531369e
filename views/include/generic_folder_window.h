#pragma once

#include <string>
#include <vector>

#include "folder_list_window.h"

namespace gui {

class IFolder;

/// The list of a generic folder's or the project folder's sub-folders, one
/// entry per child with its closed icon, in the folder's order. Entries are
/// opened (double click, Enter, Explore), renamed in place, copied, pasted
/// into and deleted; every change goes to the folder tree as a message, and
/// no handler touches the window after it sent one (the message may replace
/// the window).
class CGenericFolderWindow : public CFolderListWindow {
public:
    static constexpr int kColumnWidth = 200;

    CGenericFolderWindow();

    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void refreshView() override;
    void releaseFolder() override { folder_ = nullptr; }

    IFolder* getFolder() const { return folder_; }
    /// The folder path of an entry: the listed folder's path, "\" and the
    /// entry's text.
    std::string getEntryPath(int row) const;
    /// The folder a row shows, null when it is gone since the list was filled.
    IFolder* getEntryFolder(int row) const;
    /// The paths of the selected entries in list order.
    std::vector<std::string> getSelectedFolderPaths() const;
    /// The selected sub-folders in list order, each looked up from the root;
    /// an entry whose folder is gone is left out.
    std::vector<IFolder*> getSelectedFolders() const;

    QMenu* makeContextMenu() override;
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    /// Opens an entry: the tree selects its folder and the right pane shows it.
    void openEntry(int row);
    /// Starts editing the label of the first selected entry.
    void renameSelected();
    void onCopy();
    void onPaste();
    bool canPaste() const;

protected:
    void onDoubleClick(int row) override;
    bool onKey(int key) override;

private:
    bool commitRename(const QModelIndex& index, const QString& text);
    void reopenEditor(const IFolder* folder);

    IFolder* folder_ = nullptr;
};

} // namespace gui
