#pragma once

#include <QIcon>

#include <map>
#include <utility>
#include <vector>

/// The one set of folder icons of the program, for the tree and the folder
/// lists. Every folder class names its closed and open icon by a resource id;
/// the list turns an id into the index of its icon. The ids 300 to 339 and 366
/// to 400 are known: those the program has an icon for get the next index in
/// ascending order of id, the others map to -1 (no image).
class CFolderImageList {
public:
    CFolderImageList(const CFolderImageList&) = delete;
    CFolderImageList& operator=(const CFolderImageList&) = delete;

    /// The instance, made and filled on the first call.
    static CFolderImageList* getInstance();
    /// Frees the instance; the next getInstance makes a new one.
    static void deleteInstance();

    /// The icons by index: the tree's images and the folder lists' small icons.
    const std::vector<QIcon>& getNormalList() const { return m_normalList; }
    /// The same icons in the same order: the folder lists' large icons.
    const std::vector<QIcon>& getSelectedList() const { return m_selectedList; }

    /// The image indexes of a folder's closed and open icon, from the ids its
    /// class names (getIconIds).
    template <class Folder>
    std::pair<int, int> getFolderImages(Folder* folder) const
    {
        const auto [closedId, openId] = folder->getIconIds();
        return getImages(closedId, openId);
    }
    /// The image indexes of a closed and an open icon id.
    std::pair<int, int> getImages(int closedIconId, int openIconId) const;

    /// The image index of an icon id, -1 for a known id without an icon.
    /// Throws std::logic_error for an id outside the known ranges.
    int lookUpIconId(int id) const;

    /// The icon at an index of the normal list; a null icon for -1.
    QIcon getIcon(int index) const;

private:
    CFolderImageList();
    void loadIcon(int id);

    std::map<int, int> m_iconMap;
    std::vector<QIcon> m_normalList;
    std::vector<QIcon> m_selectedList;
};
