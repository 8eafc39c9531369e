#pragma once

#include <string>
#include <string_view>

namespace gui {

/// One shared, never-changing copy of `text`, the same object for every
/// equal text, kept for the program's life: for the few texts the model
/// repeats in a great many objects (property names, the locale names of
/// texts), which then hold a pointer instead of a copy. Any thread may ask.
const std::string& internedText(std::string_view text);

} // namespace gui
