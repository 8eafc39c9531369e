#include "file_link_shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

#include <sys/stat.h>

#include "string_ids.h"

namespace gui {
namespace {

std::string& printProgram()
{
    static std::string program = "lp";
    return program;
}

// Why the file cannot be handed on, 0 when it can. A link is meant to be a
// full path; one that is not (a hand-edited project) would name a file
// relative to whatever the current directory is, so it is not followed.
unsigned int checkFile(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return str::kFileNotFound;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return str::kFileNotFound;
    if (::access(path.c_str(), R_OK) != 0)
        return str::kFileAccessDenied;
    return 0;
}

} // namespace

unsigned int openFileLink(const std::string& path)
{
    if (const unsigned int refusal = checkFile(path); refusal != 0)
        return refusal;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))) ? 0
                                                                                        : str::kFileCannotBeLaunched;
}

unsigned int printFileLink(const std::string& path)
{
    if (const unsigned int refusal = checkFile(path); refusal != 0)
        return refusal;
    // The path is one argument of its own, never read by a shell, and "--"
    // before it: whatever it holds, it is never taken for an option.
    const bool started =
        QProcess::startDetached(QString::fromStdString(printProgram()), {"--", QString::fromStdString(path)});
    return started ? 0 : str::kFileCannotBeLaunched;
}

void setFilePrintProgram(std::string program)
{
    printProgram() = std::move(program);
}

} // namespace gui
