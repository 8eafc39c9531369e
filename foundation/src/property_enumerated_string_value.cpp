/*
 * Holds one choice out of a list of numbered texts: items_ maps keys to items and key_ tells which
 * one is selected. Conversions look key_ up through currentItem and throw std::range_error when no
 * item has it, so a value built from a key alone needs that item added before it can be converted.
 * Plain numbers are assigned through selectNumber, which falls back to a "Not Defined" item before
 * it throws, while a time or text without a match throws and leaves the selection alone. setLocale
 * and load prepare their result apart and replace the old state at the end.
 */
#include "property_enumerated_string_value.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "application_locale.h"
#include "number_text.h"
#include "record_io.h"
#include "scaled_number.h"
#include "text_case.h"
#include "typed_value_check.h"

namespace gui {
namespace {

constexpr const char* kClass = "CPropertyEnumeratedStringValue";
// Smallest item record: "0\t0\t".
constexpr std::size_t kMinItemBytes = 4;

[[noreturn]] void invalidIndex(const char* operation)
{
    throw std::range_error(std::string(kClass) + "::" + operation + " -- Invalid index or empty map");
}

// A number truncated toward zero, when an int can hold it.
std::optional<int> truncatedKey(double number)
{
    // NaN fails both comparisons below, so without this test it would reach the cast to int, which
    // is undefined for it.
    if (std::isnan(number))
        return std::nullopt;
    const double truncated = std::trunc(number);
    // Both int limits are exact as doubles, and the truncated number is compared: 2147483647.9
    // still fits, 2147483648.0 does not.
    if (truncated < static_cast<double>(std::numeric_limits<int>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(truncated);
}

} // namespace

CPropertyEnumeratedStringValue::CPropertyEnumeratedStringValue() : locale_(applicationLocale()) {}

CPropertyEnumeratedStringValue::CPropertyEnumeratedStringValue(int key)
    : key_(key), defaultKey_(key), keyGiven_(true), locale_(applicationLocale())
{
}

CPropertyEnumeratedStringValue::CPropertyEnumeratedStringValue(const CPropertyEnumeratedStringValue& other)
    : IPropertyValue(other), items_(other.items_), key_(other.key_), defaultKey_(other.defaultKey_),
      keyGiven_(other.keyGiven_), locale_(applicationLocale())
{
    // The copy starts in the application locale and moves to the source's here; when the two are
    // equal, setLocale returns at once and the items stay as copied.
    setLocale(other.locale_);
}

// The first item for a key wins: emplace leaves an existing entry alone, so a second item with the
// same key is dropped silently.
void CPropertyEnumeratedStringValue::addItem(const CPropertyEnumeratedStringValueItem& item)
{
    items_.emplace(item.getKey(), item);
}

void CPropertyEnumeratedStringValue::setLocale(std::locale loc)
{
    if (loc == locale_)
        return;
    // Items choose on a copy, so an item that cannot take the locale leaves
    // the whole value as it was.
    auto items = items_;
    for (auto& [key, item] : items)
        item.setLocale(loc);
    items_ = std::move(items);
    locale_ = loc;
}

// The reference points into items_ and must not be kept across setLocale or load, which replace
// the map. The operation text only names the caller in the error.
const CPropertyEnumeratedStringValueItem& CPropertyEnumeratedStringValue::currentItem(const char* operation) const
{
    const auto found = items_.find(key_);
    if (found == items_.end())
        invalidIndex(operation);
    return found->second;
}

CPropertyEnumeratedStringValue::operator std::string() const
{
    return currentItem("operator const CString&()").getText();
}

// Goes through the item instead of returning key_, so that a key without an item throws rather
// than passing for a valid number.
CPropertyEnumeratedStringValue::operator int() const
{
    return currentItem("operator int()").getKey();
}

CPropertyEnumeratedStringValue::operator float() const
{
    return static_cast<float>(currentItem("operator float()").getKey());
}

CPropertyEnumeratedStringValue::operator double() const
{
    return static_cast<double>(currentItem("operator float()").getKey());
}

// A negative key wraps to unsigned: -1 is given as 4294967295.
CPropertyEnumeratedStringValue::operator DWORD() const
{
    return static_cast<DWORD>(currentItem("operator DWORD()").getKey());
}

CPropertyEnumeratedStringValue::operator CTime() const
{
    return CTime(currentItem("operator DWORD()").getKey());
}

CPropertyEnumeratedStringValue::operator std::int64_t() const
{
    return currentItem("operator DWORD()").getKey();
}

// A number that names no item selects "Not Defined", so that the value shows
// that the device sent a code the description does not list; the other
// items stay for the list editor.
void CPropertyEnumeratedStringValue::selectNumber(std::optional<int> key)
{
    if (key && items_.count(*key) != 0) {
        key_ = *key;
        return;
    }
    // The selection changes before the throw, so a caller that catches the error finds "Not
    // Defined" selected. With items 0 and 1, assigning 7 adds the kNotDefinedKey item, selects it
    // and throws.
    if (items_.count(kNotDefinedKey) == 0)
        items_.emplace(kNotDefinedKey, CPropertyEnumeratedStringValueItem(kNotDefinedKey, kNotDefinedText));
    key_ = kNotDefinedKey;
    invalidIndex("operator = (DWORD rhs)");
}

// The mask makes 65537 select key 1 and -1 select key 65535, so a negative key cannot be reached
// through this overload.
CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(std::int64_t rhs)
{
    // Registers carry 16-bit codes: only the low 16 bits count.
    selectNumber(static_cast<int>(static_cast<std::uint64_t>(rhs) & 0xFFFFU));
    return *this;
}

CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(CTime rhs)
{
    const std::int64_t count = rhs.getTime();
    const bool fits = count >= std::numeric_limits<int>::min() && count <= std::numeric_limits<int>::max();
    // The range test comes first, because the cast could otherwise turn a large count into a key
    // that happens to exist. key_ is still untouched when this throws.
    if (!fits || items_.count(static_cast<int>(count)) == 0)
        invalidIndex("operator = (CTime rhs)");
    key_ = static_cast<int>(count);
    return *this;
}

// Unlike the 64-bit overload this keeps all 32 bits: 4294967295 looks for key -1.
CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(DWORD rhs)
{
    selectNumber(static_cast<int>(rhs));
    return *this;
}

// Fractions are cut toward zero, so 2.9 selects key 2 and -0.5 key 0. NaN and numbers beyond int
// end in "Not Defined".
CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(double rhs)
{
    selectNumber(truncatedKey(rhs));
    return *this;
}

CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(float rhs)
{
    selectNumber(truncatedKey(static_cast<double>(rhs)));
    return *this;
}

CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(int rhs)
{
    selectNumber(rhs);
    return *this;
}

// Compares with the texts the items show in their present locale, ignoring case, and takes the
// first match: with 0 "Off" and 1 "On", "ON" selects 1.
CPropertyEnumeratedStringValue& CPropertyEnumeratedStringValue::operator=(const std::string& rhs)
{
    for (const auto& [key, item] : items_) {
        if (equalsIgnoreCaseMultibyte(item.getText(), rhs)) {
            key_ = key;
            return *this;
        }
    }
    invalidIndex("operator=(const CString&)");
}

// The text is read as a key number, not as the text of an item, and the key is not looked up in
// items_.
void CPropertyEnumeratedStringValue::setDefault(std::string value)
{
    defaultKey_ = textToInt(value);
}

void CPropertyEnumeratedStringValue::setDefault(double value)
{
    // Saturating: a default must name some key.
    defaultKey_ = scaled::truncateToInt32(value);
}

void CPropertyEnumeratedStringValue::setDefault(float value)
{
    defaultKey_ = scaled::truncateToInt32(value);
}

// The order of fields is the record format and must match load, which starts at the key and so
// expects the class name to have been read already.
void CPropertyEnumeratedStringValue::store(std::ostream& os, std::locale loc)
{
    writeField(os, kClassName);
    writeIntField(os, key_);
    writeIntField(os, defaultKey_);
    writeBoolField(os, keyGiven_);
    writeUIntField(os, items_.size());
    for (auto& [key, item] : items_)
        item.store(os, loc);
}

void CPropertyEnumeratedStringValue::load(std::istream& is, std::locale loc)
{
    // Everything is read into a separate value, so a record that breaks off or is malformed leaves
    // this one as it was.
    CPropertyEnumeratedStringValue loaded;
    loaded.locale_ = locale_;
    loaded.key_ = readIntField(is, kClass);
    loaded.defaultKey_ = readIntField(is, kClass);
    loaded.keyGiven_ = readBoolField(is, kClass);
    const std::uint32_t count = readCountField(is, kClass, kMinItemBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        CPropertyEnumeratedStringValueItem item;
        item.load(is, loc);
        loaded.items_.emplace(item.getKey(), item);
    }
    // An item without texts refuses a new locale with std::runtime_error; it is reported as a load
    // error of this class.
    try {
        loaded.setLocale(loc);
    } catch (const std::runtime_error& error) {
        throwLoadError(kClass, error.what());
    }
    *this = std::move(loaded);
}

std::unique_ptr<IPropertyValue> CPropertyEnumeratedStringValue::clone() const
{
    return std::make_unique<CPropertyEnumeratedStringValue>(*this);
}

TypedValueReading CPropertyEnumeratedStringValue::readTypedText(IParameter&, const CProperty&,
                                                                const std::string& text) const
{
    return takeTypedTextAsIs(text);
}

ValueEditor CPropertyEnumeratedStringValue::editorFor(IParameter&) const
{
    return ValueEditor::List;
}

// Follows the order of items_ and includes "Not Defined" once selectNumber has added it. An empty
// map gives an empty list, not nullopt.
std::optional<std::vector<std::string>> CPropertyEnumeratedStringValue::listTexts() const
{
    std::vector<std::string> texts;
    texts.reserve(items_.size());
    for (const auto& [key, item] : items_)
        texts.push_back(item.getText());
    return texts;
}

} // namespace gui
