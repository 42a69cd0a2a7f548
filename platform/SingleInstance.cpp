#include "platform/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tovan::platform {

namespace {

const QByteArray kCloseRequest = "close\n";
const QByteArray kCloseAnswer = "ok\n";

// A new instance waits this long for the one it asked to close to give the name up.
constexpr int kTakeOverMs = 5000;

QString userTag() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

QString safeName(const QString &name) {
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_') ? c : u'_';
    return out;
}

}  // namespace

// The user's runtime folder when there is one (it is private to the user, and a test run can give
// each program a folder of its own); else the temporary folder, with the user in the name.
QString singleInstanceSocketName(const QString &name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("tovan-%1.socket").arg(safeName(name)));
    return QStringLiteral("tovan-%1-%2").arg(userTag(), safeName(name));
}

namespace {

// The lock's folder and name, so that its path is singleInstanceLockPath().
QString lockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QDir(runtime).exists() ? runtime : QDir::tempPath();
}

QString lockName(const QString &name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QStringLiteral("tovan-%1").arg(safeName(name));
    return singleInstanceSocketName(name);
}

}  // namespace

QString singleInstanceLockPath(const QString &name) {
    return QDir(lockFolder()).filePath(lockName(name) + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), name_(name), lock_(lockFolder(), lockName(name)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::askRunningToClose(const QString &name, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    socket.connectToServer(singleInstanceSocketName(name));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kCloseRequest);
    const auto left = [&] { return std::max(0, timeoutMs - static_cast<int>(clock.elapsed())); };
    if (!socket.waitForBytesWritten(left()))
        return false;
    QByteArray answer;
    while (!answer.contains('\n')) {
        if (!socket.waitForReadyRead(left()))
            break;
        answer += socket.readAll();
    }
    return answer == kCloseAnswer;
}

bool SingleInstance::listen() {
    if (server_)
        return true;
    if (!lock_.claim(kTakeOverMs))
        return false;
    // Holding the lock means no live instance owns the socket name: a leftover socket file is stale.
    QLocalServer::removeServer(singleInstanceSocketName(name_));
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(singleInstanceSocketName(name_))) {
        lock_.release();
        return false;
    }
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    server_ = std::move(server);
    return true;
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine();
            if (line != kCloseRequest) {
                socket->disconnectFromServer();
                return;
            }
            socket->write(kCloseAnswer);
            socket->flush();
            emit closeRequested();
        });
    }
}

}  // namespace tovan::platform
