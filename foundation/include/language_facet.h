#pragma once

#include <locale>
#include <string>

namespace gui {

/// Facet that tags a locale with the canonical name of its language
/// ("English"). Locales made by makeLocale carry one; numbers in them stay
/// classic ("." and no grouping).
class CLanguageFacet : public std::locale::facet {
public:
    static std::locale::id id;

    explicit CLanguageFacet(std::string key);

    /// Canonical language name, as written to files.
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

} // namespace gui
