#pragma once

#include <string>

namespace comm {

/// The text of a result code of the Modbus library (success, connection,
/// exception, transfer and infrared codes), followed by a newline. A code
/// without a text of its own gives the newline alone.
std::string resultCodeText(int resultCode);

} // namespace comm
