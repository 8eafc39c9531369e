#include "scaled_integer_steps.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include "number_text.h"
#include "property_dword_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "scaled_number.h"
#include "string_ids.h"
#include "string_table.h"

namespace gui {

namespace {

const CPropertyIntValue* asInteger(const IPropertyValue& value)
{
    return typeid(value) == typeid(CPropertyIntValue) ? static_cast<const CPropertyIntValue*>(&value) : nullptr;
}

const CPropertyDWordValue* asUnsigned(const IPropertyValue& value)
{
    return typeid(value) == typeid(CPropertyDWordValue) ? static_cast<const CPropertyDWordValue*>(&value) : nullptr;
}

const CValueLinks* linksOf(const IPropertyValue& value)
{
    if (const auto* integer = asInteger(value))
        return &integer->links();
    if (const auto* unsignedValue = asUnsigned(value))
        return &unsignedValue->links();
    return nullptr;
}

std::optional<std::int64_t> integerOffsetOf(const IPropertyValue& value)
{
    if (const auto* integer = asInteger(value))
        return linkNumber(integer->links().offset, 0);
    if (const auto* unsignedValue = asUnsigned(value))
        return linkNumber(unsignedValue->links().offset, DWORD{0});
    return std::nullopt;
}

/// The floor of a / b for b not 0, in whole numbers.
std::int64_t floorDivision(std::int64_t a, std::int64_t b)
{
    const std::int64_t quotient = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? quotient - 1 : quotient;
}

} // namespace

std::optional<std::int64_t> integerScaleOf(const IPropertyValue& value)
{
    if (const auto* integer = asInteger(value))
        return linkNumber(integer->links().scale, 1);
    if (const auto* unsignedValue = asUnsigned(value))
        return linkNumber(unsignedValue->links().scale, DWORD{1});
    return std::nullopt;
}

bool hasZeroScale(const IPropertyValue& value)
{
    const std::optional<std::int64_t> scale = integerScaleOf(value);
    return scale && *scale == 0;
}

std::string scaleSourceOf(const IPropertyValue& value)
{
    const CValueLinks* links = linksOf(value);
    if (links != nullptr && links->scale) {
        if (const auto* link = dynamic_cast<const CPropertyParameterValue*>(links->scale.get()))
            return "parameter " + link->getParameterId();
    }
    return "its description";
}

bool holdsExactly(const IPropertyValue& value, std::int64_t shown)
{
    if (const auto* integer = asInteger(value)) {
        if (shown < std::numeric_limits<std::int32_t>::min() || shown > std::numeric_limits<std::int32_t>::max())
            return false;
        CPropertyIntValue probe(*integer);
        try {
            probe = static_cast<int>(shown);
        } catch (const std::range_error&) {
            // Outside the stored limits: the number is kept all the same.
        }
        return static_cast<int>(probe) == shown;
    }
    if (const auto* unsignedValue = asUnsigned(value)) {
        if (shown < 0 || shown > std::numeric_limits<std::uint32_t>::max())
            return false;
        CPropertyDWordValue probe(*unsignedValue);
        try {
            probe = static_cast<DWORD>(shown);
        } catch (const std::range_error&) {
            // As above.
        }
        return static_cast<DWORD>(probe) == shown;
    }
    return true;
}

std::vector<std::int64_t> nearestHeldNumbers(const IPropertyValue& value, std::int64_t shown, std::int64_t minimum,
                                             std::int64_t maximum)
{
    const std::optional<std::int64_t> scale = integerScaleOf(value);
    const std::optional<std::int64_t> offset = integerOffsetOf(value);
    if (!scale || !offset || *scale == 0)
        return {};
    // The two steps around the number: raw r and r + 1 with r the floor of
    // (shown − offset) / scale, whatever the sign of the scale.
    const std::int64_t raw = floorDivision(shown - *offset, *scale);
    std::vector<std::int64_t> nearest;
    for (const std::int64_t candidate : {raw * *scale + *offset, (raw + 1) * *scale + *offset}) {
        if (candidate != shown && candidate >= minimum && candidate <= maximum && holdsExactly(value, candidate))
            nearest.push_back(candidate);
    }
    std::sort(nearest.begin(), nearest.end());
    return nearest;
}

std::string alternativesText(const std::vector<std::int64_t>& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += " or ";
        text += formatSigned(numbers[i]);
    }
    return text;
}

std::optional<std::string> refusalOfReadNumber(const IPropertyValue& value, std::int64_t bits, const std::string& id)
{
    const std::optional<std::int64_t> scale = integerScaleOf(value);
    if (!scale)
        return std::nullopt;
    if (*scale == 0)
        return formatResourceString(str::kZeroScaleRead, {id, scaleSourceOf(value)});
    // The number the value's 64-bit assignment takes: the low 32 bits, read
    // as the value's own kind of number.
    const std::int64_t shown =
        asInteger(value) != nullptr ? std::int64_t{scaled::low32(bits)} : std::int64_t{scaled::low32Unsigned(bits)};
    if (holdsExactly(value, shown))
        return std::nullopt;
    const std::vector<std::int64_t> nearest = nearestHeldNumbers(value, shown, std::numeric_limits<std::int64_t>::min(),
                                                                 std::numeric_limits<std::int64_t>::max());
    return formatResourceString(str::kReadOffStep,
                                {id, formatSigned(shown), formatSigned(*scale), alternativesText(nearest)});
}

} // namespace gui
