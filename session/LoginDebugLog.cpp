#include "LoginDebugLog.h"

#include <QPlainTextEdit>

namespace tovan {

LoginDebugLog::LoginDebugLog(QPlainTextEdit *area, QObject *parent) : QObject(parent), area_(area) {}

QString LoginDebugLog::Masked(const QString &line) {
    for (const QString &prefix : {QStringLiteral("ResponseSTR:password-"), QStringLiteral("ResponseSTR:newpassword-")})
        if (line.startsWith(prefix))
            return prefix + QString(line.size() - prefix.size(), u'*');
    return line;
}

void LoginDebugLog::AddLine(const std::string &line) {
    AddLine(QString::fromStdString(line));
}

void LoginDebugLog::AddLine(const QString &line) {
    if (!enabled_)
        return;
    const QString shown = Masked(line);
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (area_)
                area_->appendPlainText(shown);
        },
        Qt::AutoConnection);
}

}  // namespace tovan
