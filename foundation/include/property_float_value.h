#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <string>

#include "iproperty_value.h"
#include "scaled_range.h"

namespace gui {

/// Value of single-precision settings, and the constant a description makes
/// for a float32 limit, scale or offset.
///
/// Shown = scale × raw + offset in float32; the scale (1 when absent),
/// offset (0), minimum and maximum may come from links (their float
/// conversions). Assignments store the unscaled number and then throw
/// std::range_error with the text for the argument's type when the number lay
/// outside the stored limits (a NaN counts as below the minimum). A zero
/// scale unscales every number to 0.
///
/// The 32-bit conversions (DWORD, __int64) carry the float32 bit pattern of
/// the shown number when a limit link is present, and of raw ÷ scale constant
/// otherwise; assigning a DWORD or __int64 takes such a pattern.
///
/// Record, each field followed by TAB: "CPropertyFloatValue", value, default,
/// scale constant, precision, maximum, minimum, flag, then the minimum,
/// maximum, scale and offset links, each its own record or "null". Floating
/// fields are written with the fewest digits that read back as the same
/// float; before writing, an infinite value or default becomes the stored
/// limit on its side and a NaN or denormal one becomes 0, in the object too.
class CPropertyFloatValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyFloatValue";

    /// Value and default 0, scale constant 1, precision 3, limits ±FLT_MAX,
    /// no links, the application locale.
    CPropertyFloatValue();
    /// Value and default `value`, limits ±FLT_MAX, no links.
    CPropertyFloatValue(float value, std::locale loc, int precision, float scaleConstant);
    /// Value and default `value` and the four links; the stored limits stay
    /// ±FLT_MAX (the limit links serve getMinimum and getMaximum).
    CPropertyFloatValue(float value, CValueLinks::Link minimum, CValueLinks::Link maximum, CValueLinks::Link scale,
                        CValueLinks::Link offset, int precision, std::locale loc);
    /// Copies every field; the copy shares the links.
    CPropertyFloatValue(const CPropertyFloatValue&) = default;
    CPropertyFloatValue& operator=(const CPropertyFloatValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// The shown number with seven significant digits, "." as decimal point,
    /// never in exponent form ("123.456", "123456800", "0.0000000001").
    operator std::string() const override;
    /// Truncated toward zero; NaN gives 0, huge numbers saturate.
    operator int() const override;
    operator float() const override;
    operator double() const override;
    /// The float32 bit pattern (see above).
    operator DWORD() const override;
    /// A time whose count is the shown number truncated.
    operator CTime() const override;
    /// The float32 bit pattern in the low half, 0 in the high half.
    operator std::int64_t() const override;

    /// The low 32 bits taken as a float32 bit pattern.
    CPropertyFloatValue& operator=(std::int64_t rhs) override;
    /// Throws std::runtime_error "CPropertyFloatValue::operator = (CTime rhs)
    /// - not supported"; nothing changes.
    CPropertyFloatValue& operator=(CTime rhs) override;
    /// The argument taken as a float32 bit pattern.
    CPropertyFloatValue& operator=(DWORD rhs) override;
    CPropertyFloatValue& operator=(double rhs) override;
    CPropertyFloatValue& operator=(float rhs) override;
    CPropertyFloatValue& operator=(int rhs) override;
    /// One number read from the text with the value's locale. A text that
    /// does not begin with a number throws the range error for CString and
    /// changes nothing.
    CPropertyFloatValue& operator=(const std::string& rhs) override;

    void resetToDefault() override { value_ = default_; }
    /// Exact comparison of raw numbers.
    bool isDefault() const override { return value_ == default_; }
    void setLocale(std::locale loc) override;

    /// The argument read as a signed 32-bit integer.
    void setDefault(int value) override;
    /// atof rules.
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override { default_ = value; }
    /// The argument read as a signed 32-bit integer.
    void setDefault(DWORD value) override;

    /// Forgets the four links.
    void detachReferences() override { range_.links().detach(); }
    std::unique_ptr<IPropertyValue> clone() const override;

    /// A single-precision number within its limits (readTypedNumberOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The number editor for a single-precision number.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// The fewest digits that read back as the same float.
    std::string exactText() const override;
    const CValueLinks* valueLinks() const override { return &range_.links(); }

    /// The minimum link's number when there is one, else the stored minimum.
    float getMinimum() const { return range_.getMinimum(); }
    /// The maximum link's number when there is one, else the stored maximum.
    float getMaximum() const { return range_.getMaximum(); }

    float scaleValue(float raw) const;
    /// (shown − offset) / scale; 0 for a zero scale.
    float unscaleValue(float shown) const;

    float getRawValue() const { return value_; }
    float getRawDefault() const { return default_; }
    float getScaleConstant() const { return scaleConstant_; }
    /// Decimals for editors.
    int getPrecision() const { return precision_; }
    float getStoredMinimum() const { return range_.storedMinimum(); }
    float getStoredMaximum() const { return range_.storedMaximum(); }
    bool getFlag() const { return flag_; }
    const std::locale& getLocale() const { return locale_; }
    CValueLinks& links() { return range_.links(); }
    const CValueLinks& links() const { return range_.links(); }

private:
    float shown() const { return scaleValue(value_); }
    /// What the bit-pattern conversions carry.
    float patternSource() const;
    void assignChecked(float a, const char* rangeError);
    /// Replaces an infinite, NaN or denormal number as store() does.
    float storable(float x) const;

    float value_ = 0.0F;
    float default_ = 0.0F;
    float scaleConstant_ = 1.0F;
    int precision_ = 3;
    bool flag_ = false;
    std::locale locale_;
    CScaledRange<float> range_;
};

} // namespace gui
