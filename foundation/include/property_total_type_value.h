#pragma once

#include <cstdint>
#include <locale>
#include <memory>
#include <string>

#include "iproperty_value.h"
#include "scaled_range.h"

namespace gui {

/// Value of totaliser settings: a running total kept as float64.
///
/// Shown = scale × raw + offset in float64; the scale (1 when absent),
/// offset (0), minimum and maximum may come from links (their double
/// conversions). Assignments store the unscaled number and then throw
/// std::range_error with the text for the argument's type when the number lay
/// outside the stored limits (a NaN counts as below the minimum); a zero
/// scale throws "CPropertyDoubleValue::unscaleValue() -- Can not devide by
/// zero scale factor" before anything is stored. Times are refused both ways.
///
/// The 64-bit conversion is the float64 bit pattern of the shown number,
/// which the __int64 assignment takes back: a total read from a meter and
/// written back arrives unchanged, whatever the scale and offset.
///
/// Record, each field followed by TAB: "CPropertyTotalTypeValue", value,
/// default, maximum, minimum, then the minimum, maximum, scale and offset
/// links, each its own record or "null". Floating fields are written with the
/// fewest digits that read back as the same double; before writing, an
/// infinite value or default becomes the limit on its side and a NaN or
/// denormal one becomes 0, in the object too.
class CPropertyTotalTypeValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyTotalTypeValue";

    /// Value and default 0, limits the lowest and highest finite doubles.
    CPropertyTotalTypeValue();
    /// Value and default `value`, the given limits, no links.
    CPropertyTotalTypeValue(double value, double minimum, double maximum);
    /// Value and default `value` and the four links; the stored limits are
    /// read once from the two limit links, which must both be given.
    CPropertyTotalTypeValue(double value, CValueLinks::Link minimum, CValueLinks::Link maximum, CValueLinks::Link scale,
                            CValueLinks::Link offset);
    /// Copies every field; the copy shares the links.
    CPropertyTotalTypeValue(const CPropertyTotalTypeValue&) = default;
    CPropertyTotalTypeValue& operator=(const CPropertyTotalTypeValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    /// "%f" of the shown number ("." as decimal point).
    operator std::string() const override;
    /// The shown number truncated toward zero, low 32 bits.
    operator int() const override;
    operator float() const override;
    operator double() const override;
    /// The shown number truncated toward zero, low 32 bits.
    operator DWORD() const override;
    /// Throws std::range_error "Cannot convert to
    /// CPropertyTotalTypeValue::operator CTime() const".
    operator CTime() const override;
    /// The float64 bit pattern of the shown number.
    operator std::int64_t() const override;

    /// The 64 bits taken as a float64 number (a shown total).
    CPropertyTotalTypeValue& operator=(std::int64_t rhs) override;
    /// Throws std::logic_error "CPropertyTotalTypeValue::operator = (CTime
    /// rhs) -- Not supported"; nothing changes.
    CPropertyTotalTypeValue& operator=(CTime rhs) override;
    /// The argument as an unsigned number.
    CPropertyTotalTypeValue& operator=(DWORD rhs) override;
    CPropertyTotalTypeValue& operator=(double rhs) override;
    CPropertyTotalTypeValue& operator=(float rhs) override;
    CPropertyTotalTypeValue& operator=(int rhs) override;
    /// One number read from the text with the value's locale. A text that
    /// does not begin with a number throws the range error for CString and
    /// changes nothing.
    CPropertyTotalTypeValue& operator=(const std::string& rhs) override;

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

    /// A double-precision number within its limits and those its registers carry (readTypedNumberOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The number editor for a total.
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
    double getStoredMinimum() const { return range_.storedMinimum(); }
    double getStoredMaximum() const { return range_.storedMaximum(); }
    const std::locale& getLocale() const { return locale_; }
    CValueLinks& links() { return range_.links(); }
    const CValueLinks& links() const { return range_.links(); }

private:
    double shown() const { return scaleValue(value_); }
    void assignChecked(double a, const char* rangeError);

    double value_ = 0.0;
    double default_ = 0.0;
    std::locale locale_;
    CScaledRange<double> range_;
};

} // namespace gui
