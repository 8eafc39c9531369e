#pragma once

#include <cstdint>
#include <string_view>

namespace gui {

/// Numbers as the user types them. The value classes read their texts the
/// lenient C way (atoi and string-stream rules: the leading number counts and
/// the rest is dropped), which is right for stored texts and description data
/// but turns a typing slip into a different number ("12,5" becomes 12, "1e3"
/// becomes 1 for an integer). These readers take a text only when the whole
/// of it is one number, so the value stored is the number the user sees.
///
/// Blanks (spaces and tabs) around the number are allowed; nothing else is.

/// What a typed text is.
enum class TypedNumberStatus {
    Number,     ///< one whole number of the kind asked for
    NotANumber, ///< empty, a stray character, a second point, ...
    OutOfRange  ///< a number, but beyond what the type can hold
};

struct TypedInteger {
    TypedNumberStatus status = TypedNumberStatus::NotANumber;
    std::int64_t value = 0;
};

struct TypedReal {
    TypedNumberStatus status = TypedNumberStatus::NotANumber;
    double value = 0;
};

/// An optional sign ("+" or "-") and decimal digits. A number beyond the
/// 64-bit range is OutOfRange.
TypedInteger readTypedInteger(std::string_view text);

/// An optional sign, decimal digits with at most one "." (at least one digit
/// in all), and an optional exponent ("e" or "E", optional sign, digits). No
/// hexadecimal form, no "inf" or "nan", no "," as decimal point. A number
/// whose magnitude a double cannot hold (too large, or too small to be told
/// from zero) is OutOfRange.
TypedReal readTypedReal(std::string_view text);

} // namespace gui
