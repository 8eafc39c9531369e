/*
 * Keeps three flags in constructor order and writes them as three boolean fields in that order,
 * which load() reads back.
 */
#include "parameter_dependencies.h"

#include <stdexcept>

#include "record_io.h"

namespace gui {

CParameterDependencies::CParameterDependencies(bool readRequired, bool second, bool third)
    : flags_{readRequired, second, third}
{
}

void CParameterDependencies::store(std::ostream& os, std::locale)
{
    for (bool flag : flags_)
        writeBoolField(os, flag);
}

void CParameterDependencies::load(std::istream& is, std::locale)
{
    // The fields go into a local array first, so a read that throws partway leaves the old flags
    // in place.
    bool loaded[3];
    for (bool& flag : loaded)
        flag = readBoolField(is, "CParameterDependencies");
    for (int i = 0; i < 3; ++i)
        flags_[i] = loaded[i];
}

bool CParameterDependencies::getFlag(int index) const
{
    if (index < 0 || index > 2)
        throw std::out_of_range("CParameterDependencies::getFlag -- index out of range");
    return flags_[index];
}

} // namespace gui
