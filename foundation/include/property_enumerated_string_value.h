#pragma once

#include <locale>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "iproperty_value.h"
#include "property_enumerated_string_value_item.h"

namespace gui {

/// Value of parameters that take one of a list of coded values: the current
/// key, the default key and the items, each a key with localised texts. The
/// device sends and takes the key; grids and editors show and take the text
/// of the current locale.
///
/// Record, each field followed by TAB: "CPropertyEnumeratedStringValue", the
/// current key, the default key, the key-given flag (0/1), the number of
/// items, each item's record in ascending key order.
class CPropertyEnumeratedStringValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyEnumeratedStringValue";
    /// Key and text of the item that stands for a number no item has.
    static constexpr int kNotDefinedKey = -1;
    static constexpr const char* kNotDefinedText = "Not Defined";

    /// No items, keys 0, key-given flag false, application locale.
    CPropertyEnumeratedStringValue();
    /// Current and default key `key`, key-given flag true, no items.
    explicit CPropertyEnumeratedStringValue(int key);
    /// Keys, flag and items, then the source's locale through setLocale.
    CPropertyEnumeratedStringValue(const CPropertyEnumeratedStringValue& other);
    CPropertyEnumeratedStringValue& operator=(const CPropertyEnumeratedStringValue&) = default;

    /// Inserts a copy under the item's key; an existing key keeps its item.
    void addItem(const CPropertyEnumeratedStringValueItem& item);
    /// The items in ascending key order.
    const std::map<int, CPropertyEnumeratedStringValueItem>& getItems() const { return items_; }
    int getKey() const { return key_; }
    int getDefaultKey() const { return defaultKey_; }
    bool isKeyGiven() const { return keyGiven_; }

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    // Conversions look up the current key; without an item of that key they
    // throw std::range_error "...() -- Invalid index or empty map".
    /// The current item's text.
    operator std::string() const override;
    operator int() const override;
    operator float() const override;
    operator double() const override;
    operator DWORD() const override;
    operator CTime() const override;
    operator std::int64_t() const override;

    // Numeric assignments select the item of that key: the int or DWORD
    // itself, a float or double truncated toward zero, the low 16 bits of a
    // 64-bit number. A key no item has selects the item -1 "Not Defined"
    // (added when missing) and throws std::range_error
    // "CPropertyEnumeratedStringValue::operator = (DWORD rhs) -- Invalid index or empty map".
    CPropertyEnumeratedStringValue& operator=(std::int64_t rhs) override;
    /// Selects the item of the time count's key; without one, throws
    /// std::range_error and changes nothing.
    CPropertyEnumeratedStringValue& operator=(CTime rhs) override;
    CPropertyEnumeratedStringValue& operator=(DWORD rhs) override;
    CPropertyEnumeratedStringValue& operator=(double rhs) override;
    CPropertyEnumeratedStringValue& operator=(float rhs) override;
    CPropertyEnumeratedStringValue& operator=(int rhs) override;
    /// Selects the first item, in key order, whose current text equals the
    /// text ignoring case, letters beyond ASCII included ("ÄNDERN" selects
    /// "ändern"); none throws std::range_error and changes nothing.
    CPropertyEnumeratedStringValue& operator=(const std::string& rhs) override;

    void resetToDefault() override { key_ = defaultKey_; }
    bool isDefault() const override { return key_ == defaultKey_; }
    /// When `loc` differs from the value's locale, gives it to every item.
    void setLocale(std::locale loc) override;

    /// The default key: the number (truncated toward zero, saturating), or
    /// the atoi value of a text (not looked up among the items).
    void setDefault(int value) override { defaultKey_ = value; }
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override { defaultKey_ = static_cast<int>(value); }

    void detachReferences() override {}
    std::unique_ptr<IPropertyValue> clone() const override;

    /// The text as typed: the value refuses a text that is none of its items.
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The list of its items.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// The items' texts in ascending key order.
    std::optional<std::vector<std::string>> listTexts() const override;

private:
    const CPropertyEnumeratedStringValueItem& currentItem(const char* operation) const;
    void selectNumber(std::optional<int> key);

    std::map<int, CPropertyEnumeratedStringValueItem> items_;
    int key_ = 0;
    int defaultKey_ = 0;
    bool keyGiven_ = false;
    std::locale locale_;
};

} // namespace gui
