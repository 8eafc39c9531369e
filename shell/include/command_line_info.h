#pragma once

#include <QStringList>

#include <string>
#include <vector>

namespace gui {

/// What the program's command line asks for, read by the usual rules: the
/// first argument that is not a switch names a project file to open; the
/// switches "-Embedding" and "-Automation" (any case, one or two dashes)
/// start the program for another program and turn the splash window off;
/// other switches are ignored and kept in unknownSwitches, so the user can
/// be told. "--" ends the switches: every argument after it is a file name,
/// also one that begins with "-".
struct CCommandLineInfo {
    bool showSplash = true;
    /// Empty: start with a new project.
    std::string fileName;
    /// The arguments that look like switches and are none, in order.
    std::vector<std::string> unknownSwitches;

    /// arguments[0] is the program itself.
    static CCommandLineInfo parse(const QStringList& arguments);
};

} // namespace gui
