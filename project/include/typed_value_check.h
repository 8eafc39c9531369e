#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gui {

class CProperty;
class IParameter;

/// The answer of a check of a text the user typed for a value: accepted, or
/// refused with the message the editor shows.
struct TypedValueVerdict {
    bool accepted = true;
    std::string message;

    static TypedValueVerdict accept() { return {}; }
    static TypedValueVerdict refuse(std::string message) { return {false, std::move(message)}; }
};

/// How the number editor reads a typed number: a whole number for the
/// integer values, a single- or double-precision number for the others.
enum class TypedNumberKind {
    Integer,
    Single,
    Double
};

/// The number editor's check of a typed number, also used for texts typed in
/// place and pasted. The text must be one whole number of its kind (see
/// typed_number.h) within the limits (both included; an absent limit is no
/// limit). A single-precision number is compared as the value will hold it.
/// Refusals:
/// - a letter other than "e" or "E", or one of the signs no number holds
///   ("12a", "1;2"): "Enter only numeric values."
/// - a text with no number at its head ("", "+-"), a number beyond a limit
///   or beyond what the kind can hold ("1e999"): "Enter number between Max
///   and Min limit."
/// - a number followed by more ("1.2.3", "12,5", "5 5", and "3.5" or "1e3"
///   for an integer): "Enter only numeric values."
TypedValueVerdict checkTypedNumber(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                   std::optional<double> maximum);

/// How many characters a text parameter takes, from its "Max": "Max" − 1
/// (a "Max" of 17 allows 16 characters); none (no limit) for a "Max" of 1 or
/// less.
std::optional<int> typedTextLimit(int maxLength);

/// A text of more characters (UTF-8 code points) than typedTextLimit allows is
/// refused with "Enter at most <n> characters.".
TypedValueVerdict checkTypedText(std::string_view text, int maxLength);

/// The one check of a text typed (or pasted) for a setup property of a
/// parameter, made before anything is stored. By the class of the property's
/// value:
/// - integer, unsigned, float, double and totaliser values: checkTypedNumber
///   with the value's own minimum and maximum (getMinimum / getMaximum, which
///   follow limit links);
/// - text values: checkTypedText with the parameter's "Max" (no "Max": no
///   limit);
/// - date values: a real date and time of day written "YYYY-MM-DDThh:mm:ss";
///   settling dates also as "<day>. <month name>" (a day of that month, 29
///   for February); bit values: "0" or "1". Other texts are refused with
///   "Error setting value!", as the value itself refuses what it cannot read;
/// - other values (enumerations): accepted here; the value refuses a text
///   that is none of its items.
/// Reading a limit link that cannot be read throws its error.
TypedValueVerdict checkTypedValue(IParameter& parameter, CProperty& setup, const std::string& text);

} // namespace gui
