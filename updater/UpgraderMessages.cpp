/*
 * Offers each message to the observer first and opens a Qt message box only when there is no
 * observer or it gives no answer.
 */
#include "updater/UpgraderMessages.h"

#include <QMessageBox>

namespace tovan::updater {

namespace {

// A function-local static is built on first use, so it exists whenever an observer is set,
// whatever the order of static initialisation.
MessageObserver &Observer() {
    static MessageObserver observer;
    return observer;
}

}  // namespace

void SetMessageObserver(MessageObserver observer) { Observer() = std::move(observer); }

bool ShowUpgraderMessage(QWidget *parent, const UpgraderMessage &message) {
    if (Observer()) {
        // Tests whether an answer is present, not its value: a returned false is a valid "no" and
        // also suppresses the dialog.
        if (const auto answer = Observer()(message))
            return *answer;
    }
    if (message.buttons == MessageButtons::YesNo) {
        // Yes is the default button, so Enter retries or accepts; any other result counts as no.
        return QMessageBox::question(parent, message.caption, message.text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }
    QMessageBox::information(parent, message.caption, message.text);
    return true;
}

void ShowUpgraderNotice(QWidget *parent, const QString &text) {
    ShowUpgraderMessage(parent, {text, QStringLiteral("Upgrader"), MessageButtons::Ok});
}

}  // namespace tovan::updater
