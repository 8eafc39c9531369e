#pragma once

// Texts a user types for parameters of the installed sample meter, and what
// each edit ends with: typed in place into the grid, and typed key by key into
// the editor dialog. The field keeps what was typed, except that the dialog
// replaces "," by "." as it is typed; so a text gets the same answer on both
// paths, but for a ",". The dialog tests and the grid tests share the table,
// so a case is written once.

#include <optional>

namespace typed_values {

inline constexpr const char* kNotNumeric = "Enter only numeric values.";
inline constexpr const char* kUseDecimalPoint = "Enter only numeric values.\nUse \".\" as the decimal point.";
inline constexpr const char* kLimitsZeroOffset = "Enter number between Max and Min limit.\n-100000 to 100000";
inline constexpr const char* kLimitsCutOff = "Enter number between Max and Min limit.\n0 to 10";
inline constexpr const char* kLimitsDamping = "Enter number between Max and Min limit.\n1 to 30";
inline constexpr const char* kLimitsPulses = "Enter number between Max and Min limit.\n1 to 1000000";

/// The text the parameter's "Setup 1" holds after the edit, and the number
/// it holds when it is a number; or, when `stored` is null, the message that
/// refused it, nothing stored.
struct Outcome {
    const char* stored;
    const char* message;
    std::optional<double> held = std::nullopt;
};

struct Case {
    const char* id; // the parameter of the sample meter
    const char* typed;
    Outcome inPlace;
    const char* dialogShows; // the editor's field once the text is typed
    Outcome inDialog;
};

/// "16" "Zero offset": a signed 32-bit integer from -100000 to 100000.
/// "13" "Damping": an integer from 1 to 30.
/// "31" "Pulses per unit": an unsigned integer from 1 to 1000000.
/// "12" "Low-flow cut-off": a float from 0 to 10.
inline const Case kNumberCases[] = {
    {"16", "-100000", {"-100000", nullptr, -100000}, "-100000", {"-100000", nullptr, -100000}},
    {"16", "100000", {"100000", nullptr, 100000}, "100000", {"100000", nullptr, 100000}},
    {"16", "100001", {nullptr, kLimitsZeroOffset}, "100001", {nullptr, kLimitsZeroOffset}},
    {"16", "-100001", {nullptr, kLimitsZeroOffset}, "-100001", {nullptr, kLimitsZeroOffset}},
    {"16", "007", {"7", nullptr, 7}, "007", {"7", nullptr, 7}},
    {"16", " 12", {"12", nullptr, 12}, " 12", {"12", nullptr, 12}},
    {"16", "16777217", {nullptr, kLimitsZeroOffset}, "16777217", {nullptr, kLimitsZeroOffset}},
    {"16", "3.5", {nullptr, kNotNumeric}, "3.5", {nullptr, kNotNumeric}},
    {"16", "-3.5", {nullptr, kNotNumeric}, "-3.5", {nullptr, kNotNumeric}},
    {"16", "1e3", {nullptr, kNotNumeric}, "1e3", {nullptr, kNotNumeric}},
    {"16", "1e-7", {nullptr, kNotNumeric}, "1e-7", {nullptr, kNotNumeric}},
    {"16", "1.2.3", {nullptr, kNotNumeric}, "1.2.3", {nullptr, kNotNumeric}},
    {"16", "12,5", {nullptr, kUseDecimalPoint}, "12.5", {nullptr, kNotNumeric}},
    {"16", "1e999", {nullptr, kNotNumeric}, "1e999", {nullptr, kNotNumeric}},
    {"16", "-1e-999", {nullptr, kNotNumeric}, "-1e-999", {nullptr, kNotNumeric}},
    {"16", "12abc", {nullptr, kNotNumeric}, "12abc", {nullptr, kNotNumeric}},
    {"16", "", {nullptr, kLimitsZeroOffset}, "", {nullptr, kLimitsZeroOffset}},
    {"13", "007", {"7", nullptr, 7}, "007", {"7", nullptr, 7}},
    {"13", "1", {"1", nullptr, 1}, "1", {"1", nullptr, 1}},
    {"13", "0", {nullptr, kLimitsDamping}, "0", {nullptr, kLimitsDamping}},
    {"13", "30", {"30", nullptr, 30}, "30", {"30", nullptr, 30}},
    {"13", "31", {nullptr, kLimitsDamping}, "31", {nullptr, kLimitsDamping}},
    {"31", "007", {"7", nullptr, 7}, "007", {"7", nullptr, 7}},
    {"31", "1000000", {"1000000", nullptr, 1000000}, "1000000", {"1000000", nullptr, 1000000}},
    {"31", "1000001", {nullptr, kLimitsPulses}, "1000001", {nullptr, kLimitsPulses}},
    {"31", "0", {nullptr, kLimitsPulses}, "0", {nullptr, kLimitsPulses}},
    {"31", "1e999", {nullptr, kNotNumeric}, "1e999", {nullptr, kNotNumeric}},
    {"12", "0", {"0", nullptr, 0}, "0", {"0", nullptr, 0}},
    {"12", "10", {"10", nullptr, 10}, "10", {"10", nullptr, 10}},
    {"12", "007", {"7", nullptr, 7}, "007", {"7", nullptr, 7}},
    {"12",
     "1.23456789",
     {"1.234568", nullptr, static_cast<double>(1.23456789F)},
     "1.23456789",
     {"1.234568", nullptr, static_cast<double>(1.23456789F)}},
    {"12",
     "1e-7",
     {"0.0000001", nullptr, static_cast<double>(1e-7F)},
     "1e-7",
     {"0.0000001", nullptr, static_cast<double>(1e-7F)}},
    {"12", "2,5", {nullptr, kUseDecimalPoint}, "2.5", {"2.5", nullptr, 2.5}},
    {"12", "1e1", {"10", nullptr, 10}, "1e1", {"10", nullptr, 10}},
    {"12", "10.5", {nullptr, kLimitsCutOff}, "10.5", {nullptr, kLimitsCutOff}},
    {"12", "-3.5", {nullptr, kLimitsCutOff}, "-3.5", {nullptr, kLimitsCutOff}},
    {"12", "16777217", {nullptr, kLimitsCutOff}, "16777217", {nullptr, kLimitsCutOff}},
    {"12", "1e999", {nullptr, kLimitsCutOff}, "1e999", {nullptr, kLimitsCutOff}},
    {"12", "-1e-999", {nullptr, kLimitsCutOff}, "-1e-999", {nullptr, kLimitsCutOff}},
    {"12", "1.2.3", {nullptr, kNotNumeric}, "1.2.3", {nullptr, kNotNumeric}},
    {"12", "12,5", {nullptr, kUseDecimalPoint}, "12.5", {nullptr, kLimitsCutOff}},
    {"12", "0,2,5", {nullptr, kUseDecimalPoint}, "0.2.5", {nullptr, kNotNumeric}},
};

/// "4" "Tag": a text whose "Max" 16 allows fifteen characters. Both editors
/// take no more than that as it is typed, and trim blanks at the ends.
inline const Case kTextCases[] = {
    {"4", "FT-102", {"FT-102", nullptr}, "FT-102", {"FT-102", nullptr}},
    {"4", " 12", {"12", nullptr}, " 12", {"12", nullptr}},
    {"4", "ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO", nullptr}, "ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO", nullptr}},
    {"4", "ABCDEFGHIJKLMNOP", {"ABCDEFGHIJKLMNO", nullptr}, "ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO", nullptr}},
    {"4",
     "a tag of thirty-one characters!",
     {"a tag of thirty", nullptr},
     "a tag of thirty",
     {"a tag of thirty", nullptr}},
};

/// Texts with control characters, which no key types: they come into the
/// field by a paste.
inline constexpr const char* kControlCharacters = "Enter no control characters (such as a tab or a line end).";
inline const Case kPastedTextCases[] = {
    {"4", "A\tB", {nullptr, kControlCharacters}, "A\tB", {nullptr, kControlCharacters}},
    {"4", "A\x7f", {nullptr, kControlCharacters}, "A\x7f", {nullptr, kControlCharacters}},
};

} // namespace typed_values
