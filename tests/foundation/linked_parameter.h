#pragma once

#include <memory>
#include <string>

#include "parameter.h"
#include "property.h"
#include "property_parameter_value.h"
#include "property_string_value.h"

namespace calvora_test {

/// A parameter with an "ID" and a "Setup 1" holding `setup`, as the values'
/// links find them.
inline std::unique_ptr<gui::CParameter> makeParameter(const std::string& id, std::unique_ptr<gui::IPropertyValue> setup)
{
    auto parameter = std::make_unique<gui::CParameter>(-1, true, 1);
    parameter->addProperty(gui::CProperty("ID", std::make_unique<gui::CPropertyStringValue>(id, 0, 16), 0, false));
    parameter->addProperty(gui::CProperty("Setup 1", std::move(setup), 1, false));
    return parameter;
}

/// A link to `parameter`'s "Setup 1".
inline std::shared_ptr<gui::IPropertyValue> linkTo(gui::CParameter& parameter)
{
    return std::make_shared<gui::CPropertyParameterValue>(&parameter, "Setup 1");
}

} // namespace calvora_test
