#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace gui {

class CProperty;

/// The answer of a check of a text the user typed for a value: accepted, or
/// refused with the message the editor shows.
struct TypedValueVerdict {
    bool accepted = true;
    std::string message;

    static TypedValueVerdict accept() { return {}; }
    static TypedValueVerdict refuse(std::string message) { return {false, std::move(message)}; }
};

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

} // namespace gui
