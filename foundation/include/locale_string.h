#pragma once

#include <string>

#include "imemento.h"

namespace persona {

/// A text in one language: the name of its locale ("English", as the
/// description files give it) and the text.
///
/// Record: locale name TAB, text TAB. Before writing, every TAB in the text
/// is replaced by a blank, in the object too.
class CLocaleString : public gui::IMemento {
public:
    CLocaleString() = default;
    CLocaleString(std::string localeName, std::string text);

    void store(std::ostream& os, std::locale loc) override;
    void load(std::istream& is, std::locale loc) override;

    const std::string& getLocaleName() const { return localeName_; }
    std::string getText() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    friend bool operator==(const CLocaleString& a, const CLocaleString& b)
    {
        return a.localeName_ == b.localeName_ && a.text_ == b.text_;
    }

private:
    std::string localeName_;
    std::string text_;
};

} // namespace persona
