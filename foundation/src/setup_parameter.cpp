/*
 * Pairs a parameter with a setup number, kept as given.
 */
#include "setup_parameter.h"

namespace gui {

CSetupParameter::CSetupParameter(const CParameter& parameter, int setup) : parameter_(parameter), setup_(setup) {}

} // namespace gui
