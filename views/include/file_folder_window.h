#pragma once

#include <string>
#include <vector>

#include "folder_list_window.h"

namespace gui {

class CFileFolder;
class IFolder;

/// The links of a file folder: name with the desktop's icon for the file,
/// type, size in KB (rounded up) and location, sorted by name. Links are
/// added ("Insert Link..."), opened and printed through the desktop, and
/// deleted.
class CFileFolderWindow : public CFolderListWindow {
public:
    enum Column {
        NameColumn,
        TypeColumn,
        SizeColumn,
        LocationColumn
    };

    CFileFolderWindow();

    /// Exactly a file folder, else std::logic_error "Invalid folder passed
    /// to updateView".
    QWidget* createView(QWidget* parent, IFolder* folder) override;
    void refreshView() override;
    void releaseFolder() override { folder_ = nullptr; }

    /// "%d KB" of the size in bytes divided by 1024, rounded up.
    static std::string sizeText(std::uint64_t bytes);
    /// The "Location" texts of the selected entries, in list order.
    std::vector<std::string> getSelectedPaths() const;

    QMenu* makeContextMenu() override;
    bool onCommand(CommandId id) override;
    bool onUpdateCommand(CommandId id, CCommandState& state) override;

    void onOpen();
    void onPrint();
    void onDelete();
    void onInsertLink();

protected:
    void onDoubleClick(int row) override;
    bool onKey(int key) override;

private:
    /// Runs a desktop verb on each selected link and shows its failure.
    void runOnSelected(unsigned int (*verb)(const std::string&));
    void moveSelection(bool down);

    CFileFolder* folder_ = nullptr;
};

} // namespace gui
