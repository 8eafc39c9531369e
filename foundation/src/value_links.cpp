#include "value_links.h"

#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_total_type_value.h"
#include "record_io.h"

namespace gui {

namespace {

void storeLink(std::ostream& os, const std::locale& loc, const CValueLinks::Link& link, std::string_view absentMarker)
{
    if (link)
        link->store(os, loc);
    else
        writeField(os, absentMarker);
}

CValueLinks::Link loadLink(std::istream& is, const std::locale& loc)
{
    return CValueLinks::Link(createPropertyValue(is, loc));
}

} // namespace

void CValueLinks::requireLimitLinks(std::string_view owner) const
{
    if (minimum && maximum)
        return;
    std::string text(owner);
    text += "::";
    text += owner;
    text += " -- both limit links are required";
    throw std::invalid_argument(text);
}

void CValueLinks::detach() noexcept
{
    minimum.reset();
    maximum.reset();
    scale.reset();
    offset.reset();
}

void CValueLinks::store(std::ostream& os, const std::locale& loc, std::string_view absentMarker) const
{
    storeLink(os, loc, minimum, absentMarker);
    storeLink(os, loc, maximum, absentMarker);
    storeLink(os, loc, scale, absentMarker);
    storeLink(os, loc, offset, absentMarker);
}

void CValueLinks::load(std::istream& is, const std::locale& loc)
{
    CValueLinks loaded;
    loaded.minimum = loadLink(is, loc);
    loaded.maximum = loadLink(is, loc);
    loaded.scale = loadLink(is, loc);
    loaded.offset = loadLink(is, loc);
    *this = std::move(loaded);
}

CValueLinks* findValueLinks(IPropertyValue* value)
{
    if (auto* v = dynamic_cast<CPropertyIntValue*>(value))
        return &v->links();
    if (auto* v = dynamic_cast<CPropertyDWordValue*>(value))
        return &v->links();
    if (auto* v = dynamic_cast<CPropertyFloatValue*>(value))
        return &v->links();
    if (auto* v = dynamic_cast<CPropertyDoubleValue*>(value))
        return &v->links();
    if (auto* v = dynamic_cast<CPropertyTotalTypeValue*>(value))
        return &v->links();
    return nullptr;
}

} // namespace gui
