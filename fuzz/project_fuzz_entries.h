#pragma once

// Entry function of the project file fuzz target. The libFuzzer target calls
// it, and so does the corpus replay test of the normal build. It returns 0
// and aborts when the code under test breaks one of its promises.

#include <cstddef>
#include <cstdint>

namespace gui::fuzz {

/// Loads the bytes as a project file into a tree that holds a project
/// already. A refused file must throw std::runtime_error or
/// std::out_of_range and leave the tree exactly as it was; a file that loads
/// must save, load again and save to the same bytes. The bytes are loaded
/// twice: from a string stream and through the program's file buffer with a
/// window of a few bytes; both loads must come to the same.
int loadProjectFile(const std::uint8_t* data, std::size_t size);

} // namespace gui::fuzz
