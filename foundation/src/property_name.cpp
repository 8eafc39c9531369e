/*
 * Gives each property name its interned text, preferring a fixed table of common names over a new
 * CInternedText. Both constructors draw on that table: the default one takes its first entry, the
 * other searches it through interned.
 */
#include "property_name.h"

#include <array>

#include "interned_text.h"

namespace gui {
namespace {

// The names the description builder, the device folders and the transfers
// give: found without a lock, and most texts a project file holds.
const std::array<CInternedText, 18>& modelNames()
{
    // The empty name must stay first, because the default constructor takes front(). A new name
    // also needs a larger array size, here and in the return type. The table is built on first
    // use, and the language guarantees that threads arriving together build it once.
    static const std::array<CInternedText, 18> names = {CInternedText::permanent(""),
                                                        CInternedText::permanent("DRIVE ALIAS"),
                                                        CInternedText::permanent("Data Format"),
                                                        CInternedText::permanent("Data Type"),
                                                        CInternedText::permanent("Description"),
                                                        CInternedText::permanent("Factory Default Read"),
                                                        CInternedText::permanent("Factory Setup"),
                                                        CInternedText::permanent("Hide"),
                                                        CInternedText::permanent("ID"),
                                                        CInternedText::permanent("Max"),
                                                        CInternedText::permanent("Min"),
                                                        CInternedText::permanent("Modbus Register"),
                                                        CInternedText::permanent("Name"),
                                                        CInternedText::permanent("Setup 1"),
                                                        CInternedText::permanent("Setup 2"),
                                                        CInternedText::permanent("Setup 3"),
                                                        CInternedText::permanent("Setup 4"),
                                                        CInternedText::permanent("Unit")};
    return names;
}

// A plain scan in table order: "Min" is compared as text only with the names of three characters
// before it and with itself, so "Max" is tried and "Hide" is passed over.
CInternedText interned(std::string_view name)
{
    // The lengths tell most names apart before any text is compared.
    for (const CInternedText& known : modelNames())
        if (known.text().size() == name.size() && known.text() == name)
            return known;
    // Names outside the table still work; they are interned from the given text.
    return CInternedText(name);
}

} // namespace

// Shares the table's empty entry, so a default name needs no search.
CPropertyName::CPropertyName() : text_(modelNames().front()) {}

CPropertyName::CPropertyName(std::string_view name) : text_(interned(name)) {}

} // namespace gui
