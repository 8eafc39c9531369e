#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <optional>
#include <string>

#include "iproperty_value.h"
#include "scaled_range.h"

namespace gui {

/// Value of unsigned 32-bit settings: the integer value's design
/// (CPropertyIntValue) in unsigned 32-bit arithmetic, which wraps.
///
/// Shown = raw × scale + offset; the scale (1 when absent), offset (0),
/// minimum and maximum may come from links (their DWORD conversions).
/// Assignments compare the shown number with the stored limits (unsigned),
/// store the unscaled number and then, when it was out of range, throw
/// std::range_error with the text for the argument's type.
///
/// Record, each field followed by TAB: "CPropertyDWordValue", value, default,
/// maximum, minimum (unsigned decimal), then the minimum, maximum, scale and
/// offset links, each its own record or "null".
class CPropertyDWordValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyDWordValue";

    /// Value and default 0, limits 0 and 4294967295, no links.
    CPropertyDWordValue();
    /// Value and default `value`, limits 0 and 4294967295, no links.
    explicit CPropertyDWordValue(DWORD value);
    /// Value and default `value` and the four links; the stored limits are
    /// read once from the two limit links, which must both be given.
    CPropertyDWordValue(DWORD value, CValueLinks::Link minimum, CValueLinks::Link maximum, CValueLinks::Link scale,
                        CValueLinks::Link offset);
    /// Copies every field; the copy shares the links.
    CPropertyDWordValue(const CPropertyDWordValue&) = default;
    CPropertyDWordValue& operator=(const CPropertyDWordValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// "%lu" of the shown number; with a zero scale, which shows no number,
    /// the text saying so (string kZeroScaleCell).
    operator std::string() const override;
    /// The shown number's 32-bit pattern, signed.
    operator int() const override;
    operator float() const override;
    operator double() const override;
    operator DWORD() const override;
    operator CTime() const override;
    /// The shown number, zero-extended.
    operator std::int64_t() const override;

    /// The low 32 bits.
    CPropertyDWordValue& operator=(std::int64_t rhs) override;
    /// The time count's low 32 bits.
    CPropertyDWordValue& operator=(CTime rhs) override;
    CPropertyDWordValue& operator=(DWORD rhs) override;
    /// Truncated toward zero (NaN gives 0, huge numbers saturate in 64 bits),
    /// then the low 32 bits.
    CPropertyDWordValue& operator=(double rhs) override;
    CPropertyDWordValue& operator=(float rhs) override;
    /// The 32-bit pattern (-1 is 4294967295).
    CPropertyDWordValue& operator=(int rhs) override;
    /// The text's leading decimal number modulo 2^32 (no digits give 0).
    CPropertyDWordValue& operator=(const std::string& rhs) override;

    void resetToDefault() override { value_ = default_; }
    bool isDefault() const override { return value_ == default_; }
    void setLocale(std::locale loc) override;

    /// The default is raw: these set it without unscaling.
    void setDefault(int value) override { default_ = static_cast<DWORD>(value); }
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override { default_ = value; }

    /// Forgets the four links.
    void detachReferences() override { range_.links().detach(); }
    std::unique_ptr<IPropertyValue> clone() const override;

    /// An unsigned whole number within its limits and on its steps (readTypedNumberOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The number editor for an unsigned number.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// Every digit of the shown number; with a zero scale the text saying so.
    std::string exactText() const override;
    const CValueLinks* valueLinks() const override { return &range_.links(); }
    std::optional<IntegerScaling> integerScaling() const override
    {
        return IntegerScaling{range_.scale(), range_.offset(), false};
    }

    /// The minimum link's number when there is one, else the stored minimum.
    DWORD getMinimum() const { return range_.getMinimum(); }
    /// The maximum link's number when there is one, else the stored maximum.
    DWORD getMaximum() const { return range_.getMaximum(); }

    /// raw × scale + offset, wrapping.
    DWORD scaleValue(DWORD raw) const;
    /// (shown − offset) / scale, wrapping, unsigned division; 0 for a zero scale.
    DWORD unscaleValue(DWORD shown) const;

    DWORD getRawValue() const { return value_; }
    DWORD getRawDefault() const { return default_; }
    DWORD getStoredMinimum() const { return range_.storedMinimum(); }
    DWORD getStoredMaximum() const { return range_.storedMaximum(); }
    const std::locale& getLocale() const { return locale_; }
    CValueLinks& links() { return range_.links(); }
    const CValueLinks& links() const { return range_.links(); }

private:
    DWORD shown() const { return scaleValue(value_); }
    /// Stores the unscaled `a`, then throws `rangeError` when it lies outside
    /// the stored limits.
    void assignChecked(DWORD a, const char* rangeError);

    DWORD value_ = 0;
    DWORD default_ = 0;
    std::locale locale_;
    CScaledRange<DWORD> range_;
};

} // namespace gui
