#pragma once

#include <locale>
#include <string>
#include <vector>

#include "imemento.h"
#include "locale_string.h"

namespace gui {

/// One item of an enumeration: a key, the code the device sends and takes,
/// and its texts in several languages, of which the one whose locale equals
/// the item's locale is the current text.
///
/// Record, each field followed by TAB: the number of texts, each text's
/// locale-string record, the key.
class CPropertyEnumeratedStringValueItem : public IMemento {
public:
    /// Key 0, no texts, application locale.
    CPropertyEnumeratedStringValueItem();
    /// One text in the application locale's language.
    CPropertyEnumeratedStringValueItem(int key, const std::string& text);
    /// The given texts; the current text is chosen by locale.
    CPropertyEnumeratedStringValueItem(int key, const std::vector<persona::CLocaleString>& texts);

    void store(std::ostream& os, std::locale loc) override;
    /// Reads texts and key; the current text is not chosen again, so a loaded
    /// item shows its first text until its locale changes.
    void load(std::istream& is, std::locale loc) override;

    int getKey() const { return key_; }
    /// The current text; empty for an item without texts.
    std::string getText() const;
    const std::vector<persona::CLocaleString>& getTexts() const { return texts_; }
    const std::locale& getLocale() const { return locale_; }

    /// When `loc` differs from the item's locale: takes it and makes the first
    /// text whose locale equals it current (the first text when none does).
    /// An item without texts throws std::runtime_error
    /// "CPropertyEnumeratedStringValueItem has no strings".
    void setLocale(std::locale loc);

private:
    void chooseText();

    int key_ = 0;
    std::vector<persona::CLocaleString> texts_;
    std::locale locale_;
    int index_ = 0;
};

} // namespace gui
