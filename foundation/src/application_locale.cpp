#include "application_locale.h"

#include <atomic>
#include <cstdint>
#include <mutex>

#include "locale_factory.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {
namespace {

struct ApplicationLocale {
    std::mutex mutex;
    std::locale locale = makeLocale(loadResourceString(str::kApplicationLanguage));
    // Counts the replacements, so a thread knows its copy is still the one.
    std::atomic<std::uint64_t> generation{1};
};

ApplicationLocale& state()
{
    static ApplicationLocale instance;
    return instance;
}

} // namespace

std::locale applicationLocale()
{
    // Asked for every property a load makes: each thread keeps a copy and
    // takes the lock only after a replacement.
    thread_local std::uint64_t seenGeneration = 0;
    thread_local std::locale copy;
    auto& s = state();
    if (s.generation.load(std::memory_order_acquire) != seenGeneration) {
        const std::lock_guard lock(s.mutex);
        copy = s.locale;
        seenGeneration = s.generation.load(std::memory_order_relaxed);
    }
    return copy;
}

void setApplicationLocale(const std::locale& loc)
{
    auto& s = state();
    const std::lock_guard lock(s.mutex);
    s.locale = loc;
    s.generation.fetch_add(1, std::memory_order_release);
}

} // namespace gui
