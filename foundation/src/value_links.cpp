#include "value_links.h"

#include <stdexcept>
#include <string>

#include "create_property_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_total_type_value.h"
#include "record_io.h"
#include "sharing_scope.h"

namespace gui {

namespace {

void storeLink(std::ostream& os, const std::locale& loc, const CValueLinks::Link& link, std::string_view absentMarker)
{
    if (link)
        link->store(os, loc);
    else
        writeField(os, absentMarker);
}

// A value that refers to no other value: neither a parameter link (which
// its device folder binds to one of its own parameters) nor a value with
// links of its own.
bool isConstant(IPropertyValue& value)
{
    if (dynamic_cast<CPropertyParameterValue*>(&value) != nullptr)
        return false;
    const CValueLinks* links = findValueLinks(&value);
    return links == nullptr || (!links->minimum && !links->maximum && !links->scale && !links->offset);
}

CValueLinks::Link loadLink(std::istream& is, const std::locale& loc)
{
    const std::istream::pos_type start = isSharing() ? is.tellg() : std::istream::pos_type(-1);
    CValueLinks::Link link(createPropertyValue(is, loc));
    if (start == std::istream::pos_type(-1) || !link || !isConstant(*link))
        return link;
    // Constants repeat across a project's parameters: one object per
    // distinct record, found by the record's own text.
    const std::istream::pos_type end = is.tellg();
    if (end == std::istream::pos_type(-1) || end < start)
        return link;
    std::string record(static_cast<std::size_t>(end - start), '\0');
    is.seekg(start);
    is.read(record.data(), static_cast<std::streamsize>(record.size()));
    if (!is || is.tellg() != end)
        throwLoadError("CValueLinks", "the record of a link cannot be read again");
    return shareConstantLink(std::move(record), std::move(link));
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
