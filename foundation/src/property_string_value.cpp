/*
 * Keeps one text per locale together with a default text, and reads and writes the one picked by
 * index_. The texts sit in a shared object that is replaced and not edited: each change copies it,
 * alters the copy and points texts_ at the result. index_ is valid only for the list it was chosen
 * from, so whoever installs another list must choose again. With an empty list, reading falls back
 * to the default text. Numbers are converted to text on assignment and parsed again on each
 * numeric read.
 */
#include "property_string_value.h"

#include <stdexcept>
#include <utility>

#include "application_locale.h"
#include "locale_factory.h"
#include "number_text.h"
#include "record_io.h"
#include "scaled_number.h"
#include "typed_value_check.h"

namespace gui {

CPropertyStringValue::CPropertyStringValue() : locale_(applicationLocale()), texts_(noStringTexts()) {}

// The text becomes both the default and the only localized text, so the value starts out as its
// own default. The initializer of texts_ reads locale_, so the class has to declare locale_ before
// texts_.
CPropertyStringValue::CPropertyStringValue(const std::string& text, int minLength, int maxLength)
    : maxLength_(maxLength), minLength_(minLength), locale_(applicationLocale()),
      texts_(shareTexts(CStringTexts{text, {persona::CLocaleString(localeKey(locale_), text)}}))
{
    chooseText();
}

// The default text starts empty here, so resetToDefault blanks the current text until a default is
// set.
CPropertyStringValue::CPropertyStringValue(const std::vector<persona::CLocaleString>& texts, int minLength,
                                           int maxLength)
    : maxLength_(maxLength), minLength_(minLength), locale_(applicationLocale()),
      texts_(shareTexts(CStringTexts{std::string(), texts}))
{
    chooseText();
}

// The first text whose locale equals the value's locale becomes current; the
// first text when none does (or when there are none).
void CPropertyStringValue::chooseText()
{
    index_ = static_cast<int>(persona::indexOfLocale(texts_->texts, locale_));
}

void CPropertyStringValue::setLocale(std::locale loc)
{
    // An equal locale leaves index_ untouched, so this call does not repair an index after the
    // list itself was exchanged.
    if (loc == locale_)
        return;
    locale_ = loc;
    chooseText();
}

void CPropertyStringValue::blankTabs()
{
    auto hasTab = [](const std::string& text) { return text.find('\t') != std::string::npos; };
    bool any = hasTab(texts_->defaultText);
    for (const persona::CLocaleString& text : texts_->texts)
        any = any || hasTab(text.getText());
    // Without a TAB the shared object stays in use and nothing is copied.
    if (!any)
        return;
    CStringTexts blanked = *texts_;
    replaceTabs(blanked.defaultText);
    for (persona::CLocaleString& text : blanked.texts) {
        std::string blankedText = text.getText();
        replaceTabs(blankedText);
        text.setText(std::move(blankedText));
    }
    texts_ = shareTexts(std::move(blanked));
}

void CPropertyStringValue::store(std::ostream& os, std::locale)
{
    // The value keeps the blanks, as a record read back would have them.
    blankTabs();
    // The fields are the class name, the localized texts and the default text. load starts reading
    // at the localized texts, so the name must have been consumed before it is called.
    writeField(os, kClassName);
    persona::writeLocaleStrings(os, texts_->texts);
    writeField(os, texts_->defaultText);
}

void CPropertyStringValue::load(std::istream& is, std::locale loc)
{
    constexpr const char* kClass = "CPropertyStringValue";
    std::vector<persona::CLocaleString> texts = persona::loadLocaleStrings(is, loc, kClass);
    std::string defaultText = readField(is, kClass);

    // Choose the current text on a copy, so that a text with an unusable
    // locale name fails the load without changing this value.
    CPropertyStringValue loaded(*this);
    loaded.texts_ = shareTexts(CStringTexts{std::move(defaultText), std::move(texts)});
    // The copied index may lie beyond the end of the new list, and setLocale returns early when
    // loc equals the copied locale. Index 0 is the starting point that suits both cases.
    loaded.index_ = 0;
    try {
        loaded.setLocale(loc);
    } catch (const std::runtime_error& error) {
        // Reports the failure in the same form as a malformed field, with this class named as the
        // owner.
        throwLoadError(kClass, error.what());
    }
    *this = std::move(loaded);
}

CPropertyStringValue::operator std::string() const
{
    if (texts_->texts.empty())
        return texts_->defaultText;
    return texts_->texts[static_cast<std::size_t>(index_)].getText();
}

std::string CPropertyStringValue::textIn(const std::locale& loc) const
{
    if (texts_->texts.empty())
        return texts_->defaultText;
    // For the value's own locale the stored index saves the search. Another locale is looked up
    // for this call alone and leaves the current text as it is.
    const std::size_t index =
        loc == locale_ ? static_cast<std::size_t>(index_) : persona::indexOfLocale(texts_->texts, loc);
    return texts_->texts[index].getText();
}

CPropertyStringValue::operator int() const
{
    return textToInt(operator std::string());
}

CPropertyStringValue::operator float() const
{
    return static_cast<float>(textToDouble(operator std::string()));
}

CPropertyStringValue::operator double() const
{
    return textToDouble(operator std::string());
}

// DWORD, 64-bit and time conversions read the text as a 32-bit long.
CPropertyStringValue::operator DWORD() const
{
    // A negative number wraps around: the text "-1" gives 4294967295.
    return static_cast<DWORD>(textToInt(operator std::string()));
}

CPropertyStringValue::operator CTime() const
{
    return CTime(textToInt(operator std::string()));
}

CPropertyStringValue::operator std::int64_t() const
{
    return textToInt(operator std::string());
}

// Changes make a new texts object: copies of this value keep the old one.
void CPropertyStringValue::setCurrentText(std::string text)
{
    CStringTexts changed = *texts_;
    if (changed.texts.empty()) {
        // A value without texts gets its first text in its own language.
        changed.texts.emplace_back(localeKey(locale_), std::move(text));
        texts_ = std::make_shared<const CStringTexts>(std::move(changed));
        index_ = 0;
        return;
    }
    // Only the current locale's text changes; the other languages and the default text are carried
    // over from the copy.
    changed.texts[static_cast<std::size_t>(index_)].setText(std::move(text));
    texts_ = std::make_shared<const CStringTexts>(std::move(changed));
}

void CPropertyStringValue::setDefaultText(std::string text)
{
    CStringTexts changed = *texts_;
    changed.defaultText = std::move(text);
    texts_ = std::make_shared<const CStringTexts>(std::move(changed));
}

CPropertyStringValue& CPropertyStringValue::operator=(std::int64_t rhs)
{
    // The low 32 bits, signed.
    setCurrentText(formatSigned(scaled::low32(rhs)));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(CTime rhs)
{
    setCurrentText(formatSigned(rhs.getTime()));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(DWORD rhs)
{
    setCurrentText(formatUnsigned(rhs));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(double rhs)
{
    setCurrentText(formatFixed(rhs));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(float rhs)
{
    setCurrentText(formatFixed(static_cast<double>(rhs)));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(int rhs)
{
    // Written unsigned: -1 gives 4294967295.
    setCurrentText(formatUnsigned(static_cast<std::uint32_t>(rhs)));
    return *this;
}

CPropertyStringValue& CPropertyStringValue::operator=(const std::string& rhs)
{
    setCurrentText(rhs);
    return *this;
}

void CPropertyStringValue::resetToDefault()
{
    // Overwrites the current locale's text only. An empty list needs no work, because reading it
    // already gives the default text, and setting a text would create an entry.
    if (!texts_->texts.empty())
        setCurrentText(texts_->defaultText);
}

bool CPropertyStringValue::isDefault() const
{
    return operator std::string() == texts_->defaultText;
}

void CPropertyStringValue::setDefault(int value)
{
    // Written signed, unlike the int assignment: -1 gives "-1" here.
    setDefaultText(formatSigned(value));
}

void CPropertyStringValue::setDefault(std::string value)
{
    setDefaultText(std::move(value));
}

void CPropertyStringValue::setDefault(double value)
{
    setDefaultText(formatFixed(value));
}

void CPropertyStringValue::setDefault(float value)
{
    setDefaultText(formatFixed(static_cast<double>(value)));
}

void CPropertyStringValue::setDefault(DWORD value)
{
    setDefaultText(formatUnsigned(value));
}

std::unique_ptr<IPropertyValue> CPropertyStringValue::clone() const
{
    return std::make_unique<CPropertyStringValue>(*this);
}

TypedValueReading CPropertyStringValue::readTypedText(IParameter& parameter, const CProperty&,
                                                      const std::string& text) const
{
    return readTypedTextOf(parameter, text);
}

ValueEditor CPropertyStringValue::editorFor(IParameter&) const
{
    return ValueEditor::Text;
}

std::optional<int> CPropertyStringValue::maxTextLength() const
{
    // Zero or a negative length means no limit. The limit is only reported here; setCurrentText
    // does not shorten a text to it.
    if (maxLength_ <= 0)
        return std::nullopt;
    return maxLength_;
}

} // namespace gui
