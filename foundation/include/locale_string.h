#pragma once

#include <cstddef>
#include <istream>
#include <locale>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "interned_text.h"

namespace persona {

/// A text in one language: the name of its locale ("English", as the
/// description files give it) and the text. The locale name is one shared
/// copy per distinct name while texts use it (a project holds a few, in
/// every text).
///
/// Record: locale name TAB, text TAB. Before writing, every TAB in the text
/// is replaced by a blank, in the object too. A part of the records of the
/// values that hold it, with store and load as an IMemento has them but no
/// virtual table: a project keeps hundreds of thousands of texts.
class CLocaleString {
public:
    CLocaleString();
    CLocaleString(std::string_view localeName, std::string text);

    void store(std::ostream& os, std::locale loc);
    void load(std::istream& is, std::locale loc);

    const std::string& getLocaleName() const { return localeName_.text(); }
    const std::string& getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    friend bool operator==(const CLocaleString& a, const CLocaleString& b)
    {
        return a.localeName_ == b.localeName_ && a.text_ == b.text_;
    }

private:
    gui::CInternedText localeName_; // equal names, equal handles
    std::string text_;
};

/// The position of the first text whose locale name makes a locale equal to
/// `loc` (so the names of one language match each other); 0 when none does.
/// A locale name that makes no locale throws std::runtime_error.
std::size_t indexOfLocale(const std::vector<CLocaleString>& texts, const std::locale& loc);

/// Writes a list of texts: their number, then each text's record (TABs in the
/// texts become blanks, in the list too). Each field is followed by TAB.
void storeLocaleStrings(std::ostream& os, const std::locale& loc, std::vector<CLocaleString>& texts);

/// Writes a list as storeLocaleStrings does, for texts that hold no TAB.
void writeLocaleStrings(std::ostream& os, const std::vector<CLocaleString>& texts);

/// Reads a list written by storeLocaleStrings. A truncated or malformed list,
/// or a count the rest of the stream cannot hold, throws std::runtime_error
/// "<owner>::load -- <reason>".
std::vector<CLocaleString> loadLocaleStrings(std::istream& is, const std::locale& loc, std::string_view owner);

} // namespace persona
