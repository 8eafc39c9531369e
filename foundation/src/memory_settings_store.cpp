/*
 * Keeps settings in memory as text under a pair of section and key, with integers turned to text
 * on writing and parsed again on reading. The integer methods go through the string ones, which
 * take the mutex around each map access.
 */
#include "memory_settings_store.h"

namespace gui {

int CMemorySettingsStore::getProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    // With an empty default, a missing key and a stored empty text reach the parser alike.
    return profileIntFromText(getProfileString(section, key, {}), defaultValue);
}

bool CMemorySettingsStore::writeProfileInt(const std::string& section, const std::string& key, int value)
{
    return writeProfileString(section, key, std::to_string(value));
}

std::string CMemorySettingsStore::getProfileString(const std::string& section, const std::string& key,
                                                   const std::string& defaultValue) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find({section, key});
    return found == values_.end() ? defaultValue : found->second;
}

bool CMemorySettingsStore::writeProfileString(const std::string& section, const std::string& key,
                                              const std::string& value)
{
    std::lock_guard lock(mutex_);
    values_[{section, key}] = value;
    return true;
}

bool CMemorySettingsStore::contains(const std::string& section, const std::string& key) const
{
    std::lock_guard lock(mutex_);
    return values_.count({section, key}) != 0;
}

} // namespace gui
