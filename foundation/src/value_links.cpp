#include "value_links.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "create_property_value.h"
#include "record_io.h"
#include "scaled_number.h"
#include "sharing_scope.h"

namespace gui {

DWORD linkNumberAsDWord(const IPropertyValue& link)
{
    // A double holds every int and unsigned number exactly.
    return scaled::low32Unsigned(scaled::truncateToInt64(static_cast<double>(link)));
}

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
bool isConstant(const IPropertyValue& value)
{
    const CValueLinks* links = value.valueLinks();
    if (links == nullptr)
        return !value.refersToAParameter();
    return !links->minimum && !links->maximum && !links->scale && !links->offset;
}

CValueLinks::Link loadLink(std::istream& is, const std::locale& loc)
{
    const std::istream::pos_type start = isSharing() ? recordPosition(is) : std::istream::pos_type(-1);
    CValueLinks::Link link(createPropertyValue(is, loc));
    if (start == std::istream::pos_type(-1) || !link || !isConstant(*link))
        return link;
    // Constants repeat across a project's parameters: one object per
    // distinct record, found by the record's own text.
    return shareConstantLink(recordTextSince(is, start), std::move(link));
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

bool IPropertyValue::refersToAParameter() const
{
    const CValueLinks* links = valueLinks();
    if (links == nullptr)
        return false;
    for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
        if (*link && (*link)->refersToAParameter())
            return true;
    return false;
}

void IPropertyValue::addFollowedParameters(std::vector<const CParameter*>& found) const
{
    const CValueLinks* links = valueLinks();
    if (links == nullptr)
        return;
    for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
        if (*link)
            (*link)->addFollowedParameters(found);
}

bool refersToAParameter(const IPropertyValue& value)
{
    return value.refersToAParameter();
}

std::vector<const CParameter*> followedParameters(const IPropertyValue& value)
{
    std::vector<const CParameter*> found;
    value.addFollowedParameters(found);
    return found;
}

CValueLinks* findValueLinks(IPropertyValue* value)
{
    // The links belong to the value, which the caller may change.
    return value != nullptr ? const_cast<CValueLinks*>(value->valueLinks()) : nullptr;
}

} // namespace gui
