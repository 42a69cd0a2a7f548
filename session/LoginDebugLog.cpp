#include "LoginDebugLog.h"

#include <QPlainTextEdit>

namespace tovan {

LoginDebugLog::LoginDebugLog(QPlainTextEdit *area, QObject *parent) : QObject(parent), area_(area) {}

void LoginDebugLog::AddLine(const std::string &line) {
    AddLine(QString::fromStdString(line));
}

void LoginDebugLog::AddLine(const QString &line) {
    if (!enabled_)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, line] {
            if (area_)
                area_->appendPlainText(line);
        },
        Qt::AutoConnection);
}

}  // namespace tovan
