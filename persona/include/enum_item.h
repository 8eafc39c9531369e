#pragma once

#include <cstdint>
#include <string>

namespace persona {

/// One item of a parameter block's "enum" list: the text shown for a value.
struct CEnumItem {
    std::string text;       ///< trimmed item text (UTF-8)
    std::int32_t value = 0; ///< the value the text stands for

    bool operator==(const CEnumItem&) const = default;
};

} // namespace persona
