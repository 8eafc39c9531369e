#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <string>

#include "iproperty_value.h"
#include "scaled_range.h"

namespace gui {

/// Value of double-precision settings, and the constant a description makes
/// for a float64 or totaliser limit, scale or offset.
///
/// Shown = scale × raw + offset in float64; the scale (1 when absent),
/// offset (0), minimum and maximum may come from links (their double
/// conversions). Assignments store the unscaled number and then throw
/// std::range_error with the text for the argument's type when the number lay
/// outside the stored limits (a NaN counts as below the minimum). A zero
/// scale throws std::range_error "CPropertyDoubleValue::unscaleValue() --
/// Can not devide by zero scale factor" from every assignment, before
/// anything is stored.
///
/// The 64-bit conversion carries the float64 bit pattern of the shown number
/// when a limit link is present, and of raw ÷ scale constant otherwise;
/// assigning an __int64 takes such a pattern.
///
/// Record, each field followed by TAB: "CPropertyDoubleValue", value,
/// default, scale constant, precision, maximum, minimum, flag, then the
/// minimum, maximum, scale and offset links, each its own record or "null".
/// Floating fields are written with the fewest digits that read back as the
/// same double; before writing, an infinite value or default becomes the
/// stored limit on its side and a NaN or denormal one becomes 0, in the
/// object too.
class CPropertyDoubleValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyDoubleValue";

    /// Value and default 0, scale constant 1, precision 3, limits ±DBL_MAX,
    /// no links, the application locale.
    CPropertyDoubleValue();
    /// Value and default `value`, limits ±DBL_MAX, no links.
    CPropertyDoubleValue(double value, std::locale loc, int precision, double scaleConstant);
    /// Value `value`, default 0, and the four links; the stored limits stay
    /// ±DBL_MAX (the limit links serve getMinimum and getMaximum).
    CPropertyDoubleValue(double value, CValueLinks::Link minimum, CValueLinks::Link maximum, CValueLinks::Link scale,
                         CValueLinks::Link offset, int precision, std::locale loc);
    /// Copies every field; the copy shares the links.
    CPropertyDoubleValue(const CPropertyDoubleValue&) = default;
    CPropertyDoubleValue& operator=(const CPropertyDoubleValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// "%f" of the shown number ("." as decimal point).
    operator std::string() const override;
    /// Truncated toward zero; NaN gives 0, huge numbers saturate.
    operator int() const override;
    operator float() const override;
    operator double() const override;
    /// With a limit link: the shown number truncated toward zero, low 32
    /// bits. Otherwise raw ÷ scale constant rounded half away from zero, low
    /// 32 bits (2.5 gives 3, -2.5 gives -3 as a 32-bit pattern).
    operator DWORD() const override;
    /// A time whose count is the shown number truncated.
    operator CTime() const override;
    /// The float64 bit pattern (see above).
    operator std::int64_t() const override;

    /// The 64 bits taken as a float64 bit pattern.
    CPropertyDoubleValue& operator=(std::int64_t rhs) override;
    /// The time count as a number.
    CPropertyDoubleValue& operator=(CTime rhs) override;
    /// The argument as an unsigned number.
    CPropertyDoubleValue& operator=(DWORD rhs) override;
    CPropertyDoubleValue& operator=(double rhs) override;
    CPropertyDoubleValue& operator=(float rhs) override;
    CPropertyDoubleValue& operator=(int rhs) override;
    /// One number read from the text with the value's locale. A text that
    /// does not begin with a number throws the range error for CString and
    /// changes nothing.
    CPropertyDoubleValue& operator=(const std::string& rhs) override;

    void resetToDefault() override { value_ = default_; }
    /// Exact comparison of raw numbers.
    bool isDefault() const override { return value_ == default_; }
    void setLocale(std::locale loc) override;

    /// The argument read as a signed 32-bit integer.
    void setDefault(int value) override { default_ = value; }
    /// atof rules.
    void setDefault(std::string value) override;
    void setDefault(double value) override { default_ = value; }
    void setDefault(float value) override { default_ = value; }
    /// The argument read as a signed 32-bit integer.
    void setDefault(DWORD value) override;

    /// Forgets the four links.
    void detachReferences() override { range_.links().detach(); }
    std::unique_ptr<IPropertyValue> clone() const override;

    /// A double-precision number within its limits (readTypedNumberOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The number editor for a double-precision number.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// The fewest digits that read back as the same double.
    std::string exactText() const override;
    const CValueLinks* valueLinks() const override { return &range_.links(); }

    /// The minimum link's number when there is one, else the stored minimum.
    double getMinimum() const { return range_.getMinimum(); }
    /// The maximum link's number when there is one, else the stored maximum.
    double getMaximum() const { return range_.getMaximum(); }

    double scaleValue(double raw) const;
    /// (shown − offset) / scale; a zero scale throws std::range_error.
    double unscaleValue(double shown) const;

    double getRawValue() const { return value_; }
    double getRawDefault() const { return default_; }
    double getScaleConstant() const { return scaleConstant_; }
    /// Decimals for editors.
    int getPrecision() const { return precision_; }
    double getStoredMinimum() const { return range_.storedMinimum(); }
    double getStoredMaximum() const { return range_.storedMaximum(); }
    bool getFlag() const { return flag_; }
    const std::locale& getLocale() const { return locale_; }
    CValueLinks& links() { return range_.links(); }
    const CValueLinks& links() const { return range_.links(); }

private:
    double shown() const { return scaleValue(value_); }
    /// What the bit-pattern conversion carries.
    double patternSource() const;
    void assignChecked(double a, const char* rangeError);

    double value_ = 0.0;
    double default_ = 0.0;
    double scaleConstant_ = 1.0;
    int precision_ = 3;
    bool flag_ = false;
    std::locale locale_;
    CScaledRange<double> range_;
};

} // namespace gui
