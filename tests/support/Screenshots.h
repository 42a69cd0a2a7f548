#pragma once
// Window tests keep a picture of what they show when TOVAN_SCREENSHOTS names a folder, so the
// windows can be looked at as a cashier sees them.
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

namespace tovan::testing {

inline void KeepScreenshot(QWidget &window, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_SCREENSHOTS");
    if (!folder.isEmpty()) window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// A copy of a printed PDF beside the pictures, to render and look at.
inline void KeepPdf(const QString &pdf, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_SCREENSHOTS");
    if (folder.isEmpty()) return;
    const QString copy = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QFile::remove(copy);
    QFile::copy(pdf, copy);
}

}  // namespace tovan::testing
