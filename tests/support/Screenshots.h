#pragma once
// Window tests keep a picture of what they show when TOVAN_SCREENSHOTS names a folder, so the
// windows can be looked at as a cashier sees them.
#include <QDir>
#include <QString>
#include <QWidget>

namespace tovan::testing {

inline void KeepScreenshot(QWidget &window, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace tovan::testing
