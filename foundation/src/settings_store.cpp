/*
 * Keeps the one settings store the program shares, swaps it under a mutex, and reads integers from
 * setting texts.
 */
#include "settings_store.h"

#include <charconv>
#include <mutex>

#include "memory_settings_store.h"

namespace gui {

namespace {

std::mutex g_storeMutex;

// Callers must hold g_storeMutex while they use the returned reference.
std::shared_ptr<ISettingsStore>& installedStore()
{
    static std::shared_ptr<ISettingsStore> store = std::make_shared<CMemorySettingsStore>();
    return store;
}

} // namespace

// The whole text must be the number: "", " 12", "+12", "12px" and overflowing numbers give the
// default.
int profileIntFromText(const std::string& text, int defaultValue)
{
    int value = 0;
    const char* const end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end)
        return defaultValue;
    return value;
}

std::shared_ptr<ISettingsStore> settingsStore()
{
    std::lock_guard lock(g_storeMutex);
    return installedStore();
}

void setSettingsStore(std::shared_ptr<ISettingsStore> store)
{
    if (!store)
        store = std::make_shared<CMemorySettingsStore>();
    std::lock_guard lock(g_storeMutex);
    installedStore() = std::move(store);
}

} // namespace gui
