/*
 * Offers four ways on from the exit window: go back, log out, hide the program or quit. The dialog
 * does none of the last three itself: it closes and calls the matching hook, and it tests each
 * hook first so that an unset one is skipped. Quitting has the longest path, with the export
 * cancelled and the connections closed before the dialog goes and the program ends.
 */
#include "session/TF_exit.h"

#include "session/Pictures.h"
#include "session/tF_dialogbox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

namespace {

QToolButton *exitButton(QWidget *parent, const QString &name, const QString &caption, tovan::ButtonTone tone,
                        QRect geometry) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    // The icon fills the whole button, since the picture is the button's face.
    button->setIconSize(geometry.size());
    // Runs after this function has returned, so everything is captured by value. The button
    // pointer stays valid because the waiting filter belongs to the button.
    tovan::DrawWhenFirstPainted(button, [button, caption, tone, size = geometry.size()] {
        button->setIcon(QIcon(tovan::ButtonFace(size, caption, tone)));
    });
    // The caption exists only as painted pixels, so assistive tools need it as text here.
    button->setAccessibleName(caption);
    return button;
}

}  // namespace

TF_exit::TF_exit(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TF_exit"));
    setWindowTitle(QStringLiteral("Tovan"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(392, 221);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    tovan::DrawWhenFirstPainted(Image1,
                                [this] { Image1->setPixmap(tovan::WindowBackground(size(), QStringLiteral("退出"))); });

    // The buttons form two columns and two rows: 36 + 150 leaves a gap of 20 before 206, and 206 +
    // 150 leaves a right margin of 36 in the width of 392.
    SpeedButton1 = exitButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("返回"), tovan::ButtonTone::Secondary,
                              QRect(36, 66, 150, 52));
    SpeedButton2 = exitButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("注销"), tovan::ButtonTone::Primary,
                              QRect(206, 66, 150, 52));
    SpeedButton3 = exitButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("隐藏"), tovan::ButtonTone::Primary,
                              QRect(36, 140, 150, 52));
    SpeedButton4 = exitButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("退出"), tovan::ButtonTone::Danger,
                              QRect(206, 140, 150, 52));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_exit::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_exit::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_exit::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_exit::SpeedButton4Click);
}

void TF_exit::showEvent(QShowEvent *event) {
    // Centred before the base class handles the event; without a primary screen the position is
    // left as it is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->size().width() / 2 - width() / 2, screen->size().height() / 2 - height() / 2);
    QDialog::showEvent(event);
    FormActivate();
}

void TF_exit::FormActivate() {
    tovan::BringProgramToFront(this);
}

void TF_exit::SpeedButton1Click() {
    reject();
}

void TF_exit::SpeedButton2Click() {
    // The dialog is closed first, so it is no longer up while the log-out hook runs.
    reject();
    if (hooks_.logOut)
        hooks_.logOut();
}

void TF_exit::SpeedButton3Click() {
    // The dialog leaves the screen before the hook hides the program.
    hide();
    reject();
    if (hooks_.hideProgram)
        hooks_.hideProgram();
}

void TF_exit::SpeedButton4Click() {
    // The export is cancelled before the connections are closed.
    if (hooks_.cancelExport)
        hooks_.cancelExport();
    // A result of false brings up the message that the connections were closed by force, but
    // quitting goes on either way. With no hook there is no message.
    if (hooks_.closeConnections && !hooks_.closeConnections())
        tovan::ShowMessageBox(QStringLiteral("网络连接被强制关闭！"));
    reject();
    // A quit hook takes over the ending entirely; without one the application's event loop is told
    // to end.
    if (hooks_.quit)
        hooks_.quit();
    else
        QApplication::quit();
}
