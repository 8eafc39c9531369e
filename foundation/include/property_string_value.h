#pragma once

#include <string>
#include <vector>

#include "iproperty_value.h"
#include "locale_string.h"
#include "sharing_scope.h"

namespace gui {

/// Value of text properties: a list of texts in several languages, of which
/// the one whose locale equals the value's locale is the current text, and a
/// default text.
///
/// Record, each field followed by TAB: "CPropertyStringValue", the number of
/// texts, each text's locale-string record, the default text. TABs in the
/// texts are replaced by blanks before writing.
///
/// A value without texts (default-constructed, or loaded from a record with
/// no texts) shows its default text; an assignment gives it a first text in
/// the value's language.
///
/// The texts and the default are one shared, never-changing object
/// (CStringTexts): copies share it, and a change makes the changed value a
/// new one, so a copy never sees its original's changes nor the other way.
class CPropertyStringValue : public IPropertyValue {
public:
    static constexpr const char* kClassName = "CPropertyStringValue";

    /// No texts, empty default, application locale, lengths 0.
    CPropertyStringValue();
    /// One text in the application locale's language, which is also the default.
    CPropertyStringValue(const std::string& text, int minLength, int maxLength);
    /// The given texts, an empty default; the current text is chosen by locale.
    CPropertyStringValue(const std::vector<persona::CLocaleString>& texts, int minLength, int maxLength);

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    operator std::string() const override;
    operator int() const override;
    operator float() const override;
    operator double() const override;
    operator DWORD() const override;
    operator CTime() const override;
    operator std::int64_t() const override;

    CPropertyStringValue& operator=(std::int64_t rhs) override;
    CPropertyStringValue& operator=(CTime rhs) override;
    CPropertyStringValue& operator=(DWORD rhs) override;
    CPropertyStringValue& operator=(double rhs) override;
    CPropertyStringValue& operator=(float rhs) override;
    CPropertyStringValue& operator=(int rhs) override;
    CPropertyStringValue& operator=(const std::string& rhs) override;
    CPropertyStringValue& operator=(const CPropertyStringValue&) = default;
    CPropertyStringValue(const CPropertyStringValue&) = default;

    void resetToDefault() override;
    bool isDefault() const override;
    /// When `loc` differs from the value's locale: takes it and makes the first
    /// text whose locale equals it current (the first text when none does).
    void setLocale(std::locale loc) override;

    void setDefault(int value) override;
    void setDefault(std::string value) override;
    void setDefault(double value) override;
    void setDefault(float value) override;
    void setDefault(DWORD value) override;

    void detachReferences() override {}
    std::unique_ptr<IPropertyValue> clone() const override;

    /// A trimmed text within the parameter's "Max" (readTypedTextOf).
    TypedValueReading readTypedText(IParameter& parameter, const CProperty& setup,
                                    const std::string& text) const override;
    /// The text editor.
    ValueEditor editorFor(IParameter& parameter) const override;
    /// The maximum length given at construction; none when it is 0 or less,
    /// which sets no maximum.
    std::optional<int> maxTextLength() const override;

    int getMinLength() const { return minLength_; }
    int getMaxLength() const { return maxLength_; }
    const std::string& getDefaultText() const { return texts_->defaultText; }
    const std::vector<persona::CLocaleString>& getTexts() const { return texts_->texts; }
    const std::locale& getLocale() const { return locale_; }
    /// The text the value shows once it has the locale `loc`, without
    /// changing the value.
    std::string textIn(const std::locale& loc) const;

private:
    void chooseText();
    void setCurrentText(std::string text);
    void setDefaultText(std::string text);
    /// Blanks for TABs in the texts, so the record stays readable.
    void blankTabs();

    int maxLength_ = 0;
    int minLength_ = 0;
    std::locale locale_;
    int index_ = 0;
    SharedStringTexts texts_;
};

} // namespace gui
