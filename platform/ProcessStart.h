#pragma once

#include <QString>
#include <QStringList>

namespace tovan::platform {

// Starts a program of its own, not waiting for it and not tied to this process's life
// (the updater, the on-screen keyboard, the program itself after a settings change).
// False when it could not be started.
bool StartDetached(const QString &program, const QStringList &arguments = {});

}  // namespace tovan::platform
