#include "file_link_shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <unistd.h>

#include <sys/stat.h>

#include "string_ids.h"
#include "string_table.h"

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

// What the user learns of a printing command that failed: its name and its
// own last words, or its exit code when it said nothing.
std::string printFailureLine(const std::string& program, int exitCode, QProcess::ExitStatus status,
                             const QByteArray& output)
{
    std::string said = output.trimmed().toStdString();
    if (said.empty())
        said = status == QProcess::NormalExit ? "exit code " + std::to_string(exitCode) : "it ended abnormally";
    return formatResourceString(str::kPrintCommandFailed, {program, said});
}

} // namespace

unsigned int openFileLink(const std::string& path)
{
    if (const unsigned int refusal = checkFile(path); refusal != 0)
        return refusal;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path))) ? 0
                                                                                        : str::kFileCannotBeLaunched;
}

unsigned int printFileLink(const std::string& path, std::function<void(const std::string& reason)> onFailure)
{
    if (const unsigned int refusal = checkFile(path); refusal != 0)
        return refusal;
    // The path is one argument of its own, never read by a shell, and "--"
    // before it: whatever it holds, it is never taken for an option.
    const std::string program = printProgram();
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QString::fromStdString(program), {"--", QString::fromStdString(path)});
    if (!process->waitForStarted()) {
        process->deleteLater();
        return str::kFileCannotBeLaunched;
    }
    // The printing command queues the file and ends; what it says when it
    // cannot is all the user learns of the failure.
    QObject::connect(process, &QProcess::finished, process,
                     [process, program, onFailure = std::move(onFailure)](int exitCode, QProcess::ExitStatus status) {
                         const bool failed = status != QProcess::NormalExit || exitCode != 0;
                         if (failed && onFailure)
                             onFailure(printFailureLine(program, exitCode, status, process->readAll()));
                         process->deleteLater();
                     });
    return 0;
}

void setFilePrintProgram(std::string program)
{
    printProgram() = std::move(program);
}

} // namespace gui
