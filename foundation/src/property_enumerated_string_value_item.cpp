#include "property_enumerated_string_value_item.h"

#include <iterator>
#include <stdexcept>
#include <utility>

#include "application_locale.h"
#include "locale_factory.h"
#include "record_io.h"

namespace gui {
namespace {

constexpr const char* kClass = "CPropertyEnumeratedStringValueItem";

} // namespace

CPropertyEnumeratedStringValueItem::CPropertyEnumeratedStringValueItem() : locale_(applicationLocale()) {}

CPropertyEnumeratedStringValueItem::CPropertyEnumeratedStringValueItem(int key, const std::string& text)
    : key_(key), locale_(applicationLocale())
{
    texts_.emplace_back(localeKey(locale_), text);
    chooseText();
}

CPropertyEnumeratedStringValueItem::CPropertyEnumeratedStringValueItem(int key,
                                                                       const std::vector<persona::CLocaleString>& texts)
    : key_(key), texts_(texts), locale_(applicationLocale())
{
    chooseText();
}

void CPropertyEnumeratedStringValueItem::chooseText()
{
    index_ = static_cast<int>(persona::indexOfLocale(texts_, locale_));
}

void CPropertyEnumeratedStringValueItem::setLocale(std::locale loc)
{
    if (loc == locale_)
        return;
    if (texts_.empty())
        throw std::runtime_error("CPropertyEnumeratedStringValueItem has no strings");
    // Choose on a copy: a text whose locale name makes no locale throws and
    // leaves the item as it was.
    CPropertyEnumeratedStringValueItem chosen(*this);
    chosen.locale_ = loc;
    chosen.chooseText();
    *this = std::move(chosen);
}

std::string CPropertyEnumeratedStringValueItem::getText() const
{
    if (texts_.empty())
        return {};
    return texts_[static_cast<std::size_t>(index_)].getText();
}

void CPropertyEnumeratedStringValueItem::store(std::ostream& os, std::locale loc)
{
    persona::storeLocaleStrings(os, loc, texts_);
    writeIntField(os, key_);
}

void CPropertyEnumeratedStringValueItem::load(std::istream& is, std::locale loc)
{
    // Loaded texts are added to those the item has.
    std::vector<persona::CLocaleString> texts = texts_;
    auto loaded = persona::loadLocaleStrings(is, loc, kClass);
    texts.insert(texts.end(), std::make_move_iterator(loaded.begin()), std::make_move_iterator(loaded.end()));
    const int key = readIntField(is, kClass);
    texts_ = std::move(texts);
    key_ = key;
    // The index stays where it was, as long as it still names a text.
    if (static_cast<std::size_t>(index_) >= texts_.size())
        index_ = 0;
}

} // namespace gui
