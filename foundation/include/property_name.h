#pragma once

#include <string>
#include <string_view>

namespace gui {

/// The name of a property: one shared, never-changing text per distinct
/// name. Copies share the text; nothing is owned per property, so copying,
/// moving and destroying are those of a pointer. A project holds fifteen
/// properties a parameter and a few dozen distinct names in all, so every
/// name made is kept for the program's life (the model's own names from
/// the start).
class CPropertyName {
public:
    /// The empty name.
    CPropertyName();
    explicit CPropertyName(std::string_view name);

    const std::string& text() const noexcept { return *text_; }

    friend bool operator==(const CPropertyName& a, const CPropertyName& b) noexcept { return a.text_ == b.text_; }

private:
    const std::string* text_;
};

} // namespace gui
