#include "single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

namespace gui {
namespace {

// A request is one short line; a peer that sends more, or nothing for this
// long, is dropped.
constexpr qsizetype kMaxRequestBytes = 64;
constexpr int kRequestWaitMs = 2000;
// How long a second start waits for the first one's socket and lock.
constexpr int kConnectWaitMs = 1000;
constexpr int kLockWaitMs = 5000;

QString userTag()
{
    return QString::number(static_cast<qulonglong>(::getuid()));
}

} // namespace

CSingleInstance::CSingleInstance(QString directory, QObject* parent)
    : QObject(parent), directory_(directory.isEmpty() ? userRuntimeDirectory() : std::move(directory))
{
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::userRuntimeDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty() && QFileInfo(fromEnvironment).isDir())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString CSingleInstance::socketPath() const
{
    return QDir(directory_).filePath("calvora-" + userTag() + ".socket");
}

QString CSingleInstance::lockPath() const
{
    return QDir(directory_).filePath("calvora-" + userTag() + ".lock");
}

CSingleInstance::Role CSingleInstance::fail(QString why)
{
    failure_ = std::move(why);
    return Role::Failed;
}

CSingleInstance::Role CSingleInstance::claim()
{
    failure_.clear();
    if (directory_.isEmpty())
        return fail("no runtime directory");
    if (!QDir().mkpath(directory_))
        return fail("cannot make the directory " + directory_);
    // Only one start at a time looks for a running instance and, finding
    // none, sets up the socket.
    QLockFile lock(lockPath());
    if (!lock.tryLock(kLockWaitMs))
        return fail("cannot lock " + lockPath());
    if (askRunningInstance())
        return Role::Second;
    // Nobody answers on the socket: whatever file is there is left over.
    QLocalServer::removeServer(socketPath());
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        const QString why = "cannot listen on " + socketPath() + ": " + server_->errorString();
        server_.reset();
        return fail(why);
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &CSingleInstance::acceptConnections);
    return Role::First;
}

bool CSingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;
    socket.write(QByteArray(kActivateRequest) + '\n');
    socket.waitForBytesWritten(kConnectWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectWaitMs);
    return true;
}

void CSingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never finishes its line is dropped.
        QTimer::singleShot(kRequestWaitMs, socket, [socket] { socket->abort(); });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void CSingleInstance::readRequest(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxRequestBytes + 1);
    const bool activate = line == QByteArray(kActivateRequest) + '\n';
    socket->abort();
    if (activate)
        emit activationRequested();
}

} // namespace gui
