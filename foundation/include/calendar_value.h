#pragma once

#include <locale>
#include <string>

#include "iproperty_value.h"

namespace gui {

/// What the date and the settling-date values share: a point in time (64-bit
/// seconds since the epoch) with the text it is shown as, the default time
/// and the set flag, their record, and a default that only construction and
/// loading set. The derived class says how a time is shown (formatTime) and
/// what its numeric conversions and assignments do.
///
/// Record, each field followed by TAB: the class name, the time count, the
/// default time count, the set flag (0/1).
class CCalendarValue : public IPropertyValue {
public:
    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    operator std::string() const override { return text_; }
    operator CTime() const override { return value_; }

    void resetToDefault() override { setValue(default_); }
    bool isDefault() const override { return value_ == default_; }
    void setLocale(std::locale loc) override { locale_ = loc; }

    /// Each form throws std::logic_error with the class name.
    void setDefault(int value) override;
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override;

    void detachReferences() override {}

    CTime getDefault() const { return default_; }

protected:
    /// `className` is the record's first field and the text of the
    /// setDefault errors; `text` is what the value is shown as.
    CCalendarValue(const char* className, CTime time, std::string text, bool set, std::locale loc);
    CCalendarValue(const CCalendarValue&) = default;
    CCalendarValue& operator=(const CCalendarValue&) = default;

    /// The text a time is shown as.
    virtual std::string formatTime(CTime time) const = 0;
    /// Takes `time` and shows it through formatTime.
    void setValue(CTime time);
    CTime value() const { return value_; }

private:
    const char* className_;
    CTime value_;
    CTime default_;
    std::string text_;
    bool set_;
    std::locale locale_;
};

} // namespace gui
