#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "property.h"
#include "typed_value.h"

namespace gui {

class CPropertyDoubleValue;
class CPropertyDWordValue;
class CPropertyFloatValue;
class CPropertyIntValue;
class CPropertyTotalTypeValue;
class IParameter;

/// How the number editor reads a typed number: a whole number for the
/// integer values, a single- or double-precision number for the others.
enum class TypedNumberKind {
    Integer,
    Single,
    Double
};

/// The years a typed date may name: those both the date value and the
/// meter's date registers hold.
inline constexpr int kFirstTypedYear = 2000;
inline constexpr int kLastTypedYear = 2037;

/// A typed number as its value will hold it, when the check accepted it.
struct TypedNumberReading {
    TypedValueVerdict verdict;
    double number = 0;
};

/// The check of a typed number, for every place a number is typed or pasted.
/// The text must be one whole number of its kind (see typed_number.h) within
/// the limits (both included; an absent limit is no limit). A number the kind
/// cannot hold exactly is read as its nearest number of the kind only when
/// the two differ by less than the kind's precision (seven significant
/// digits for a single-precision number, as its text shows them); the number
/// read is compared with the limits. Refusals:
/// - a letter other than "e" or "E", or one of the signs no number holds
///   ("12a", "1;2"): "Enter only numeric values."
/// - a "," ("12,5"): "Enter only numeric values." and a line saying to use
///   "." as the decimal point;
/// - an empty text (or blanks only), a number beyond a limit or beyond what
///   the kind can hold ("1e999", "-1e-999", and a number below the kind's
///   normal range, which a project file keeps as 0): "Enter number between
///   Max and Min limit.", then `limitsLine` on a line of its own when it is
///   not empty;
/// - any other text with no number at its head ("+-5", "--5", a minus sign
///   that is not "-", a no-break space): "Enter only numeric values.";
/// - a number followed by more ("1.2.3", "5 5", and "3.5" or "1e3" for an
///   integer): "Enter only numeric values."
TypedNumberReading readTypedNumberWithin(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                         std::optional<double> maximum, const std::string& limitsLine = {});

/// readTypedNumberWithin's verdict.
TypedValueVerdict checkTypedNumber(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                   std::optional<double> maximum, const std::string& limitsLine = {});

/// The line a limits refusal adds: "<minimum> to <maximum>".
std::string limitsLineOf(const std::string& minimumText, const std::string& maximumText);

/// How many characters a text parameter takes, from its "Max": "Max" − 1
/// (a "Max" of 17 allows 16 characters); none (no limit) for a "Max" of 1 or
/// less.
std::optional<int> typedTextLimit(int maxLength);

/// A typed text without the blanks (spaces, tabs, line ends) before and
/// after it, as it is stored.
std::string trimmedTypedText(std::string_view text);

/// The check of a text after trimmedTypedText: one holding a control
/// character (below U+0020, or U+007F) is refused with "Enter no control
/// characters (such as a tab or a line end).", one of more characters (UTF-8
/// code points) than typedTextLimit allows with "Enter at most <n>
/// characters.".
TypedValueVerdict checkTypedText(std::string_view text, int maxLength);

/// The one rule for a text typed (or pasted) for a setup property of a
/// parameter, used before anything is stored: the rule of the property's
/// value (IPropertyValue::readTypedText), which each value class takes from
/// the rules below. A property without a value takes the text as typed.
TypedValueReading readTypedValue(IParameter& parameter, CProperty& setup, const std::string& text);

/// The text that names exactly what `property` holds (its value's
/// exactText), for a value carried from one parameter to another (a paste),
/// which then goes through readTypedValue as a typed text does.
std::string heldValueText(const CProperty& property);

// The rules of the value kinds, which each value class picks for itself.

/// A whole number of an integer, unsigned, float, double or totaliser value
/// held by `setup`: readTypedNumberWithin with the value's own minimum and
/// maximum (getMinimum / getMaximum, which follow limit links; a total's
/// also narrowed to the shown numbers whose raw whole part its registers
/// carry, 32 bits), the limits line naming whole numbers exactly and real
/// ones as the value's text does, or in their short form when that is too
/// long for a message. Then the number must be one the value shows after
/// storing it: a scaled whole number off the steps of its scale is refused
/// naming the nearest numbers it holds ("The parameter cannot hold 44
/// exactly. Nearest values: 43 or 53."), a real number the scaling moves
/// beyond its kind's rounding likewise; a scaled whole number whose scale
/// factor reads 0 takes no text (refusalOfEveryText).
TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyIntValue& value, std::string_view text);
TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyDWordValue& value, std::string_view text);
TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyFloatValue& value, std::string_view text);
TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyDoubleValue& value, std::string_view text);
TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyTotalTypeValue& value,
                                    std::string_view text);

/// A text value's text: trimmedTypedText, then checkTypedText with the
/// parameter's "Max" (no "Max": no limit).
TypedValueReading readTypedTextOf(IParameter& parameter, const std::string& text);

/// A date: a real date and time of day written "YYYY-MM-DDThh:mm:ss" of a
/// year from kFirstTypedYear to kLastTypedYear. A date of another year is
/// refused with "Enter a date from 2000-01-01T00:00:00 to
/// 2037-12-31T23:59:59.", any other text with "Error setting value!".
TypedValueReading readTypedDate(const std::string& text);

/// A settling date: a date as readTypedDate takes it, or "<day>. <month
/// name>" (a day of that month, 29 for February); any other text is refused
/// with the message naming the forms it takes.
TypedValueReading readTypedSettlingDate(const std::string& text);

/// A bit: "0" or "1"; any other text is refused with "Error setting value!".
TypedValueReading readTypedBit(const std::string& text);

/// The text as typed, for a value that itself refuses what it cannot take
/// (an enumeration refuses a text that is none of its items).
TypedValueReading takeTypedTextAsIs(const std::string& text);

/// The fewest digits that read back as the same number of its type, fixed
/// where that is as short as the exponent form ("-16777217", "1e-07").
std::string shortestNumberText(float number);
std::string shortestNumberText(double number);

/// Why `setup` takes no typed value whatever the text: a scaled whole
/// number whose scale factor reads 0 ("This value cannot be set: its scale
/// factor (parameter 11) is 0."). None for a setup that may take a text;
/// readTypedValue refuses every text of such a setup with this message.
std::optional<std::string> refusalOfEveryText(const CProperty& setup);

/// readTypedValue's verdict.
TypedValueVerdict checkTypedValue(IParameter& parameter, CProperty& setup, const std::string& text);

/// The rule's whole answer in one step: a copy of `setup` holding the value
/// the text names, or the message that refuses it (also when the value
/// itself refuses what the check let through: "Error setting value!").
struct TypedValueStore {
    TypedValueVerdict verdict;
    TypedValue value;
    std::optional<CProperty> accepted;
};
TypedValueStore storeTypedValue(IParameter& parameter, CProperty& setup, const std::string& text);

/// Whether two properties hold the same value, compared as their records
/// store it (every digit a number keeps), not as their shown texts.
bool holdsSameValue(const CProperty& first, const CProperty& second);

/// Stores `value` into `property`; a value the property refuses (its setter
/// throws std::range_error) leaves the property as it was and is passed on.
/// True when the property's value changed.
bool storeTypedValueInto(const TypedValue& value, CProperty& property);

} // namespace gui
