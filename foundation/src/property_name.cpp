#include "property_name.h"

#include <array>

#include "interned_text.h"

namespace gui {
namespace {

// The names the description builder, the device folders and the transfers
// give: found without a lock, and most texts a project file holds.
const std::array<std::string, 18>& modelNames()
{
    static const std::array<std::string, 18> names = {"",
                                                      "DRIVE ALIAS",
                                                      "Data Format",
                                                      "Data Type",
                                                      "Description",
                                                      "Factory Default Read",
                                                      "Factory Setup",
                                                      "Hide",
                                                      "ID",
                                                      "Max",
                                                      "Min",
                                                      "Modbus Register",
                                                      "Name",
                                                      "Setup 1",
                                                      "Setup 2",
                                                      "Setup 3",
                                                      "Setup 4",
                                                      "Unit"};
    return names;
}

const std::string* interned(std::string_view name)
{
    // The lengths tell most names apart before any text is compared.
    for (const std::string& known : modelNames())
        if (known.size() == name.size() && known == name)
            return &known;
    return &internedText(name);
}

} // namespace

CPropertyName::CPropertyName() : text_(&modelNames().front()) {}

CPropertyName::CPropertyName(std::string_view name) : text_(interned(name)) {}

} // namespace gui
