#pragma once

#include <QString>

#include <memory>

class QProcess;

namespace gui {

/// The companion program that runs beside the application when it is
/// installed: the file "Pobblestay.exe" in the program's own directory. It is
/// started with the application's process id as its one argument and with its
/// standard streams on /dev/null, and ended when the application ends.
/// Nothing else is expected of it; a missing or unusable file, or a failed
/// start, leaves the application running without it and says nothing.
class CSiblingProgram {
public:
    static constexpr const char* kFileName = "Pobblestay.exe";
    /// How long it has to end after the request to terminate.
    static constexpr int kTerminateWaitMs = 1000;

    /// directory: where the file is looked for (the program's directory).
    explicit CSiblingProgram(QString directory);
    /// Ends the program when it still runs.
    ~CSiblingProgram();
    CSiblingProgram(const CSiblingProgram&) = delete;
    CSiblingProgram& operator=(const CSiblingProgram&) = delete;

    /// The path looked for.
    QString path() const;
    /// Starts it with argument vector {parentPid} when the path is a regular,
    /// executable file; true when it started.
    bool start(qint64 parentPid);
    /// Asks it to terminate, waits at most kTerminateWaitMs, then kills it.
    void stop();
    bool isRunning() const;
    /// 0 when it does not run.
    qint64 processId() const;

private:
    QString directory_;
    std::unique_ptr<QProcess> process_;
};

} // namespace gui
