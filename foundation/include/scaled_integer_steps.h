#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "iproperty_value.h"

namespace gui {

// What a scaled integer value (CPropertyIntValue, CPropertyDWordValue) can
// hold. It stores a whole raw number and shows raw × scale + offset, so it
// holds only the shown numbers that lie on the steps of its scale: with a
// scale of 10 and an offset of 3, 43 and 53 but not 44. Storing 44 would keep
// 4 and show 43, a number nobody typed or read; the callers refuse such a
// number instead, naming the numbers next to it that the value can hold.
//
// A scale read as 0 (a link holding a fraction below 1, or 0) would show
// the offset whatever the raw number is: such a value holds nothing, and
// shows kZeroScaleCellText instead of a number.

/// True for an integer or unsigned value whose scale factor reads 0.
bool hasZeroScale(const IPropertyValue& value);

/// Where an integer or unsigned value takes its scale factor from, for
/// messages: "parameter 11" for a link to a parameter, "its description"
/// for a constant.
std::string scaleSourceOf(const IPropertyValue& value);

/// The scale factor an integer or unsigned value reads (1 without a link);
/// none for a value of another class.
std::optional<std::int64_t> integerScaleOf(const IPropertyValue& value);

/// For an integer or unsigned value whose scale is not 0: whether assigning
/// the shown number `shown` leaves the value showing exactly that number.
/// Other classes hold every number they take (true).
bool holdsExactly(const IPropertyValue& value, std::int64_t shown);

/// The shown numbers next to `shown`, below and above it, that an integer or
/// unsigned value holds exactly and that lie within `minimum` to `maximum`
/// (ascending; none, one or two of them).
std::vector<std::int64_t> nearestHeldNumbers(const IPropertyValue& value, std::int64_t shown, std::int64_t minimum,
                                             std::int64_t maximum);

/// "43 or 53", "43", or empty for no number.
std::string alternativesText(const std::vector<std::int64_t>& numbers);

} // namespace gui

namespace gui {

/// Why a number read from the meter cannot be stored into an integer or
/// unsigned value: its scale factor is 0, or the number (the 64-bit raw
/// number of a read, of which the value takes the low 32 bits) lies off its
/// steps. Names the parameter by `id`. None when it can be stored, and for
/// values of other classes.
std::optional<std::string> refusalOfReadNumber(const IPropertyValue& value, std::int64_t bits, const std::string& id);

} // namespace gui
