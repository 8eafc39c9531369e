#pragma once

#include <initializer_list>
#include <string>

/// The program's own text for a string id; an id without an entry gives an
/// empty string. The texts live in string_table.cpp.
std::string loadResourceString(unsigned int id);

/// `pattern` with each "%s" in turn replaced by the next of `texts`; "%s"
/// beyond the texts stay as they are.
std::string fillInTexts(std::string pattern, std::initializer_list<std::string> texts);
