#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <optional>
#include <string>

#include "iproperty_value.h"
#include "scaled_range.h"

namespace gui {

/// Value of signed 32-bit, 16-bit and unsigned 8-bit and 16-bit settings.
///
/// It stores a raw number and shows raw × scale + offset: every conversion
/// gives the shown number and every assignment takes one. The scale (1 when
/// absent), the offset (0), the minimum and the maximum may come from links
/// (CValueLinks), read again at every use. Arithmetic is done in 64 bits and
/// the low 32 bits are kept; a zero scale unscales every number to 0.
///
/// Assignments compare the shown number with the stored limits (which are in
/// shown units), store the unscaled number and then, when it was out of
/// range, throw std::range_error with the text for the argument's type
/// (scaled_value_errors.h).
///
/// Record, each field followed by TAB: "CPropertyIntValue", value, default,
/// maximum, minimum (decimal), then the minimum, maximum, scale and offset
/// links, each its own record or "Zero".
class CPropertyIntValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyIntValue";

    /// Value and default 0, limits INT_MIN and INT_MAX, no links.
    CPropertyIntValue();
    /// Value and default `value`, limits INT_MIN and INT_MAX, no links.
    explicit CPropertyIntValue(int value);
    /// Value and default `value`, the given limits, no links.
    CPropertyIntValue(int value, int minimum, int maximum);
    /// Value and default `value` and the four links; the stored limits are
    /// read once from the two limit links, which must both be given.
    CPropertyIntValue(int value, CValueLinks::Link minimum, CValueLinks::Link maximum, CValueLinks::Link scale,
                      CValueLinks::Link offset);
    /// Copies every field; the copy shares the links.
    CPropertyIntValue(const CPropertyIntValue&) = default;
    CPropertyIntValue& operator=(const CPropertyIntValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// "%d" of the shown number; with a zero scale, which shows no number,
    /// the text saying so (string kZeroScaleCell).
    operator std::string() const override;
    operator int() const override;
    operator float() const override;
    operator double() const override;
    /// The shown number's 32-bit pattern.
    operator DWORD() const override;
    /// A time whose count is the shown number.
    operator CTime() const override;
    /// The shown number, sign-extended.
    operator std::int64_t() const override;

    /// The low 32 bits, signed.
    CPropertyIntValue& operator=(std::int64_t rhs) override;
    /// The time count's low 32 bits, signed.
    CPropertyIntValue& operator=(CTime rhs) override;
    /// Compared with the limits by its unsigned value; stored from its 32-bit
    /// pattern read as signed.
    CPropertyIntValue& operator=(DWORD rhs) override;
    /// Truncated toward zero (NaN gives 0, huge numbers saturate in 64 bits),
    /// then the low 32 bits.
    CPropertyIntValue& operator=(double rhs) override;
    CPropertyIntValue& operator=(float rhs) override;
    CPropertyIntValue& operator=(int rhs) override;
    /// The text's leading decimal integer (atoi rules, no digits give 0).
    CPropertyIntValue& operator=(const std::string& rhs) override;

    void resetToDefault() override { value_ = default_; }
    /// Compares raw numbers.
    bool isDefault() const override { return value_ == default_; }
    void setLocale(std::locale loc) override;

    /// The default is raw: these set it without unscaling.
    void setDefault(int value) override { default_ = value; }
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override;

    /// Forgets the four links.
    void detachReferences() override { range_.links().detach(); }
    std::unique_ptr<IPropertyValue> clone() const override;

    /// A whole number within its limits and on its steps (readTypedNumberOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The bit-vector editor for a parameter whose "Data Format" is "binary", the hours-and-minutes editor for one
    /// whose "Unit" is "min" (string 117), else the number editor for a signed number.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// Every digit of the shown number; with a zero scale the text saying so.
    std::string exactText() const override;
    const CValueLinks* valueLinks() const override { return &range_.links(); }
    std::optional<IntegerScaling> integerScaling() const override
    {
        return IntegerScaling{range_.scale(), range_.offset(), true};
    }

    /// The minimum link's number when there is one, else the stored minimum.
    int getMinimum() const { return range_.getMinimum(); }
    /// The maximum link's number when there is one, else the stored maximum.
    int getMaximum() const { return range_.getMaximum(); }

    /// raw × scale + offset, low 32 bits.
    int scaleValue(int raw) const;
    /// (shown − offset) / scale truncated toward zero, low 32 bits; 0 for a
    /// zero scale.
    int unscaleValue(int shown) const;

    int getRawValue() const { return value_; }
    int getRawDefault() const { return default_; }
    int getStoredMinimum() const { return range_.storedMinimum(); }
    int getStoredMaximum() const { return range_.storedMaximum(); }
    const std::locale& getLocale() const { return locale_; }
    CValueLinks& links() { return range_.links(); }
    const CValueLinks& links() const { return range_.links(); }

private:
    int shown() const { return scaleValue(value_); }
    /// Stores the unscaled `shownValue`, then throws `rangeError` when
    /// `compared` lies outside the stored limits.
    void assignChecked(std::int64_t compared, int shownValue, const char* rangeError);

    std::int32_t value_ = 0;
    std::int32_t default_ = 0;
    std::locale locale_;
    CScaledRange<std::int32_t> range_;
};

} // namespace gui
