#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace gui {

/// Keeps the program to one running instance per user.
///
/// The first instance listens on a local socket that only its user may open,
/// in the user's runtime directory ($XDG_RUNTIME_DIR). A later start finds it
/// listening, sends it the one request it understands ("activate") and ends;
/// the first instance then says activationRequested. A lock file beside the
/// socket keeps two simultaneous starts from both becoming the first, and a
/// socket left behind by an instance that died is removed. Anything else sent
/// to the socket is ignored.
class CSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role {
        First,  ///< this instance listens; the program runs
        Second, ///< another instance runs and was asked to come forward
        Failed  ///< neither: the runtime directory, the lock or the socket failed (failure() says which)
    };

    /// The request a second start sends, a line of its own.
    static constexpr const char* kActivateRequest = "activate";

    /// directory: where socket and lock file live; empty for the user's
    /// runtime directory.
    explicit CSingleInstance(QString directory = {}, QObject* parent = nullptr);
    ~CSingleInstance() override;

    /// Becomes the first instance, or asks the running one to come forward.
    Role claim();

    /// Why the last claim failed; empty after one that did not.
    const QString& failure() const { return failure_; }

    QString socketPath() const;
    QString lockPath() const;
    /// $XDG_RUNTIME_DIR when it names a directory, else Qt's runtime location.
    static QString userRuntimeDirectory();

signals:
    void activationRequested();

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);
    bool askRunningInstance();

    Role fail(QString why);

    QString directory_;
    QString failure_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace gui
