/*
 * Keeps one name per locale key and stores or loads the group as a record: the number, the name
 * count, then pairs of language and name. store and load must agree on that field order. load
 * fills locals and assigns the members last, so an exception from a field reader leaves the group
 * as it was.
 */
#include "parameter_group.h"

#include <stdexcept>
#include <utility>

#include "locale_factory.h"
#include "persona_text.h"
#include "record_io.h"

namespace persona {

namespace {

constexpr const char* kClass = "CParameterGroup";

// Each name in a record takes at least its two TABs.
constexpr std::size_t kMinBytesPerName = 2;

// A language name rejected with a runtime_error becomes the key unchanged, so one unknown locale
// does not fail the whole load.
std::string canonicalOrAsStored(const std::string& languageName)
{
    try {
        return gui::canonicalLocaleName(languageName);
    } catch (const std::runtime_error&) {
        return languageName;
    }
}

} // namespace

void CParameterGroup::addName(const std::locale& loc, std::string name)
{
    names_.try_emplace(gui::localeKey(loc), std::move(name));
}

std::string CParameterGroup::getName(const std::locale& loc) const
{
    const auto found = names_.find(gui::localeKey(loc));
    if (found == names_.end())
        throw std::runtime_error("CParameterGroup::getName -- no name defined for that locale");
    return found->second;
}

void CParameterGroup::store(std::ostream& os, std::locale)
{
    gui::writeIntField(os, number_);
    gui::writeUIntField(os, names_.size());
    for (const auto& [language, name] : names_) {
        detail::writeRecordText(os, language);
        detail::writeRecordText(os, name);
    }
}

void CParameterGroup::load(std::istream& is, std::locale)
{
    const std::int32_t number = gui::readIntField(is, kClass);
    const std::uint32_t count = gui::readCountField(is, kClass, kMinBytesPerName);
    // Loading merges: the copy starts with the names already held, and try_emplace drops a stored
    // name whose key is present.
    std::map<std::string, std::string> names = names_;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string language = gui::readField(is, kClass);
        std::string name = gui::readField(is, kClass);
        names.try_emplace(canonicalOrAsStored(language), std::move(name));
    }
    number_ = number;
    names_ = std::move(names);
}

} // namespace persona
