#pragma once

#include <string>
#include <string_view>

#include "interned_text.h"

namespace gui {

/// The name of a property: one shared, never-changing text per distinct
/// name. Copies share the text; nothing is owned per property. The model's
/// own names are kept for the program's life, and copying, moving and
/// destroying them are those of a pointer; any other name (a file may bring
/// any number of them) is kept while a property uses it.
class CPropertyName {
public:
    /// The empty name.
    CPropertyName();
    explicit CPropertyName(std::string_view name);

    const std::string& text() const noexcept { return text_.text(); }

    friend bool operator==(const CPropertyName& a, const CPropertyName& b) noexcept { return a.text_ == b.text_; }

private:
    CInternedText text_;
};

} // namespace gui
