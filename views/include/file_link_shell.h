#pragma once

#include <string>

namespace gui {

/// The desktop's "open" and "print" of a linked file. Each returns 0 when
/// the file was handed on, else the string id of what went wrong: 33132 the
/// file is missing or the link is no absolute path, 33133 it cannot be
/// read, 33135 nothing could open or print it (no program for its type, no
/// "lp"). Printing runs "lp -- <file>".
unsigned int openFileLink(const std::string& path);
unsigned int printFileLink(const std::string& path);

/// The program that prints a file ("lp"); tests name another.
void setFilePrintProgram(std::string program);

} // namespace gui
