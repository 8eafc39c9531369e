#include "interned_text.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <unordered_set>

namespace gui {
namespace {

const std::string* internedUnderLock(std::string_view text)
{
    static std::mutex guard;
    static std::unordered_set<std::string> texts; // nodes keep their texts where they are
    const std::lock_guard lock(guard);
    return &*texts.emplace(text).first;
}

// The last texts this thread asked for: a load asks for the same few
// again and again, and finds them here without the lock.
constexpr std::size_t kRecentTexts = 4;
thread_local std::array<const std::string*, kRecentTexts> t_recent{};
thread_local std::size_t t_nextRecent = 0;

} // namespace

const std::string& internedText(std::string_view text)
{
    for (const std::string* recent : t_recent)
        if (recent != nullptr && *recent == text)
            return *recent;
    const std::string* interned = internedUnderLock(text);
    t_recent[t_nextRecent] = interned;
    t_nextRecent = (t_nextRecent + 1) % kRecentTexts;
    return *interned;
}

} // namespace gui
