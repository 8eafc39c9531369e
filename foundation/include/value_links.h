#pragma once

#include <istream>
#include <locale>
#include <memory>
#include <ostream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "iproperty_value.h"
#include "value_types.h"

namespace gui {

class CParameter;

/// The four links of a scaled value: where its minimum, maximum, scale factor
/// and offset come from. Each link is a constant value or a parameter link
/// (CPropertyParameterValue), or absent.
///
/// Links are shared: copies of a value refer to the same link objects, and a
/// link lives as long as any value that holds it. No value changes a link.
struct CValueLinks {
    using Link = std::shared_ptr<IPropertyValue>;

    Link minimum;
    Link maximum;
    Link scale;
    Link offset;

    /// True when the minimum or the maximum comes from a link.
    bool hasLimitLink() const { return minimum != nullptr || maximum != nullptr; }

    /// For constructors that read their limits from the links: throws
    /// std::invalid_argument "<owner>::<owner> -- both limit links are
    /// required" when the minimum or the maximum link is absent.
    void requireLimitLinks(std::string_view owner) const;

    /// Forgets all four links.
    void detach() noexcept;

    /// Writes the four links in the order minimum, maximum, scale, offset:
    /// each its own record (class name first), or `absentMarker` and a TAB.
    void store(std::ostream& os, const std::locale& loc, std::string_view absentMarker) const;

    /// Reads four links written by store(): each through createPropertyValue,
    /// so the markers "Zero" and "null" (and any unknown name) give no link.
    /// Throws std::runtime_error on a truncated or malformed record, or when
    /// links are nested too deep; nothing is changed then.
    void load(std::istream& is, const std::locale& loc);
};

/// The number a link stands for as an unsigned 32-bit value: its floating
/// number truncated toward zero, low 32 bits (-1 gives 4294967295). Never the
/// link's own DWORD conversion, which gives a float's bit pattern.
DWORD linkNumberAsDWord(const IPropertyValue& link);

/// The number a link stands for, read in the arithmetic type T of the value
/// that holds the link (read at every call, so a linked parameter's change
/// shows at once), or `absent` without a link. An int reads `operator int`, a
/// float `operator float`, a double `operator double`: each gives the number,
/// whatever the class of the link. Callers widen the result afterwards where
/// their arithmetic needs it; a link is never read through a wider
/// conversion, since `operator __int64` of a float or double is a bit pattern.
template <typename T>
T linkNumber(const CValueLinks::Link& link, T absent)
{
    if (!link)
        return absent;
    if constexpr (std::is_same_v<T, DWORD>)
        return linkNumberAsDWord(*link);
    else
        return static_cast<T>(*link);
}

/// The links of a scaled value (integer, unsigned, float, double or
/// totaliser), or none for a value of another class or no value.
CValueLinks* findValueLinks(IPropertyValue* value);

/// True for a parameter link and for a value with a parameter link among
/// its links (at any depth): a value that its device folder binds to one of
/// its own parameters.
bool refersToAParameter(const IPropertyValue& value);

/// Every parameter whose value the text of `value` follows: those its links
/// are bound to and, in turn, those the linked properties' values follow
/// (a limit that is itself scaled by a third parameter), each once. Links
/// that are unbound, or whose parameter is gone, add nothing.
std::vector<const CParameter*> followedParameters(const IPropertyValue& value);

} // namespace gui
