#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace gui {

namespace interned_detail {
// One shared text and the number of handles that hold it.
struct Entry {
    std::string text;
    std::atomic<std::size_t> holders{0};
    // False for a text kept for the program's life: its handles skip the
    // count. Once false it stays false.
    std::atomic<bool> counted{true};
};
} // namespace interned_detail

/// A shared, never-changing copy of a text: one object for all equal texts
/// held at the same time, for the few texts the model repeats in a great
/// many objects (property names, the locale names of texts), which then hold
/// a pointer instead of a copy. The text lives while a handle holds it, so
/// names read from files nobody keeps any more take no memory; a text made
/// permanent lives for the program's life and its handles cost no counting.
/// Any thread may make, copy and drop handles.
class CInternedText {
public:
    /// The empty text.
    CInternedText() noexcept;
    explicit CInternedText(std::string_view text);
    CInternedText(const CInternedText& other) noexcept : entry_(other.entry_) { hold(entry_); }
    CInternedText(CInternedText&& other) noexcept;
    CInternedText& operator=(const CInternedText& other) noexcept;
    CInternedText& operator=(CInternedText&& other) noexcept;
    ~CInternedText() { release(entry_); }

    /// The text kept for the program's life, shared with every handle of an
    /// equal text.
    static CInternedText permanent(std::string_view text);

    const std::string& text() const noexcept { return entry_->text; }

    /// The number of distinct texts held now, permanent ones included.
    static std::size_t heldTexts();

    friend bool operator==(const CInternedText& a, const CInternedText& b) noexcept { return a.entry_ == b.entry_; }

private:
    explicit CInternedText(interned_detail::Entry* entry) noexcept : entry_(entry) {}

    static void hold(interned_detail::Entry* entry) noexcept
    {
        if (entry->counted.load(std::memory_order_relaxed))
            entry->holders.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(interned_detail::Entry* entry) noexcept;

    interned_detail::Entry* entry_;
};

} // namespace gui
