/*
 * Defaults for parameters that keep no synchronized state: reads give false, writes are ignored.
 */
#include "iparameter.h"

namespace gui {

bool IParameter::isSynchronized() const
{
    return false;
}

void IParameter::setSynchronized(bool) {}

} // namespace gui
