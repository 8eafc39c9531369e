/*
 * Builds parameters for tests out of text properties. textProperty makes one property,
 * meterParameter puts the fixed ones and the given setups together, and holdingParameter calls it
 * with ready values.
 */
#include "meter_parameter.h"

#include <memory>

#include "property_string_value.h"

namespace calvora::test {

gui::CProperty textProperty(const std::string& name, const std::string& text)
{
    return gui::CProperty(name, std::make_unique<gui::CPropertyStringValue>(text, 0, 40), 1, true);
}

gui::CParameter meterParameter(const std::string& id, const std::string& registerNumber, int dataType,
                               const std::map<std::string, std::string>& setups)
{
    gui::CParameter parameter;
    parameter.setDataType(dataType);
    parameter.addProperty(textProperty("ID", id));
    parameter.addProperty(textProperty("Modbus Register", registerNumber));
    parameter.addProperty(textProperty("DRIVE ALIAS", "\\root\\Project\\Meter 1"));
    // The map yields the setups sorted by name, not in the order written: "Setup 10" is added
    // before "Setup 2".
    for (const auto& [name, value] : setups)
        parameter.addProperty(textProperty(name, value));
    return parameter;
}

gui::CParameter holdingParameter()
{
    return meterParameter("5", "400018", gui::CParameter::kUint16, {{"Setup 1", "0"}});
}

} // namespace calvora::test
