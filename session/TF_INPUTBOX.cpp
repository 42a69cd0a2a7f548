/*
 * Asks for a password in one modal dialog that is created once and reused. InputBox sets the
 * caption, runs exec() and returns the result the buttons left behind; showing the box clears the
 * result and the field, so nothing carries over from an earlier use. An optional observer is
 * called from inside the modal loop.
 */
#include "session/TF_INPUTBOX.h"

#include "session/tF_dialogbox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {
// A static inside the function exists from its first use, whatever the order in which other files
// initialise; it is empty until an observer is set.
tovan::InputBoxObserver &observer() {
    static tovan::InputBoxObserver installed;
    return installed;
}
}  // namespace

TF_INPUTBOX::TF_INPUTBOX(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TF_INPUTBOX"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setWindowTitle(tovan::kDefaultInputPrompt);
    setFixedSize(339, 154);
    setStyleSheet(QStringLiteral("TF_INPUTBOX { background: #f6f9fd; } QLineEdit { font-size: 16px; padding: 4px; }"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setGeometry(24, 30, 291, 34);

    Button1 = new QPushButton(QStringLiteral("确认"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(60, 92, 90, 32);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(190, 92, 90, 32);
    // With autoDefault on, QDialog would also press a button on Enter, in addition to the
    // returnPressed connection below.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_INPUTBOX::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_INPUTBOX::Button2Click);
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_INPUTBOX::Button1Click);
}

void TF_INPUTBOX::showEvent(QShowEvent *event) {
    result_.clear();
    Edit1->clear();
    Edit1->setFocus();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->size().width() / 2 - width() / 2, screen->size().height() / 2 - height() / 2);
    QDialog::showEvent(event);
    tovan::BringProgramToFront(this);
}

void TF_INPUTBOX::keyPressEvent(QKeyEvent *event) {
    // Escape takes the path of the cancel button, so result_ is emptied before the dialog closes.
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_INPUTBOX::Button1Click() {
    // Stored before accept(), because InputBox reads the result as soon as exec() returns.
    result_ = Edit1->text();
    accept();
}

void TF_INPUTBOX::Button2Click() {
    result_.clear();
    reject();
}

namespace tovan {

void SetInputBoxObserver(InputBoxObserver installed) {
    observer() = std::move(installed);
}

TF_INPUTBOX &InputBoxWindow() {
    static TF_INPUTBOX *box = new TF_INPUTBOX;   // lives for the whole run, like the other start-up windows
    return *box;
}

QString InputBox(const QString &prompt) {
    TF_INPUTBOX &box = InputBoxWindow();
    box.setWindowTitle(prompt);
    // The zero timer fires only once exec() runs its event loop, when the box is up; a direct call
    // here would come too early.
    if (observer())
        QTimer::singleShot(0, &box, [&box] {
            // Tested again because the observer may have been removed since the timer was set.
            if (observer())
                observer()(box);
        });
    box.exec();
    // Returned as a copy, so the clearing at the next showing does not affect the caller.
    return box.Result();
}

}  // namespace tovan
