#pragma once

#include <string>

#include "iproperty_value.h"

namespace gui {

/// Value of coil parameters: one bit, shown as "0" or "1", with a default.
///
/// Record, each field followed by TAB: "CPropertyBitValue", the text, the bit
/// (0/1), the default bit (0/1).
class CPropertyBitValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyBitValue";

    /// Bit and default clear.
    CPropertyBitValue();
    /// Bit and default both `bit`.
    explicit CPropertyBitValue(bool bit);
    CPropertyBitValue(const CPropertyBitValue&) = default;
    CPropertyBitValue& operator=(const CPropertyBitValue&) = default;

    void store(std::ostream& os, std::locale loc) override;
    /// The text is taken as it stands, without checking it against the bit.
    void load(std::istream& is, std::locale loc) override;

    operator std::string() const override { return text_; }
    operator int() const override { return bit_ ? 1 : 0; }
    operator float() const override { return bit_ ? 1.0F : 0.0F; }
    operator double() const override { return bit_ ? 1.0 : 0.0; }
    operator DWORD() const override { return bit_ ? 1U : 0U; }
    operator CTime() const override { return CTime(bit_ ? 1 : 0); }
    operator std::int64_t() const override { return bit_ ? 1 : 0; }

    CPropertyBitValue& operator=(std::int64_t rhs) override;
    /// Throws std::range_error: a time is no bit.
    CPropertyBitValue& operator=(CTime rhs) override;
    CPropertyBitValue& operator=(DWORD rhs) override;
    CPropertyBitValue& operator=(double rhs) override;
    CPropertyBitValue& operator=(float rhs) override;
    CPropertyBitValue& operator=(int rhs) override;
    /// atoi of the text not 0.
    CPropertyBitValue& operator=(const std::string& rhs) override;

    void resetToDefault() override;
    bool isDefault() const override { return bit_ == default_; }
    void setLocale(std::locale loc) override;

    void setDefault(int value) override { default_ = value != 0; }
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override { default_ = value != 0; }

    void detachReferences() override {}
    std::unique_ptr<IPropertyValue> clone() const override;

    /// "0" or "1" (readTypedBit).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The list of "0" and "1".
    ValueEditor editorFor(IParameter& parameter) const override;

    bool getBit() const { return bit_; }
    bool getDefaultBit() const { return default_; }

private:
    void setBit(bool bit);

    std::string text_ = "0";
    bool bit_ = false;
    bool default_ = false;
    std::locale locale_;
};

} // namespace gui
