#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/InstanceLock.h"

class QLocalServer;

namespace tovan::platform {

// One running instance per user and name (QLocalServer/QLocalSocket per user, plus QLockFile),
// kept in the user's runtime folder (XDG_RUNTIME_DIR) when one is set.
// A new instance asks the running one to close, then registers itself in its place.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Asks a running instance registered under `name` to close; true when one answered. Waits at most timeoutMs.
    static bool askRunningToClose(const QString &name, int timeoutMs = 300);

    // Registers this process under the name so later instances can ask it to close.
    // Waits a few seconds for an instance that was asked to close to let go of the name.
    bool listen();

signals:
    void closeRequested();

private slots:
    void acceptConnection();

private:
    QString name_;
    InstanceLock lock_;
    std::unique_ptr<QLocalServer> server_;
};

// The per-user names under which an instance registers (socket name and lock file path).
QString singleInstanceSocketName(const QString &name);
QString singleInstanceLockPath(const QString &name);

}  // namespace tovan::platform
