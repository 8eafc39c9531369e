#pragma once

#include <istream>
#include <locale>
#include <memory>
#include <string_view>

#include "iproperty_value.h"

namespace gui {

/// Reads a value class name field and, when it names one of the value classes
/// (compared without regard to case), creates that value and lets it load the
/// rest of its record. Any other name, such as the markers "null" and "Zero"
/// written for an absent link, gives no value and reads nothing more.
/// Values nested deeper than kMaxValueNesting throw std::runtime_error.
/// The value and its share count are one allocation: a project holds
/// hundreds of thousands of loaded values, every one held shared.
std::shared_ptr<IPropertyValue> createPropertyValue(std::istream& is, std::locale loc);

/// A default-constructed value of the class `className` names (without regard
/// to case), or none when it names no value class.
std::shared_ptr<IPropertyValue> newPropertyValue(std::string_view className);

/// Deepest nesting of value records (a value whose links are values...) that
/// a load accepts; a crafted file cannot exhaust the stack.
inline constexpr int kMaxValueNesting = 8;

} // namespace gui
