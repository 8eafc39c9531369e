#pragma once

// Texts a user types for parameters of the installed sample meter, and what
// each edit ends with: typed in place into the grid, and typed key by key into
// the editor dialog (which replaces "," by "." and keeps the field within the
// limits while the user types). The dialog tests and the grid tests share the
// table, so a case is written once.

namespace typed_values {

inline constexpr const char* kNotNumeric = "Enter only numeric values.";
inline constexpr const char* kLimits = "Enter number between Max and Min limit.";

/// The text the parameter's "Setup 1" holds after the edit; or, when
/// `stored` is null, the message that refused it, nothing stored.
struct Outcome {
    const char* stored;
    const char* message;
};

struct Case {
    const char* id; // the parameter of the sample meter
    const char* typed;
    Outcome inPlace;
    const char* dialogShows; // the editor's field once the text is typed
    Outcome inDialog;
};

/// "16" "Zero offset": a signed 32-bit integer from -100000 to 100000.
/// "12" "Low-flow cut-off": a float from 0 to 10.
inline const Case kNumberCases[] = {
    {"16", "-100000", {"-100000", nullptr}, "-100000", {"-100000", nullptr}},
    {"16", "100000", {"100000", nullptr}, "100000", {"100000", nullptr}},
    {"16", "100001", {nullptr, kLimits}, "100000", {"100000", nullptr}},
    {"16", "3.5", {nullptr, kNotNumeric}, "3.5", {nullptr, kNotNumeric}},
    {"16", "-3.5", {nullptr, kNotNumeric}, "-3.5", {nullptr, kNotNumeric}},
    {"16", "1e3", {nullptr, kNotNumeric}, "1e3", {nullptr, kNotNumeric}},
    {"16", "1.2.3", {nullptr, kNotNumeric}, "1.2.3", {nullptr, kNotNumeric}},
    {"16", "12,5", {nullptr, kNotNumeric}, "12.5", {nullptr, kNotNumeric}},
    {"16", "1e999", {nullptr, kNotNumeric}, "100000", {"100000", nullptr}},
    {"16", "12abc", {nullptr, kNotNumeric}, "12abc", {nullptr, kNotNumeric}},
    {"16", "", {nullptr, kLimits}, "", {nullptr, kLimits}},
    {"12", "0", {"0", nullptr}, "0", {"0", nullptr}},
    {"12", "10", {"10", nullptr}, "10", {"10", nullptr}},
    {"12", "2,5", {nullptr, kNotNumeric}, "2.5", {"2.5", nullptr}},
    {"12", "1e1", {"10", nullptr}, "1e1", {"10", nullptr}},
    {"12", "10.5", {nullptr, kLimits}, "10", {"10", nullptr}},
    {"12", "-3.5", {nullptr, kLimits}, "0.5", {"0.5", nullptr}},
    {"12", "1e999", {nullptr, kLimits}, "10", {"10", nullptr}},
    {"12", "1.2.3", {nullptr, kNotNumeric}, "1.2.3", {nullptr, kNotNumeric}},
    {"12", "12,5", {nullptr, kNotNumeric}, "10", {"10", nullptr}},
    {"12", "0,2,5", {nullptr, kNotNumeric}, "0.2.5", {nullptr, kNotNumeric}},
};

/// "4" "Tag": a text whose "Max" 16 allows fifteen characters. The dialog's
/// field takes no more than that; in place a longer text is refused.
inline const Case kTextCases[] = {
    {"4", "FT-102", {"FT-102", nullptr}, "FT-102", {"FT-102", nullptr}},
    {"4", "ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO", nullptr}, "ABCDEFGHIJKLMNO", {"ABCDEFGHIJKLMNO", nullptr}},
    {"4",
     "a tag of thirty-one characters!",
     {nullptr, "Enter at most 15 characters."},
     "a tag of thirty",
     {"a tag of thirty", nullptr}},
};

} // namespace typed_values
