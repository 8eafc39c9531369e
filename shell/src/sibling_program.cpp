/*
 * Runs a companion program from a given directory as a child process. start checks the file,
 * launches it with the parent's process id as its only argument and keeps the process only once it
 * has started. stop, which the destructor also calls, ends it and waits.
 */
#include "sibling_program.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace gui {
namespace {

constexpr int kStartWaitMs = 2000;

} // namespace

CSiblingProgram::CSiblingProgram(QString directory) : directory_(std::move(directory)) {}

CSiblingProgram::~CSiblingProgram()
{
    stop();
}

QString CSiblingProgram::path() const
{
    return QDir(directory_).filePath(kFileName);
}

bool CSiblingProgram::start(qint64 parentPid)
{
    if (isRunning() || directory_.isEmpty())
        return false;
    // Only a regular file the user may run; never a directory, device or
    // a name looked up on PATH or in the current directory.
    const QFileInfo file(path());
    // The absolute path check refuses a relative directory_, which would depend on the current
    // directory.
    if (!file.isAbsolute() || !file.isFile() || !file.isExecutable())
        return false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(file.absoluteFilePath());
    process->setArguments({QString::number(parentPid)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(QIODevice::NotOpen);
    // Blocks for up to kStartWaitMs. On failure the local process object is destroyed and process_
    // stays as it was.
    if (!process->waitForStarted(kStartWaitMs))
        return false;
    process_ = std::move(process);
    return true;
}

void CSiblingProgram::stop()
{
    if (!process_)
        return;
    if (process_->state() != QProcess::NotRunning) {
        // Asks first, so that the program can end by itself, and kills it only after
        // kTerminateWaitMs. The caller may be blocked for up to twice that time.
        process_->terminate();
        if (!process_->waitForFinished(kTerminateWaitMs)) {
            process_->kill();
            process_->waitForFinished(kTerminateWaitMs);
        }
    }
    process_.reset();
}

bool CSiblingProgram::isRunning() const
{
    // A process that ended by itself leaves process_ set, so the state is checked as well; start
    // may then replace it.
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 CSiblingProgram::processId() const
{
    return isRunning() ? process_->processId() : 0;
}

} // namespace gui
