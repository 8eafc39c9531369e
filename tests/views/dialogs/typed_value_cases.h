#pragma once

// Texts a user types for parameters of the installed sample meter (and of a
// test meter with the kinds the sample cannot write), and what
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
    {"4", "A\nB", {nullptr, kControlCharacters}, "A\nB", {nullptr, kControlCharacters}},
    {"4", "A\x7f", {nullptr, kControlCharacters}, "A\x7f", {nullptr, kControlCharacters}},
};

/// The meter of typed_values.dsc, whose double, total, date, settling-date and
/// bit parameters can be written:
/// "5" "Density": a double from -100000000 to 100000000.
/// "6" "Volume": a total from 0 to 100000000.
inline constexpr const char* kLimitsDensity =
    "Enter number between Max and Min limit.\n-100000000.000000 to 100000000.000000";
inline constexpr const char* kLimitsVolume = "Enter number between Max and Min limit.\n0.000000 to 100000000.000000";
inline const Case kDoubleAndTotalCases[] = {
    {"5", "-100000000", {"-100000000.000000", nullptr, -1e8}, "-100000000", {"-100000000.000000", nullptr, -1e8}},
    {"5", "100000000", {"100000000.000000", nullptr, 1e8}, "100000000", {"100000000.000000", nullptr, 1e8}},
    {"5", "100000001", {nullptr, kLimitsDensity}, "100000001", {nullptr, kLimitsDensity}},
    {"5", "-100000001", {nullptr, kLimitsDensity}, "-100000001", {nullptr, kLimitsDensity}},
    {"5", "007", {"7.000000", nullptr, 7}, "007", {"7.000000", nullptr, 7}},
    {"5", " 12", {"12.000000", nullptr, 12}, " 12", {"12.000000", nullptr, 12}},
    // Shown with six decimals, held with every digit typed.
    {"5", "1e-7", {"0.000000", nullptr, 1e-7}, "1e-7", {"0.000000", nullptr, 1e-7}},
    {"5", "1.23456789", {"1.234568", nullptr, 1.23456789}, "1.23456789", {"1.234568", nullptr, 1.23456789}},
    {"5", "16777217", {"16777217.000000", nullptr, 16777217}, "16777217", {"16777217.000000", nullptr, 16777217}},
    {"5", "12,5", {nullptr, kUseDecimalPoint}, "12.5", {"12.500000", nullptr, 12.5}},
    {"5", "-1e-999", {nullptr, kLimitsDensity}, "-1e-999", {nullptr, kLimitsDensity}},
    {"5", "1e999", {nullptr, kLimitsDensity}, "1e999", {nullptr, kLimitsDensity}},
    {"5", "12abc", {nullptr, kNotNumeric}, "12abc", {nullptr, kNotNumeric}},
    {"6", "0", {"0.000000", nullptr, 0}, "0", {"0.000000", nullptr, 0}},
    {"6", "-1", {nullptr, kLimitsVolume}, "-1", {nullptr, kLimitsVolume}},
    {"6", "100000000", {"100000000.000000", nullptr, 1e8}, "100000000", {"100000000.000000", nullptr, 1e8}},
    {"6", "100000001", {nullptr, kLimitsVolume}, "100000001", {nullptr, kLimitsVolume}},
    {"6", "007", {"7.000000", nullptr, 7}, "007", {"7.000000", nullptr, 7}},
    {"6", "1e-7", {"0.000000", nullptr, 1e-7}, "1e-7", {"0.000000", nullptr, 1e-7}},
    {"6", "1.23456789", {"1.234568", nullptr, 1.23456789}, "1.23456789", {"1.234568", nullptr, 1.23456789}},
    {"6", "16777217", {"16777217.000000", nullptr, 16777217}, "16777217", {"16777217.000000", nullptr, 16777217}},
    {"6", "12,5", {nullptr, kUseDecimalPoint}, "12.5", {"12.500000", nullptr, 12.5}},
    {"6", "-1e-999", {nullptr, kLimitsVolume}, "-1e-999", {nullptr, kLimitsVolume}},
    {"6", "1e999", {nullptr, kLimitsVolume}, "1e999", {nullptr, kLimitsVolume}},
};

/// "14" "Span": a float from -100000000 to 100000000. A number a float
/// cannot hold is held as its nearest float when the two differ by less than
/// the float's seven digits, and shows as what is held.
inline constexpr const char* kLimitsSpan = "Enter number between Max and Min limit.\n-100000000 to 100000000";
inline const Case kWideFloatCases[] = {
    {"14", "16777217", {"16777220", nullptr, 16777216}, "16777217", {"16777220", nullptr, 16777216}},
    {"14",
     "1.23456789",
     {"1.234568", nullptr, static_cast<double>(1.23456789F)},
     "1.23456789",
     {"1.234568", nullptr, static_cast<double>(1.23456789F)}},
    {"14",
     "1e-7",
     {"0.0000001", nullptr, static_cast<double>(1e-7F)},
     "1e-7",
     {"0.0000001", nullptr, static_cast<double>(1e-7F)}},
    {"14", "0.1", {"0.1", nullptr, static_cast<double>(0.1F)}, "0.1", {"0.1", nullptr, static_cast<double>(0.1F)}},
    // The nearest float of 100000001 is the maximum; of 100000010 it is
    // 100000008, beyond it.
    {"14", "100000001", {"100000000", nullptr, 1e8}, "100000001", {"100000000", nullptr, 1e8}},
    {"14", "100000010", {nullptr, kLimitsSpan}, "100000010", {nullptr, kLimitsSpan}},
    {"14", "-100000010", {nullptr, kLimitsSpan}, "-100000010", {nullptr, kLimitsSpan}},
};

/// "7" "Commissioning date". In place a year outside 2000 to 2037 is
/// refused; the date editor's year picker visibly keeps to those years, so
/// the dialog ends with the nearest of them (its field shows the date and
/// time as "yyyy-MM-ddThh:mm:ss"). A date with no such day only types in
/// place.
inline constexpr const char* kDateYears = "Enter a date from 2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
inline constexpr const char* kNoValue = "Error setting value!";
/// A settling date that names no day of the year.
inline constexpr const char* kSettlingDateForm =
    "Enter a day and a month such as \"15. June\" (\"Marts\" for March, February with 29 days), or a date from "
    "2000-01-01T00:00:00 to 2037-12-31T23:59:59.";
inline const Case kDateCases[] = {
    {"7", "1969-12-31T23:59:59", {nullptr, kDateYears}, "2000-12-31T23:59:59", {"2000-12-31T23:59:59", nullptr}},
    {"7", "2038-01-19T03:14:08", {nullptr, kDateYears}, "2037-01-19T03:14:08", {"2037-01-19T03:14:08", nullptr}},
    {"7", "1999-12-31T00:00:00", {nullptr, kDateYears}, "2000-12-31T00:00:00", {"2000-12-31T00:00:00", nullptr}},
    {"7",
     "2000-01-01T00:00:00",
     {"2000-01-01T00:00:00", nullptr},
     "2000-01-01T00:00:00",
     {"2000-01-01T00:00:00", nullptr}},
    {"7",
     "2037-12-31T23:59:59",
     {"2037-12-31T23:59:59", nullptr},
     "2037-12-31T23:59:59",
     {"2037-12-31T23:59:59", nullptr}},
    {"7", "2030-02-30T00:00:00", {nullptr, kNoValue}, nullptr, {}},
    {"7", "2030-02-03", {nullptr, kNoValue}, nullptr, {}},
    {"7", "", {nullptr, kNoValue}, nullptr, {}},
};

/// "8" "Settling day": a day of the year, shown as "<day>. <month>". The
/// settling-date editor offers a day and a month, no year: it takes the day
/// and month of the text (its field shows them as the cell does).
inline const Case kSettlingDateCases[] = {
    {"8", "29. February", {"29. February", nullptr}, "29. February", {"29. February", nullptr}},
    {"8", "2000-12-24T00:00:00", {"24. December", nullptr}, "24. December", {"24. December", nullptr}},
    {"8", "2000-01-01T00:00:00", {"1. January", nullptr}, "1. January", {"1. January", nullptr}},
    {"8", "2037-12-31T23:59:59", {"31. December", nullptr}, "31. December", {"31. December", nullptr}},
    {"8", "1999-12-31T00:00:00", {nullptr, kDateYears}, "31. December", {"31. December", nullptr}},
    {"8", "2038-01-19T03:14:08", {nullptr, kDateYears}, "19. January", {"19. January", nullptr}},
    {"8", "30. February", {nullptr, kSettlingDateForm}, nullptr, {}},
    {"8", "", {nullptr, kSettlingDateForm}, nullptr, {}},
};

/// "9" "Simulation": a bit. Its editor offers the items "0" and "1".
inline const Case kBitCases[] = {
    {"9", "1", {"1", nullptr, 1}, "1", {"1", nullptr, 1}}, {"9", "0", {"0", nullptr, 0}, "0", {"0", nullptr, 0}},
    {"9", "007", {nullptr, kNoValue}, nullptr, {}},        {"9", "2", {nullptr, kNoValue}, nullptr, {}},
    {"9", "", {nullptr, kNoValue}, nullptr, {}},
};

} // namespace typed_values
