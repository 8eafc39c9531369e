#pragma once

#include <mutex>
#include <string>

#include "settings_store.h"

namespace gui {

/// The program's per-user settings in the settings file of organisation and
/// application "Calvora": one group per section, one value per key. Every
/// call opens the file afresh, so a store may be used from any thread and
/// sees what another store of the same file wrote.
class CQSettingsStore : public ISettingsStore {
public:
    CQSettingsStore(std::string organisation = "Calvora", std::string application = "Calvora");

    int getProfileInt(const std::string& section, const std::string& key, int defaultValue) const override;
    bool writeProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string getProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override;
    bool writeProfileString(const std::string& section, const std::string& key, const std::string& value) override;

private:
    std::string organisation_;
    std::string application_;
    // One writer at a time: a read-modify-write of the file must not lose a
    // value another thread wrote in between.
    mutable std::mutex mutex_;
};

} // namespace gui
