/*
 * Forwards each libFuzzer input to buildPersona, where a failed check aborts the process.
 */
#include <cstddef>
#include <cstdint>

#include "persona_fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return persona::fuzz::buildPersona(data, size);
}
