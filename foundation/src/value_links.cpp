#include "value_links.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "create_property_value.h"
#include "parameter.h"
#include "property.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_total_type_value.h"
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
bool isConstant(IPropertyValue& value)
{
    if (dynamic_cast<const CPropertyParameterValue*>(&value) != nullptr)
        return false;
    const CValueLinks* links = findValueLinks(&value);
    return links == nullptr || (!links->minimum && !links->maximum && !links->scale && !links->offset);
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

namespace {

// What a value class is to the links: asked for every property of a load,
// several times, so it is told once per class.
enum class LinkKind {
    None,
    Parameter,
    Int,
    DWord,
    Float,
    Double,
    TotalType
};

LinkKind linkKindOfClass(const IPropertyValue& value)
{
    if (dynamic_cast<const CPropertyParameterValue*>(&value) != nullptr)
        return LinkKind::Parameter;
    if (dynamic_cast<const CPropertyIntValue*>(&value) != nullptr)
        return LinkKind::Int;
    if (dynamic_cast<const CPropertyDWordValue*>(&value) != nullptr)
        return LinkKind::DWord;
    if (dynamic_cast<const CPropertyFloatValue*>(&value) != nullptr)
        return LinkKind::Float;
    if (dynamic_cast<const CPropertyDoubleValue*>(&value) != nullptr)
        return LinkKind::Double;
    if (dynamic_cast<const CPropertyTotalTypeValue*>(&value) != nullptr)
        return LinkKind::TotalType;
    return LinkKind::None;
}

// The kind of the value's class, kept per class on each thread, known by
// the address of its type information: a handful of classes exist.
LinkKind linkKindOf(const IPropertyValue& value)
{
    struct Known {
        const std::type_info* type;
        LinkKind kind;
    };
    thread_local std::vector<Known> known;
    const std::type_info* type = &typeid(value);
    for (const Known& entry : known)
        if (entry.type == type)
            return entry.kind;
    const LinkKind kind = linkKindOfClass(value);
    known.push_back({type, kind});
    return kind;
}

} // namespace

bool refersToAParameter(const IPropertyValue& value)
{
    switch (linkKindOf(value)) {
    case LinkKind::None:
        return false;
    case LinkKind::Parameter:
        return true;
    default:
        break;
    }
    // Only looked at: the links are read, never changed.
    const CValueLinks* links = findValueLinks(const_cast<IPropertyValue*>(&value));
    for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
        if (*link && refersToAParameter(**link))
            return true;
    return false;
}

namespace {

void addFollowedParameters(const IPropertyValue& value, std::vector<const CParameter*>& found)
{
    switch (linkKindOf(value)) {
    case LinkKind::None:
        return;
    case LinkKind::Parameter: {
        const auto& link = static_cast<const CPropertyParameterValue&>(value);
        const CParameter* parameter = link.boundParameter();
        // Each parameter once: a link that leads back to a parameter already
        // found (a cycle of links) ends the walk there.
        if (parameter == nullptr || std::find(found.begin(), found.end(), parameter) != found.end())
            return;
        found.push_back(parameter);
        const CProperty* linked = parameter->findProperty(link.getPropertyName());
        if (linked != nullptr && linked->peekValue() != nullptr)
            addFollowedParameters(*linked->peekValue(), found);
        return;
    }
    default:
        break;
    }
    const CValueLinks* links = findValueLinks(const_cast<IPropertyValue*>(&value));
    for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
        if (*link)
            addFollowedParameters(**link, found);
}

} // namespace

std::vector<const CParameter*> followedParameters(const IPropertyValue& value)
{
    std::vector<const CParameter*> found;
    addFollowedParameters(value, found);
    return found;
}

CValueLinks* findValueLinks(IPropertyValue* value)
{
    if (value == nullptr)
        return nullptr;
    // The kind was told by a dynamic_cast to the very class cast to here.
    switch (linkKindOf(*value)) {
    case LinkKind::Int:
        return &static_cast<CPropertyIntValue*>(value)->links();
    case LinkKind::DWord:
        return &static_cast<CPropertyDWordValue*>(value)->links();
    case LinkKind::Float:
        return &static_cast<CPropertyFloatValue*>(value)->links();
    case LinkKind::Double:
        return &static_cast<CPropertyDoubleValue*>(value)->links();
    case LinkKind::TotalType:
        return &static_cast<CPropertyTotalTypeValue*>(value)->links();
    case LinkKind::None:
    case LinkKind::Parameter:
        break;
    }
    return nullptr;
}

} // namespace gui
