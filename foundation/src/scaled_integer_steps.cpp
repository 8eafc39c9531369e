#include "scaled_integer_steps.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

#include "number_text.h"
#include "property_parameter_value.h"
#include "scaled_number.h"
#include "string_ids.h"
#include "string_table.h"
#include "value_links.h"

namespace gui {

namespace {

/// The smallest and the largest number a scaled integer keeps in its 32 bits.
std::int64_t lowestKept(const IntegerScaling& scaling)
{
    return scaling.isSigned ? std::int64_t{std::numeric_limits<std::int32_t>::min()} : 0;
}

std::int64_t highestKept(const IntegerScaling& scaling)
{
    return scaling.isSigned ? std::int64_t{std::numeric_limits<std::int32_t>::max()}
                            : std::int64_t{std::numeric_limits<std::uint32_t>::max()};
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
    if (const std::optional<IntegerScaling> scaling = value.integerScaling())
        return scaling->scale;
    return std::nullopt;
}

bool hasZeroScale(const IPropertyValue& value)
{
    const std::optional<std::int64_t> scale = integerScaleOf(value);
    return scale && *scale == 0;
}

std::string scaleSourceOf(const IPropertyValue& value)
{
    const CValueLinks* links = value.integerScaling() ? value.valueLinks() : nullptr;
    if (links != nullptr && links->scale) {
        if (const auto* link = dynamic_cast<const CPropertyParameterValue*>(links->scale.get()))
            return "parameter " + link->getParameterId();
    }
    return "its description";
}

bool holdsExactly(const IPropertyValue& value, std::int64_t shown)
{
    const std::optional<IntegerScaling> scaling = value.integerScaling();
    if (!scaling)
        return true;
    if (shown < lowestKept(*scaling) || shown > highestKept(*scaling))
        return false;
    // The value itself says what it shows once the number is stored: a copy
    // takes it (within 32 bits, the 64-bit assignment keeps it whole).
    const std::unique_ptr<IPropertyValue> probe = value.clone();
    try {
        *probe = shown;
    } catch (const std::range_error&) {
        // Outside the stored limits: the number is kept all the same.
    }
    return static_cast<std::int64_t>(*probe) == shown;
}

std::vector<std::int64_t> nearestHeldNumbers(const IPropertyValue& value, std::int64_t shown, std::int64_t minimum,
                                             std::int64_t maximum)
{
    const std::optional<IntegerScaling> scaling = value.integerScaling();
    if (!scaling || scaling->scale == 0)
        return {};
    const std::int64_t scale = scaling->scale;
    const std::int64_t offset = scaling->offset;
    // The two steps around the number: raw r and r + 1 with r the floor of
    // (shown − offset) / scale, whatever the sign of the scale.
    const std::int64_t raw = floorDivision(shown - offset, scale);
    std::vector<std::int64_t> nearest;
    for (const std::int64_t candidate : {raw * scale + offset, (raw + 1) * scale + offset}) {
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
    const std::optional<IntegerScaling> scaling = value.integerScaling();
    if (!scaling)
        return std::nullopt;
    if (scaling->scale == 0)
        return formatResourceString(str::kZeroScaleRead, {id, scaleSourceOf(value)});
    // The number the value's 64-bit assignment takes: the low 32 bits, read
    // as the value's own kind of number.
    const std::int64_t shown =
        scaling->isSigned ? std::int64_t{scaled::low32(bits)} : std::int64_t{scaled::low32Unsigned(bits)};
    if (holdsExactly(value, shown))
        return std::nullopt;
    const std::vector<std::int64_t> nearest = nearestHeldNumbers(value, shown, std::numeric_limits<std::int64_t>::min(),
                                                                 std::numeric_limits<std::int64_t>::max());
    return formatResourceString(str::kReadOffStep,
                                {id, formatSigned(shown), formatSigned(scaling->scale), alternativesText(nearest)});
}

} // namespace gui
