#pragma once

#include <string>

/// The program's own text for a string id; an id without an entry gives an
/// empty string. The texts live in string_table.cpp.
std::string loadResourceString(unsigned int id);
