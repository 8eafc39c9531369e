/*
 * Keeps a list of file paths, newest first, in step with the settings store. The constructor reads
 * it once, and add and remove change the list in memory and then write every slot back.
 */
#include "recent_file_list.h"

#include <algorithm>

namespace gui {
namespace {

// Keys count from 1: index 0 is "File1".
std::string keyOf(int index)
{
    return "File" + std::to_string(index + 1);
}

} // namespace

CRecentFileList::CRecentFileList(std::shared_ptr<ISettingsStore> store, int size)
    : store_(std::move(store)), size_(std::max(1, size))
{
    read();
}

void CRecentFileList::add(const std::string& path)
{
    if (path.empty())
        return;
    // Taking out an equal path first moves a known file to the front instead of listing it twice:
    // A, B, C becomes C, A, B when C is added.
    std::erase(files_, path);
    files_.insert(files_.begin(), path);
    if (files_.size() > static_cast<std::size_t>(size_))
        files_.resize(static_cast<std::size_t>(size_));
    write();
}

void CRecentFileList::remove(std::size_t index)
{
    if (index >= files_.size())
        return;
    files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(index));
    write();
}

void CRecentFileList::read()
{
    files_.clear();
    for (int i = 0; i < size_; ++i) {
        std::string path = store_->getProfileString(kSection, keyOf(i), "");
        if (!path.empty() && std::find(files_.begin(), files_.end(), path) == files_.end())
            files_.push_back(std::move(path));
    }
}

void CRecentFileList::write() const
{
    // Runs over all size_ slots, not just the used ones, so that a shortened list leaves no old
    // path behind in the store.
    for (int i = 0; i < size_; ++i) {
        const auto index = static_cast<std::size_t>(i);
        store_->writeProfileString(kSection, keyOf(i), index < files_.size() ? files_[index] : "");
    }
}

} // namespace gui
