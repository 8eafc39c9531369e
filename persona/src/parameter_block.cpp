/*
 * Reads a block's ID as a number and orders blocks by a key derived from it.
 */
#include "parameter_block.h"

#include "number_text.h"

namespace persona {

int CParameterBlock::idNumber() const
{
    return gui::textToInt(id);
}

std::string CParameterBlock::decimalId() const
{
    return gui::formatSigned(idNumber());
}

int CParameterBlock::sortKey() const
{
    // 10000 gives -20000, 29999 gives -1 and 30005 gives 5, so reported limits sort before
    // parameter 0.
    const int n = idNumber();
    return n < 10000 ? n : n - 30000;
}

bool CParameterBlock::operator<(const CParameterBlock& other) const
{
    return sortKey() < other.sortKey();
}

} // namespace persona
