/*
 * Sorts the program's arguments in one pass into a file name, a splash flag and a list of unknown
 * switches.
 */
#include "command_line_info.h"

namespace gui {

CCommandLineInfo CCommandLineInfo::parse(const QStringList& arguments)
{
    CCommandLineInfo info;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is no switch, and after "--" even "-a.cvz" is taken as a file name.
        if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
            QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
            if (name.compare("Embedding", Qt::CaseInsensitive) == 0 ||
                name.compare("Automation", Qt::CaseInsensitive) == 0)
                info.showSplash = false;
            else
                info.unknownSwitches.push_back(argument.toStdString());
            continue;
        }
        // The first file name wins: of "a.cvz b.cvz" the second is dropped.
        if (info.fileName.empty())
            info.fileName = argument.toStdString();
    }
    return info;
}

} // namespace gui
