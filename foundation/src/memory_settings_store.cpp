#include "memory_settings_store.h"

#include <charconv>

namespace gui {

int CMemorySettingsStore::getProfileInt(const std::string& section, const std::string& key, int defaultValue) const
{
    const std::string text = getProfileString(section, key, {});
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end)
        return defaultValue;
    return value;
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
