/*
 * Forwards each libFuzzer input to loadProjectFile; the returned 0 lets libFuzzer keep it in the
 * corpus.
 */
#include <cstddef>
#include <cstdint>

#include "project_fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return gui::fuzz::loadProjectFile(data, size);
}
