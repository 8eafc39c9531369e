#pragma once

namespace fennick {

// The result code of a failed socket call on the infrared link, from its
// errno value: 0 stays 0, the errors that name what happened to the link get
// their own codes (1103..1110), anything else is 1101.
int irdaResultCode(int errnoValue);

} // namespace fennick
