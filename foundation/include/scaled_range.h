#pragma once

#include <string_view>
#include <utility>

#include "value_links.h"

namespace gui {

/// The limits of a scaled value and the four links its minimum, maximum,
/// scale factor and offset may come from: the part every scaled value class
/// (integer, unsigned, float, double, totaliser) holds alike.
///
/// The stored limits are in shown units. A link, when present, is read again
/// at every use, so a linked parameter's change shows at once; copies share
/// the links.
template <typename T>
class CScaledRange {
public:
    /// Constant limits, no links.
    CScaledRange(T minimum, T maximum) : minimum_(minimum), maximum_(maximum) {}
    /// Constant limits and the four links.
    CScaledRange(T minimum, T maximum, CValueLinks links)
        : minimum_(minimum), maximum_(maximum), links_(std::move(links))
    {
    }

    /// The four links, with the stored limits read once from the two limit
    /// links. Throws std::invalid_argument "<owner>::<owner> -- both limit
    /// links are required" when either is absent.
    static CScaledRange readingLimitsFrom(CValueLinks links, std::string_view owner)
    {
        links.requireLimitLinks(owner);
        const T minimum = linkNumber(links.minimum, T{});
        const T maximum = linkNumber(links.maximum, T{});
        return CScaledRange(minimum, maximum, std::move(links));
    }

    /// The scale link's number in the class's type T (see linkNumber), 1
    /// without a link. A class whose arithmetic is wider widens the result.
    T scale() const { return linkNumber(links_.scale, T{1}); }
    /// The offset link's number in the class's type T, 0 without a link.
    T offset() const { return linkNumber(links_.offset, T{0}); }

    /// The minimum link's number when there is one, else the stored minimum.
    T getMinimum() const { return linkNumber(links_.minimum, minimum_); }
    /// The maximum link's number when there is one, else the stored maximum.
    T getMaximum() const { return linkNumber(links_.maximum, maximum_); }

    T storedMinimum() const { return minimum_; }
    T storedMaximum() const { return maximum_; }

    /// Takes limits and links read from a record.
    void replace(T minimum, T maximum, CValueLinks links)
    {
        minimum_ = minimum;
        maximum_ = maximum;
        links_ = std::move(links);
    }

    CValueLinks& links() { return links_; }
    const CValueLinks& links() const { return links_; }

private:
    T minimum_;
    T maximum_;
    CValueLinks links_;
};

} // namespace gui
