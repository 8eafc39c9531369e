#pragma once

#include <map>
#include <string>

#include "parameter.h"
#include "property.h"

namespace calvora::test {

/// A property holding a text, as a device folder's parameters hold it.
gui::CProperty textProperty(const std::string& name, const std::string& text);

/// A parameter of the meter "\root\Project\Meter 1" as its device folder
/// holds it, with text values throughout: "ID", "Modbus Register" (the
/// register number as the program writes it: 400001 + wire address for a
/// holding register), "DRIVE ALIAS", then the setup values given by name.
gui::CParameter meterParameter(const std::string& id, const std::string& registerNumber,
                               int dataType = gui::CParameter::kUint16,
                               const std::map<std::string, std::string>& setups = {});

/// The 16-bit holding register these tests read: ID "5", register 400018
/// (wire address 17), "Setup 1" 0.
gui::CParameter holdingParameter();

} // namespace calvora::test
