/*
 * Decides whether a typed text may become a property's value. checkTypedValue picks the check by
 * the value's exact class: numbers go to checkTypedNumber with the value's own limits, strings are
 * measured against the parameter's "Max", and dates, settling dates and bits must have a fixed
 * form. A missing value or a class not listed there is accepted. Nothing is stored here; the
 * caller gets a verdict, which for a refusal carries the text to show.
 */
#include "typed_value_check.h"

#include <cmath>
#include <typeinfo>

#include "application_locale.h"
#include "iparameter.h"
#include "number_text.h"
#include "property.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_number.h"

namespace gui {

namespace {

constexpr const char* kNotNumeric = "Enter only numeric values.";
constexpr const char* kOutsideLimits = "Enter number between Max and Min limit.";

// Characters that can never be part of a number (the number editor's list).
constexpr std::string_view kRefusedSigns = "@\"!#$%^&*()_='/\\;:?><{}[]|";

bool hasRefusedCharacter(std::string_view text)
{
    for (const char c : text) {
        // Only e and E pass, for exponents such as "1e5", so "nan", "inf" and "0x10" are refused
        // here. A comma or a blank is not in the list and is left to the later steps.
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if ((letter && c != 'e' && c != 'E') || kRefusedSigns.find(c) != std::string_view::npos)
            return true;
    }
    return false;
}

/// Whether a number stands at the head of the text (after blanks and a
/// sign), as a string stream would find one.
bool beginsWithNumber(std::string_view text)
{
    std::size_t position = text.find_first_not_of(" \t\r\n");
    if (position == std::string_view::npos)
        return false;
    if (text[position] == '+' || text[position] == '-')
        ++position;
    // A point may stand before the first digit: "-.5" passes, while "." and "+-5" do not.
    if (position < text.size() && text[position] == '.')
        ++position;
    return position < text.size() && text[position] >= '0' && text[position] <= '9';
}

/// The typed number as the value will hold it; none when it is no number of
/// the kind, OutOfRange carried as an infinity.
struct ReadNumber {
    TypedNumberStatus status;
    // Counts only with the status Number; checkTypedNumber turns NotANumber and OutOfRange away
    // before it compares.
    double value;
};

ReadNumber readNumber(std::string_view text, TypedNumberKind kind)
{
    if (kind == TypedNumberKind::Integer) {
        const TypedInteger integer = readTypedInteger(text);
        return {integer.status, static_cast<double>(integer.value)};
    }
    const TypedReal real = readTypedReal(text);
    if (real.status != TypedNumberStatus::Number || kind == TypedNumberKind::Double)
        return {real.status, real.value};
    // Narrowed here so that the limits are compared with what a float will hold. 1e39 turns
    // infinite and 1e-50 turns 0, so both are out of range, while a typed 0 stays a number.
    const float single = static_cast<float>(real.value);
    // Beyond the float range, or a non-zero number that float would hold as 0.
    if (!std::isfinite(single) || (single == 0.0F && real.value != 0.0))
        return {TypedNumberStatus::OutOfRange, 0};
    return {TypedNumberStatus::Number, static_cast<double>(single)};
}

// Rounds a limit as the number was rounded. As a float, 0.1 is slightly above the double 0.1, so a
// typed 0.1 would otherwise exceed a maximum of 0.1.
double asKind(double limit, TypedNumberKind kind)
{
    return kind == TypedNumberKind::Single ? static_cast<double>(static_cast<float>(limit)) : limit;
}

std::size_t codePoints(std::string_view text)
{
    std::size_t count = 0;
    // Skips UTF-8 continuation bytes (binary 10xxxxxx), so "m³" counts 2 although it takes 3
    // bytes.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U)
            ++count;
    return count;
}

bool isDigits(std::string_view text)
{
    // An empty text is refused, and so are signs and blanks; textToInt gets plain digits from the
    // date checks.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The month must be 1 to 12, as it indexes the table; both callers see to that. 2000 is a leap
// year, 1900 is not.
int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

/// "YYYY-MM-DDThh:mm:ss" naming a real day and time of day.
bool isIsoDateTime(std::string_view text)
{
    // A 'd' stands for any digit, and every other character must match as it is. The offsets 0, 5,
    // 8, 11, 14 and 17 below are where its digit groups begin.
    constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() != kShape.size())
        return false;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digitWanted = kShape[i] == 'd';
        if (digitWanted ? !isDigits(text.substr(i, 1)) : text[i] != kShape[i])
            return false;
    }
    const int year = textToInt(text.substr(0, 4));
    const int month = textToInt(text.substr(5, 2));
    const int day = textToInt(text.substr(8, 2));
    const int hour = textToInt(text.substr(11, 2));
    const int minute = textToInt(text.substr(14, 2));
    const int second = textToInt(text.substr(17, 2));
    // The month is tested before daysInMonth uses it. "2024-02-30T10:00:00" has the right shape
    // but fails here, since 30 is more than 29. Hours, minutes and seconds need no lower bound,
    // being read from digits alone.
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour <= 23 && minute <= 59 &&
           second <= 59;
}

/// "<day>. <month name>" as a settling date shows itself, or an ISO date.
bool isSettlingDate(std::string_view text)
{
    if (isIsoDateTime(text))
        return true;
    // The position of the point is also the number of day digits, hence one or two of them.
    const auto point = text.find(". ");
    if (point == std::string_view::npos || !isDigits(text.substr(0, point)) || point > 2)
        return false;
    const std::string_view name = text.substr(point + 2);
    for (std::size_t month = 0; month < g_monthNames.size(); ++month) {
        if (g_monthNames[month] == name) {
            const int day = textToInt(text.substr(0, point));
            // No year is typed, so the leap year 2000 stands in and the 29th of the second month
            // is accepted. The index starts at 0, the month at 1.
            return day >= 1 && day <= daysInMonth(2000, static_cast<int>(month) + 1);
        }
    }
    return false;
}

TypedValueVerdict readableOrRefused(bool readable)
{
    return readable ? TypedValueVerdict::accept()
                    : TypedValueVerdict::refuse(loadResourceString(str::kErrorSettingValue));
}

// Matches the class itself, not one derived from it, so the order of the tests in checkTypedValue
// does not matter. Null is tested first because typeid on a null pointer's target throws.
template <class Value>
const Value* exactly(const IPropertyValue* value)
{
    return value != nullptr && typeid(*value) == typeid(Value) ? static_cast<const Value*>(value) : nullptr;
}

template <class Value>
TypedValueVerdict checkWithin(const Value& value, std::string_view text, TypedNumberKind kind)
{
    return checkTypedNumber(text, kind, static_cast<double>(value.getMinimum()),
                            static_cast<double>(value.getMaximum()));
}

/// The parameter's "Max" as the text editor takes it; none without one.
int textMaximumOf(IParameter& parameter)
{
    try {
        return textToInt(parameter.getProperty("Max", applicationLocale()).getString());
    } catch (const std::exception&) {
        // 0 means no limit to typedTextLimit, so a parameter whose "Max" cannot be had takes a
        // text of any length.
        return 0;
    }
}

} // namespace

TypedValueVerdict checkTypedNumber(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                   std::optional<double> maximum)
{
    // The order decides which message appears: "12a" is refused here as not numeric, while an
    // empty text or a lone "-" gets past this and is refused for the limits.
    if (hasRefusedCharacter(text))
        return TypedValueVerdict::refuse(kNotNumeric);
    // No number at all is the limits' refusal, as the editor always gave it;
    // a number followed by more is a text the value would read differently.
    if (!beginsWithNumber(text))
        return TypedValueVerdict::refuse(kOutsideLimits);
    const ReadNumber number = readNumber(text, kind);
    if (number.status == TypedNumberStatus::NotANumber)
        return TypedValueVerdict::refuse(kNotNumeric);
    if (number.status == TypedNumberStatus::OutOfRange)
        return TypedValueVerdict::refuse(kOutsideLimits);
    // Both limits are themselves allowed, and one that is not given is not tested.
    if ((minimum && number.value < asKind(*minimum, kind)) || (maximum && number.value > asKind(*maximum, kind)))
        return TypedValueVerdict::refuse(kOutsideLimits);
    return TypedValueVerdict::accept();
}

// The length given is one more than the characters allowed: 9 allows 8. A length of 1 or less sets
// no limit.
std::optional<int> typedTextLimit(int maxLength)
{
    if (maxLength <= 1)
        return std::nullopt;
    return maxLength - 1;
}

TypedValueVerdict checkTypedText(std::string_view text, int maxLength)
{
    const std::optional<int> limit = typedTextLimit(maxLength);
    if (limit && codePoints(text) > static_cast<std::size_t>(*limit))
        return TypedValueVerdict::refuse("Enter at most " + std::to_string(*limit) + " characters.");
    return TypedValueVerdict::accept();
}

TypedValueVerdict checkTypedValue(IParameter& parameter, CProperty& setup, const std::string& text)
{
    const IPropertyValue* value = setup.getValue();
    if (const auto* integer = exactly<CPropertyIntValue>(value))
        return checkWithin(*integer, text, TypedNumberKind::Integer);
    if (const auto* unsignedValue = exactly<CPropertyDWordValue>(value))
        return checkWithin(*unsignedValue, text, TypedNumberKind::Integer);
    if (const auto* single = exactly<CPropertyFloatValue>(value))
        return checkWithin(*single, text, TypedNumberKind::Single);
    if (const auto* doubleValue = exactly<CPropertyDoubleValue>(value))
        return checkWithin(*doubleValue, text, TypedNumberKind::Double);
    if (const auto* total = exactly<CPropertyTotalTypeValue>(value))
        return checkWithin(*total, text, TypedNumberKind::Double);
    if (exactly<CPropertyStringValue>(value) != nullptr)
        return checkTypedText(text, textMaximumOf(parameter));
    if (exactly<CPropertyDateValue>(value) != nullptr)
        return readableOrRefused(isIsoDateTime(text));
    if (exactly<CPropertySettlingDateValue>(value) != nullptr)
        return readableOrRefused(isSettlingDate(text));
    // The text must be exactly one digit; " 1" or "01" is refused.
    if (exactly<CPropertyBitValue>(value) != nullptr)
        return readableOrRefused(text == "0" || text == "1");
    return TypedValueVerdict::accept();
}

} // namespace gui
