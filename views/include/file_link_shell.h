#pragma once

#include <functional>
#include <string>

namespace gui {

/// The desktop's "open" and "print" of a linked file. Each returns 0 when
/// the file was handed on, else the string id of what went wrong: 33132 the
/// file is missing or the link is no absolute path, 33133 it cannot be
/// read, 33135 nothing could open or print it (no program for its type, no
/// "lp"). Printing runs "lp -- <file>".
unsigned int openFileLink(const std::string& path);
/// Printing goes on after the return, without holding the program up; when
/// the printing command then fails (no printer, no default destination),
/// `onFailure` is called once, on this thread, with a line that names the
/// command and says what it reported.
unsigned int printFileLink(const std::string& path, std::function<void(const std::string& reason)> onFailure = nullptr);

/// The program that prints a file ("lp"); tests name another.
void setFilePrintProgram(std::string program);

} // namespace gui
