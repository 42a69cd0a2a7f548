/*
 * Appends log lines to a text area on the application's thread, where widgets must be used; calls
 * from other threads are queued to it.
 */
#include "session/LoginDebugLog.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QThread>

namespace tovan {

LoginDebugLog::LoginDebugLog(QPlainTextEdit *area) : area_(area) {}

void LoginDebugLog::AddLine(const std::string &line) {
    AddLine(QString::fromStdString(line));
}

void LoginDebugLog::AddLine(const QString &line) {
    if (!enabled_ || !QCoreApplication::instance())
        return;
    // The line is copied because a queued append runs after the call has returned.
    const auto append = [area = area_, line] {
        if (area)
            area->appendPlainText(line);
    };
    if (QThread::currentThread() == QCoreApplication::instance()->thread())
        append();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), append, Qt::QueuedConnection);
}

}  // namespace tovan
