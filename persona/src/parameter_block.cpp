#include "parameter_block.h"

#include "persona_text.h"

namespace persona {

int CParameterBlock::sortKey() const {
    const std::int32_t n = detail::parseDecimalInt(id);
    return n < 10000 ? n : n - 30000;
}

bool CParameterBlock::operator<(const CParameterBlock& other) const { return sortKey() < other.sortKey(); }

}  // namespace persona
