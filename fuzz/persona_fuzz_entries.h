#pragma once

// Entry functions of the persona fuzz targets. The libFuzzer targets call
// them, and so does the corpus replay test of the normal build. Each one
// returns 0 and aborts when the code under test breaks one of its promises.

#include <cstddef>
#include <cstdint>

namespace persona::fuzz {

/// The first byte picks the section an earlier file left the reader in; the
/// rest is the text of a description file.
int describeText(const std::uint8_t* data, std::size_t size);

/// The first byte picks the section an earlier file left the reader in; the
/// rest is a meter's device file and, after the first zero byte, its
/// option-module file, both held in memory. Builds the persona from them
/// once and checks the parameters (each record read back in memory) and
/// groups.
int buildPersona(const std::uint8_t* data, std::size_t size);

/// The first byte picks the record (even: a persona descriptor, odd: a
/// parameter group); the rest is fed to its load. A record that loads must
/// store, load again and store to the same bytes.
int loadRecords(const std::uint8_t* data, std::size_t size);

} // namespace persona::fuzz
