#pragma once

// Readable gtest output for description records.

#include <ostream>

#include "device_description.h"

namespace persona {

void PrintTo(const CEnumItem& item, std::ostream* os);
void PrintTo(const CParameterBlock& block, std::ostream* os);
void PrintTo(const CDeviceDescription& description, std::ostream* os);

} // namespace persona
