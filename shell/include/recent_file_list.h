#pragma once

#include <memory>
#include <string>
#include <vector>

#include "settings_store.h"

namespace gui {

/// The most recently used project files, newest first, kept in the settings
/// store under section "Recent File List" as "File1" (newest) to "File<n>".
class CRecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";
    static constexpr int kDefaultSize = 4;

    /// Reads the list from store.
    explicit CRecentFileList(std::shared_ptr<ISettingsStore> store, int size = kDefaultSize);

    /// Puts path first; an entry of the same path moves up, the oldest entry
    /// beyond the size goes. The list is written back at once.
    void add(const std::string& path);
    /// Takes the entry at index (0 is the newest) off; out of range does nothing.
    void remove(std::size_t index);
    const std::vector<std::string>& files() const { return files_; }
    int size() const { return size_; }

    void read();
    void write() const;

private:
    std::shared_ptr<ISettingsStore> store_;
    int size_;
    std::vector<std::string> files_;
};

} // namespace gui
