#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "property.h"

namespace gui {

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

/// What a typed text means for a setup property, once the check accepted
/// it: the number, text or time it names, stored as that, never read again
/// from a display text.
class TypedValue {
public:
    TypedValue() = default;
    static TypedValue signedNumber(std::int64_t number) { return TypedValue(Kind::Signed, number, 0, {}); }
    static TypedValue unsignedNumber(std::int64_t number) { return TypedValue(Kind::Unsigned, number, 0, {}); }
    static TypedValue single(double number) { return TypedValue(Kind::Single, 0, number, {}); }
    static TypedValue doubleNumber(double number) { return TypedValue(Kind::Double, 0, number, {}); }
    /// A text, a date text the check found real, a list item or a bit.
    static TypedValue text(std::string text) { return TypedValue(Kind::Text, 0, 0, std::move(text)); }

    /// A text, list item, bit or date (compared as the Parts' texts are),
    /// not a number.
    bool isText() const { return kind_ == Kind::Text; }
    const std::string& textValue() const { return text_; }

    /// Stores the value into `property` through the setter of its kind;
    /// throws as that setter does (the value then may hold the refused
    /// number: callers keep a copy to put back).
    void storeInto(CProperty& property) const;

private:
    enum class Kind {
        None,
        Signed,
        Unsigned,
        Single,
        Double,
        Text
    };
    TypedValue(Kind kind, std::int64_t integer, double real, std::string text)
        : kind_(kind), integer_(integer), real_(real), text_(std::move(text))
    {
    }

    Kind kind_ = Kind::None;
    std::int64_t integer_ = 0;
    double real_ = 0;
    std::string text_;
};

/// The check's verdict and, when it accepted, the value to store.
struct TypedValueReading {
    TypedValueVerdict verdict;
    TypedValue value;
};

/// The one rule for a text typed (or pasted) for a setup property of a
/// parameter, used before anything is stored. By the class of the
/// property's value:
/// - integer, unsigned, float, double and totaliser values:
///   readTypedNumberWithin with the value's own minimum and maximum
///   (getMinimum / getMaximum, which follow limit links; a total's also
///   narrowed to the shown numbers whose raw whole part its registers
///   carry, 32 bits), the limits line naming whole numbers exactly and real
///   ones as the value's text does, or in their short form when that is
///   too long for a message. Then the number must be one the value shows
///   after storing it: a scaled whole number off the steps of its scale is
///   refused naming the nearest numbers it holds ("The parameter cannot
///   hold 44 exactly. Nearest values: 43 or 53."), a real number the
///   scaling moves beyond its kind's rounding likewise; a scaled whole
///   number whose scale factor reads 0 takes no text (refusalOfEveryText);
/// - text values: trimmedTypedText, then checkTypedText with the
///   parameter's "Max" (no "Max": no limit);
/// - date values: a real date and time of day written "YYYY-MM-DDThh:mm:ss";
///   settling dates also as "<day>. <month name>" (a day of that month, 29
///   for February); bit values: "0" or "1". Other texts are refused with
///   "Error setting value!", as the value itself refuses what it cannot
///   read; a settling date with a message naming the forms it takes.
///   A date of a year outside kFirstTypedYear to kLastTypedYear is refused
///   with "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
/// - other values (enumerations): the text as typed; the value refuses a
///   text that is none of its items.
/// Reading a limit link that cannot be read throws its error.
TypedValueReading readTypedValue(IParameter& parameter, CProperty& setup, const std::string& text);

/// The text that names exactly what `property` holds, for a value carried
/// from one parameter to another (a paste), which then goes through
/// readTypedValue as a typed text does: an integer or unsigned number in
/// full, a float or double (and a total) with the fewest digits that read
/// back as the same number of its type ("1e-07", "1.23456789"), never the
/// rounded text the cell shows; any other value its text.
std::string heldValueText(const CProperty& property);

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
