#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "settings_store.h"

namespace gui {

/// A settings store held in memory: every value is kept as text, as a
/// settings file would keep it. Safe to use from several threads.
class CMemorySettingsStore : public ISettingsStore {
public:
    int getProfileInt(const std::string& section, const std::string& key, int defaultValue) const override;
    bool writeProfileInt(const std::string& section, const std::string& key, int value) override;
    std::string getProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const override;
    bool writeProfileString(const std::string& section, const std::string& key, const std::string& value) override;

    /// True when a value is stored under section and key.
    bool contains(const std::string& section, const std::string& key) const;

private:
    using Key = std::pair<std::string, std::string>;
    mutable std::mutex mutex_;
    std::map<Key, std::string> values_;
};

} // namespace gui
