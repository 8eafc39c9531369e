#include "typed_value_check.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "application_locale.h"
#include "iparameter.h"
#include "number_text.h"
#include "property.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_settling_date_value.h"
#include "property_total_type_value.h"
#include "scaled_integer_steps.h"
#include "string_ids.h"
#include "string_table.h"
#include "typed_number.h"

namespace gui {

namespace {

// A single-precision number keeps seven significant digits.
constexpr double kSinglePrecision = 1e-7;

// Characters that can never be part of a number (the number editor's list).
constexpr std::string_view kRefusedSigns = "@\"!#$%^&*()_='/\\;:?><{}[]|";

bool hasRefusedCharacter(std::string_view text)
{
    for (const char c : text) {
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
    if (position < text.size() && text[position] == '.')
        ++position;
    return position < text.size() && text[position] >= '0' && text[position] <= '9';
}

/// The typed number as the value will hold it; none when it is no number of
/// the kind, OutOfRange carried as an infinity.
struct ReadNumber {
    TypedNumberStatus status;
    double value;
};

ReadNumber readNumber(std::string_view text, TypedNumberKind kind)
{
    if (kind == TypedNumberKind::Integer) {
        const TypedInteger integer = readTypedInteger(text);
        return {integer.status, static_cast<double>(integer.value)};
    }
    const TypedReal real = readTypedReal(text);
    if (real.status != TypedNumberStatus::Number)
        return {real.status, real.value};
    // A number below the normal range keeps fewer digits than it shows, and
    // a project file keeps it as 0: beyond what the value can hold.
    if (real.value != 0 && !std::isnormal(real.value))
        return {TypedNumberStatus::OutOfRange, 0};
    if (kind == TypedNumberKind::Double)
        return {real.status, real.value};
    const float single = static_cast<float>(real.value);
    // Beyond the float range, or so small that float holds it with fewer
    // digits than it shows (down to 0).
    const double difference = std::fabs(static_cast<double>(single) - real.value);
    // A float below its normal range is also lost in a project file, which
    // keeps it as 0.
    if (!std::isfinite(single) || difference > std::fabs(real.value) * kSinglePrecision ||
        (single != 0 && !std::isnormal(single)))
        return {TypedNumberStatus::OutOfRange, 0};
    return {TypedNumberStatus::Number, static_cast<double>(single)};
}

double asKind(double limit, TypedNumberKind kind)
{
    return kind == TypedNumberKind::Single ? static_cast<double>(static_cast<float>(limit)) : limit;
}

std::size_t codePoints(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U)
            ++count;
    return count;
}

bool isDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int daysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int yearOf(std::string_view isoDate)
{
    return textToInt(isoDate.substr(0, 4));
}

bool isTypedYear(int year)
{
    return year >= kFirstTypedYear && year <= kLastTypedYear;
}

/// "YYYY-MM-DDThh:mm:ss" naming a real day and time of day.
bool isIsoDateTime(std::string_view text)
{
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
    return month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month) && hour <= 23 && minute <= 59 &&
           second <= 59;
}

/// "<day>. <month name>" as a settling date shows itself, or an ISO date.
bool isSettlingDate(std::string_view text)
{
    if (isIsoDateTime(text))
        return true;
    const auto point = text.find(". ");
    if (point == std::string_view::npos || !isDigits(text.substr(0, point)) || point > 2)
        return false;
    const std::string_view name = text.substr(point + 2);
    for (std::size_t month = 0; month < g_monthNames.size(); ++month) {
        if (g_monthNames[month] == name) {
            const int day = textToInt(text.substr(0, point));
            return day >= 1 && day <= daysInMonth(2000, static_cast<int>(month) + 1);
        }
    }
    return false;
}

TypedValueReading textOrRefused(bool readable, const std::string& text)
{
    if (!readable)
        return {TypedValueVerdict::refuse(loadResourceString(str::kErrorSettingValue)), {}};
    return {TypedValueVerdict::accept(), TypedValue::text(text)};
}

/// A date text: real, and of a year the meter's registers and the date value
/// both hold. Settling dates may also be written without a year.
TypedValueReading readDate(const std::string& text, bool settling)
{
    if (isIsoDateTime(text))
        return isTypedYear(yearOf(text))
                   ? textOrRefused(true, text)
                   : TypedValueReading{TypedValueVerdict::refuse(loadResourceString(str::kDateOutsideYears)), {}};
    if (settling && !isSettlingDate(text))
        return {TypedValueVerdict::refuse(loadResourceString(str::kSettlingDateForm)), {}};
    return textOrRefused(settling, text);
}

template <class Real>
std::string shortestText(Real number)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return std::string(buffer.data(), result.ptr);
}

/// A limit as the cell would show it: the text of a copy of the setup
/// holding it.
template <class Number>
std::string shownAs(const CProperty& setup, Number limit)
{
    try {
        CProperty probe(setup);
        if constexpr (std::is_same_v<Number, float>)
            probe.setFloat(limit);
        else
            probe.setDouble(limit);
        return probe.getString();
    } catch (const std::exception&) {
        return formatFixed(static_cast<double>(limit));
    }
}

// Longer than this, a limits line would not fit a message box: the limits
// are then given in their short form ("1.7976931348623157e+308").
constexpr std::size_t kLongestLimitsLine = 48;

/// The limits line of a refusal. Whole numbers exactly as they are (a
/// scaled integer's cell could show only the steps near them); real
/// numbers as the cell shows them, or in their short form when that is too
/// long.
template <class Number>
std::string limitsLineFor(const CProperty& setup, Number minimum, Number maximum)
{
    if constexpr (std::is_integral_v<Number>) {
        return limitsLineOf(std::to_string(minimum), std::to_string(maximum));
    } else {
        std::string line = limitsLineOf(shownAs(setup, minimum), shownAs(setup, maximum));
        if (line.size() > kLongestLimitsLine)
            line = limitsLineOf(shortestText(minimum), shortestText(maximum));
        return line;
    }
}

/// A total travels as a 32-bit whole part and a fraction of its raw number:
/// its limits are also those of the shown numbers whose raw whole part fits.
void narrowToCarriedTotals(const CPropertyTotalTypeValue& total, double& minimum, double& maximum)
{
    const double scale = linkNumber(total.links().scale, 1.0);
    const double offset = linkNumber(total.links().offset, 0.0);
    if (scale == 0)
        return; // the value refuses every number itself
    const double lowest = static_cast<double>(std::numeric_limits<std::int32_t>::min()) * scale + offset;
    const double highest = static_cast<double>(std::numeric_limits<std::int32_t>::max()) * scale + offset;
    minimum = std::max(minimum, std::min(lowest, highest));
    maximum = std::min(maximum, std::max(lowest, highest));
}

TypedValueVerdict refusedAsOutsideLimits(const std::string& limitsLine)
{
    return TypedValueVerdict::refuse(loadResourceString(str::kOutsideLimits) + "\n" + limitsLine);
}

TypedValueVerdict refusedAsNotHeld(const std::string& number, const std::string& nearest)
{
    return TypedValueVerdict::refuse(formatResourceString(str::kNotHeldExactly, {number, nearest}));
}

/// Whether a whole number is one the scaled integer shows after storing
/// it; refused naming the numbers next to it that it can hold.
TypedValueVerdict checkHeldWhole(const IPropertyValue& value, double number, std::int64_t minimum, std::int64_t maximum,
                                 const std::string& limitsLine)
{
    const auto whole = static_cast<std::int64_t>(number);
    if (holdsExactly(value, whole))
        return TypedValueVerdict::accept();
    const std::vector<std::int64_t> nearest = nearestHeldNumbers(value, whole, minimum, maximum);
    if (nearest.empty())
        return refusedAsOutsideLimits(limitsLine);
    return refusedAsNotHeld(formatSigned(whole), alternativesText(nearest));
}

/// Whether a real number is one the value shows after storing it, within
/// the rounding of its kind's arithmetic (raw × scale + offset).
TypedValueVerdict checkHeldReal(const CProperty& setup, const TypedValue& typed, double number, TypedNumberKind kind,
                                double offset, const std::string& limitsLine)
{
    CProperty probe(setup);
    try {
        typed.storeInto(probe);
    } catch (const std::range_error&) {
        return TypedValueVerdict::accept(); // the store itself refuses it
    }
    const double held = kind == TypedNumberKind::Single ? static_cast<double>(probe.getFloat()) : probe.getDouble();
    if (!std::isfinite(held))
        return refusedAsOutsideLimits(limitsLine);
    const double epsilon = kind == TypedNumberKind::Single ? std::numeric_limits<float>::epsilon()
                                                           : std::numeric_limits<double>::epsilon();
    const double rounding = 4 * epsilon * (std::fabs(number) + 2 * std::fabs(offset));
    if (std::fabs(held - number) <= rounding)
        return TypedValueVerdict::accept();
    return refusedAsNotHeld(shortestText(number), heldValueText(probe));
}

template <class Value>
TypedValueReading readWithin(const CProperty& setup, const Value& value, std::string_view text, TypedNumberKind kind,
                             TypedValue (*make)(double))
{
    if (const std::optional<std::string> refusal = refusalOfEveryText(setup))
        return {TypedValueVerdict::refuse(*refusal), {}};
    auto minimum = value.getMinimum();
    auto maximum = value.getMaximum();
    if constexpr (std::is_same_v<Value, CPropertyTotalTypeValue>)
        narrowToCarriedTotals(value, minimum, maximum);
    const std::string line = limitsLineFor(setup, minimum, maximum);
    const TypedNumberReading number =
        readTypedNumberWithin(text, kind, static_cast<double>(minimum), static_cast<double>(maximum), line);
    if (!number.verdict.accepted)
        return {number.verdict, {}};
    TypedValue typed = make(number.number);
    // What the value shows once it stored the number must be that number.
    TypedValueVerdict held;
    if constexpr (std::is_integral_v<decltype(minimum)>) {
        held = checkHeldWhole(value, number.number, minimum, maximum, line);
    } else {
        const double offset = linkNumber(value.links().offset, 0.0);
        held = checkHeldReal(setup, typed, number.number, kind, offset, line);
    }
    if (!held.accepted)
        return {held, {}};
    return {number.verdict, std::move(typed)};
}

TypedValue makeSigned(double number)
{
    return TypedValue::signedNumber(static_cast<std::int64_t>(number));
}
TypedValue makeUnsigned(double number)
{
    return TypedValue::unsignedNumber(static_cast<std::int64_t>(number));
}
TypedValue makeSingle(double number)
{
    return TypedValue::single(number);
}
TypedValue makeDouble(double number)
{
    return TypedValue::doubleNumber(number);
}

bool hasControlCharacter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 0x20U || code == 0x7FU;
    });
}

/// The parameter's "Max" as the text editor takes it; none without one.
int textMaximumOf(IParameter& parameter)
{
    try {
        return textToInt(parameter.getProperty("Max", applicationLocale()).getString());
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

TypedNumberReading readTypedNumberWithin(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                         std::optional<double> maximum, const std::string& limitsLine)
{
    const auto refuse = [](std::string message) { return TypedNumberReading{TypedValueVerdict::refuse(message), 0}; };
    const auto outsideLimits = [&] {
        std::string message = loadResourceString(str::kOutsideLimits);
        return refuse(limitsLine.empty() ? message : message + "\n" + limitsLine);
    };
    if (text.find(',') != std::string_view::npos)
        return refuse(loadResourceString(str::kNotNumeric) + "\n" + loadResourceString(str::kUseDecimalPoint));
    if (hasRefusedCharacter(text))
        return refuse(loadResourceString(str::kNotNumeric));
    // An empty text is the limits' refusal, as the editor always gave it;
    // any other text without a number at its head (a sign that is no ASCII
    // minus, a no-break space, two signs) is not a number.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return outsideLimits();
    // A number followed by more is a text the value would read differently.
    if (!beginsWithNumber(text))
        return refuse(loadResourceString(str::kNotNumeric));
    const ReadNumber number = readNumber(text, kind);
    if (number.status == TypedNumberStatus::NotANumber)
        return refuse(loadResourceString(str::kNotNumeric));
    if (number.status == TypedNumberStatus::OutOfRange)
        return outsideLimits();
    if ((minimum && number.value < asKind(*minimum, kind)) || (maximum && number.value > asKind(*maximum, kind)))
        return outsideLimits();
    return {TypedValueVerdict::accept(), number.value};
}

TypedValueVerdict checkTypedNumber(std::string_view text, TypedNumberKind kind, std::optional<double> minimum,
                                   std::optional<double> maximum, const std::string& limitsLine)
{
    return readTypedNumberWithin(text, kind, minimum, maximum, limitsLine).verdict;
}

std::string limitsLineOf(const std::string& minimumText, const std::string& maximumText)
{
    return formatResourceString(str::kLimitsLine, {minimumText, maximumText});
}

std::optional<int> typedTextLimit(int maxLength)
{
    if (maxLength <= 1)
        return std::nullopt;
    return maxLength - 1;
}

std::string trimmedTypedText(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

TypedValueVerdict checkTypedText(std::string_view text, int maxLength)
{
    if (hasControlCharacter(text))
        return TypedValueVerdict::refuse(loadResourceString(str::kControlCharacter));
    const std::optional<int> limit = typedTextLimit(maxLength);
    if (limit && codePoints(text) > static_cast<std::size_t>(*limit))
        return TypedValueVerdict::refuse(formatResourceString(str::kTextTooLong, {std::to_string(*limit)}));
    return TypedValueVerdict::accept();
}

void TypedValue::storeInto(CProperty& property) const
{
    switch (kind_) {
    case Kind::Signed:
        property.setInt(static_cast<int>(integer_));
        break;
    case Kind::Unsigned:
        property.setDWord(static_cast<DWORD>(integer_));
        break;
    case Kind::Single:
        property.setFloat(static_cast<float>(real_));
        break;
    case Kind::Double:
        property.setDouble(real_);
        break;
    case Kind::Text:
        property.setString(text_);
        break;
    case Kind::None:
        throw std::logic_error("TypedValue::storeInto: no value");
    }
}

TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyIntValue& value, std::string_view text)
{
    return readWithin(setup, value, text, TypedNumberKind::Integer, makeSigned);
}

TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyDWordValue& value, std::string_view text)
{
    return readWithin(setup, value, text, TypedNumberKind::Integer, makeUnsigned);
}

TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyFloatValue& value, std::string_view text)
{
    return readWithin(setup, value, text, TypedNumberKind::Single, makeSingle);
}

TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyDoubleValue& value, std::string_view text)
{
    return readWithin(setup, value, text, TypedNumberKind::Double, makeDouble);
}

TypedValueReading readTypedNumberOf(const CProperty& setup, const CPropertyTotalTypeValue& value, std::string_view text)
{
    return readWithin(setup, value, text, TypedNumberKind::Double, makeDouble);
}

TypedValueReading readTypedTextOf(IParameter& parameter, const std::string& text)
{
    std::string trimmed = trimmedTypedText(text);
    const TypedValueVerdict verdict = checkTypedText(trimmed, textMaximumOf(parameter));
    if (!verdict.accepted)
        return {verdict, {}};
    return {verdict, TypedValue::text(std::move(trimmed))};
}

TypedValueReading readTypedDate(const std::string& text)
{
    return readDate(text, false);
}

TypedValueReading readTypedSettlingDate(const std::string& text)
{
    return readDate(text, true);
}

TypedValueReading readTypedBit(const std::string& text)
{
    return textOrRefused(text == "0" || text == "1", text);
}

TypedValueReading takeTypedTextAsIs(const std::string& text)
{
    return {TypedValueVerdict::accept(), TypedValue::text(text)};
}

std::string shortestNumberText(float number)
{
    return shortestText(number);
}

std::string shortestNumberText(double number)
{
    return shortestText(number);
}

TypedValueReading readTypedValue(IParameter& parameter, CProperty& setup, const std::string& text)
{
    const IPropertyValue* value = setup.getValue();
    if (value == nullptr)
        return takeTypedTextAsIs(text);
    return value->readTypedText(parameter, setup, text);
}

std::string heldValueText(const CProperty& property)
{
    const IPropertyValue* value = property.peekValue();
    return value != nullptr ? value->exactText() : property.getString();
}

std::optional<std::string> refusalOfEveryText(const CProperty& setup)
{
    const IPropertyValue* value = setup.peekValue();
    if (value == nullptr || !hasZeroScale(*value))
        return std::nullopt;
    return formatResourceString(str::kZeroScaleEdit, {scaleSourceOf(*value)});
}

TypedValueVerdict checkTypedValue(IParameter& parameter, CProperty& setup, const std::string& text)
{
    return readTypedValue(parameter, setup, text).verdict;
}

TypedValueStore storeTypedValue(IParameter& parameter, CProperty& setup, const std::string& text)
{
    const TypedValueReading reading = readTypedValue(parameter, setup, text);
    if (!reading.verdict.accepted)
        return {reading.verdict, {}, std::nullopt};
    CProperty accepted(setup);
    try {
        reading.value.storeInto(accepted);
    } catch (const std::range_error&) {
        return {TypedValueVerdict::refuse(loadResourceString(str::kErrorSettingValue)), {}, std::nullopt};
    }
    return {reading.verdict, reading.value, std::move(accepted)};
}

bool holdsSameValue(const CProperty& first, const CProperty& second)
{
    const auto record = [](const CProperty& property) {
        CProperty copy(property);
        std::ostringstream os;
        copy.store(os, std::locale::classic());
        return os.str();
    };
    return record(first) == record(second);
}

bool storeTypedValueInto(const TypedValue& value, CProperty& property)
{
    const CProperty before = property;
    try {
        value.storeInto(property);
    } catch (const std::range_error&) {
        // The value classes keep a refused number before they throw.
        property = before;
        throw;
    }
    return !holdsSameValue(before, property);
}

} // namespace gui
