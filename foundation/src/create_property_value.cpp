#include "create_property_value.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "number_text.h"
#include "property_bit_value.h"
#include "property_date_value.h"
#include "property_double_value.h"
#include "property_dword_value.h"
#include "property_enumerated_string_value.h"
#include "property_float_value.h"
#include "property_int_value.h"
#include "property_parameter_value.h"
#include "property_settling_date_value.h"
#include "property_string_value.h"
#include "property_total_type_value.h"
#include "record_io.h"

namespace gui {
namespace {

using Maker = std::shared_ptr<IPropertyValue> (*)();

template <typename Value>
std::shared_ptr<IPropertyValue> make()
{
    return std::make_shared<Value>();
}

struct ValueClass {
    std::string_view name;
    Maker make;
};

// Every value class that a record can name, in the order names are tried.
// To add a class: include its header above and add its line here.
const ValueClass kValueClasses[] = {
    {CPropertyBitValue::kClassName, &make<CPropertyBitValue>},
    {CPropertyDateValue::kClassName, &make<CPropertyDateValue>},
    {CPropertySettlingDateValue::kClassName, &make<CPropertySettlingDateValue>},
    {CPropertyEnumeratedStringValue::kClassName, &make<CPropertyEnumeratedStringValue>},
    {CPropertyStringValue::kClassName, &make<CPropertyStringValue>},
    // Scaled numbers and parameter links.
    {CPropertyDoubleValue::kClassName, &make<CPropertyDoubleValue>},
    {CPropertyDWordValue::kClassName, &make<CPropertyDWordValue>},
    {CPropertyFloatValue::kClassName, &make<CPropertyFloatValue>},
    {CPropertyIntValue::kClassName, &make<CPropertyIntValue>},
    {CPropertyTotalTypeValue::kClassName, &make<CPropertyTotalTypeValue>},
    {CPropertyParameterValue::kClassName, &make<CPropertyParameterValue>},
};

// How deep value records are nested in the load now running on this thread.
thread_local int t_nesting = 0;

class NestingGuard {
public:
    NestingGuard()
    {
        if (t_nesting >= kMaxValueNesting)
            throw std::runtime_error("IPropertyValue::load -- values nested more than " +
                                     std::to_string(kMaxValueNesting) + " deep");
        ++t_nesting;
    }
    ~NestingGuard() { --t_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

} // namespace

std::shared_ptr<IPropertyValue> newPropertyValue(std::string_view className)
{
    // Records written by the program spell the names exactly, and mark an
    // absent link "Zero" or "null" (no class): both are tried first, as
    // they are much cheaper than a comparison without case.
    if (className == "Zero" || className == "null")
        return nullptr;
    for (const auto& entry : kValueClasses)
        if (className == entry.name)
            return entry.make();
    for (const auto& entry : kValueClasses)
        if (equalsIgnoreCase(className, entry.name))
            return entry.make();
    return nullptr;
}

std::shared_ptr<IPropertyValue> createPropertyValue(std::istream& is, std::locale loc)
{
    const std::string className = readField(is, "IPropertyValue");
    auto value = newPropertyValue(className);
    if (value) {
        const NestingGuard guard;
        value->load(is, loc);
    }
    return value;
}

} // namespace gui
