#include "value_links.h"

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "create_property_value.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_enumerated_string_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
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

bool refersToAParameter(const IPropertyValue& value)
{
    // Asked for every loaded value: the classes without links are known by
    // their exact type at once.
    const std::type_info& type = typeid(value);
    if (type == typeid(CPropertyStringValue) || type == typeid(CPropertyEnumeratedStringValue) ||
        type == typeid(CPropertyBitValue) || type == typeid(CPropertyDateValue) ||
        type == typeid(CPropertySettlingDateValue))
        return false;
    if (dynamic_cast<const CPropertyParameterValue*>(&value) != nullptr)
        return true;
    // Only looked at: the links are read, never changed.
    const CValueLinks* links = findValueLinks(const_cast<IPropertyValue*>(&value));
    if (links == nullptr)
        return false;
    for (const CValueLinks::Link* link : {&links->minimum, &links->maximum, &links->scale, &links->offset})
        if (*link && refersToAParameter(**link))
            return true;
    return false;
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
