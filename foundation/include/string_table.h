#pragma once

#include <string>
#include <vector>

/// The program's own text for a string id; an id without an entry gives an
/// empty string. The texts live in string_table.cpp.
std::string loadResourceString(unsigned int id);

/// The text of a string id with each "%s" in turn replaced by the next of
/// `texts`; "%s" left over when the texts run out stay as they are.
std::string formatResourceString(unsigned int id, const std::vector<std::string>& texts);
