#include "interned_text.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace gui {
namespace {

using interned_detail::Entry;

// Tables this small are never shrunk.
constexpr std::size_t kFewBuckets = 1024;

// The texts held now, by their text. Made once and never destroyed: handles
// in objects destroyed at exit may still let go of their texts.
struct Registry {
    std::mutex guard;
    std::unordered_map<std::string_view, Entry*> entries; // keys view the entries' texts
};

Registry& registry()
{
    static Registry* const instance = new Registry;
    return *instance;
}

// Finds or makes the entry of `text` under the lock. A counted entry found
// or made gains one holder, for the handle about to be made.
Entry* find(std::string_view text, bool permanent)
{
    Registry& r = registry();
    const std::lock_guard lock(r.guard);
    const auto found = r.entries.find(text);
    Entry* entry = nullptr;
    if (found != r.entries.end()) {
        entry = found->second;
    } else {
        entry = new Entry;
        entry->text = text;
        r.entries.emplace(std::string_view(entry->text), entry);
    }
    if (permanent)
        entry->counted.store(false, std::memory_order_relaxed);
    else if (entry->counted.load(std::memory_order_relaxed))
        entry->holders.fetch_add(1, std::memory_order_relaxed);
    return entry;
}

Entry* emptyText()
{
    static Entry* const entry = find({}, true);
    return entry;
}

// The last texts this thread asked for: a load asks for the same few again
// and again, and finds them here without the lock. Each holds its text.
constexpr std::size_t kRecentTexts = 4;
struct RecentTexts {
    std::array<CInternedText, kRecentTexts> texts;
    std::size_t next = 0;
};
thread_local RecentTexts t_recent;

} // namespace

CInternedText::CInternedText() noexcept : entry_(emptyText()) {}

CInternedText::CInternedText(std::string_view text) : entry_(nullptr)
{
    for (const CInternedText& recent : t_recent.texts) {
        if (recent.text() == text) {
            entry_ = recent.entry_;
            hold(entry_);
            return;
        }
    }
    entry_ = find(text, false);
    t_recent.texts[t_recent.next] = *this;
    t_recent.next = (t_recent.next + 1) % kRecentTexts;
}

CInternedText::CInternedText(CInternedText&& other) noexcept : entry_(other.entry_)
{
    // The moved-from handle holds the empty text, which is never counted.
    other.entry_ = emptyText();
}

CInternedText& CInternedText::operator=(const CInternedText& other) noexcept
{
    if (entry_ != other.entry_) {
        hold(other.entry_);
        release(entry_);
        entry_ = other.entry_;
    }
    return *this;
}

CInternedText& CInternedText::operator=(CInternedText&& other) noexcept
{
    if (this != &other) {
        release(entry_);
        entry_ = std::exchange(other.entry_, emptyText());
    }
    return *this;
}

CInternedText CInternedText::permanent(std::string_view text)
{
    return CInternedText(find(text, true));
}

std::size_t CInternedText::heldTexts()
{
    Registry& r = registry();
    const std::lock_guard lock(r.guard);
    return r.entries.size();
}

void CInternedText::release(Entry* entry) noexcept
{
    if (!entry->counted.load(std::memory_order_relaxed))
        return;
    // Down to one holder without the lock; the last holder's release is
    // decided under it, where no lookup can find the entry meanwhile.
    std::size_t holders = entry->holders.load(std::memory_order_relaxed);
    while (holders > 1)
        if (entry->holders.compare_exchange_weak(holders, holders - 1, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed))
            return;
    Registry& r = registry();
    const std::lock_guard lock(r.guard);
    if (entry->holders.fetch_sub(1, std::memory_order_acq_rel) == 1 && entry->counted.load(std::memory_order_relaxed)) {
        r.entries.erase(std::string_view(entry->text));
        delete entry;
        // Buckets are not given back by erasing: after a file of many new
        // names is closed, the table shrinks to what it holds.
        if (r.entries.bucket_count() > kFewBuckets && r.entries.size() < r.entries.bucket_count() / 8)
            r.entries.rehash(0);
    }
}

} // namespace gui
