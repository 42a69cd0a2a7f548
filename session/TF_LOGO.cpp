/*
 * Runs a small frameless window that can be dragged or clicked. Mouse events on the label and on
 * the dialog go through one event filter, which tells a drag from a click by the distance moved: a
 * drag ends by saving the position, a click brings back the main window and ends the modal loop of
 * ShowModalHidden. While the logo is shown, a one-second timer keeps raising it.
 */
#include "session/TF_LOGO.h"

#include "session/Pictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

TF_LOGO::TF_LOGO(tovan::ProgramFolder folder, QWidget *parent) : QDialog(parent), placement_(std::move(folder)) {
    setObjectName(QStringLiteral("TF_LOGO"));
    setWindowTitle(QStringLiteral("F_m"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(116, 53);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    tovan::DrawWhenFirstPainted(Image1, [this] { Image1->setPixmap(tovan::LogoPicture(size())); });
    // The label covers the whole window and gets the mouse events first, so the filter is needed
    // there as well as on the dialog.
    Image1->installEventFilter(this);
    installEventFilter(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_LOGO::Timer1Timer);
}

void TF_LOGO::FormActivate() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the width counts as 1024, which puts an unsaved logo at 774, 200.
    move(placement_.Load(screen ? screen->size().width() : 1024));
}

void TF_LOGO::showEvent(QShowEvent *event) {
    FormActivate();
    Timer1->start();
    QDialog::showEvent(event);
}

void TF_LOGO::closeEvent(QCloseEvent *event) {
    Timer1->stop();
    QDialog::closeEvent(event);
}

void TF_LOGO::changeEvent(QEvent *event) {
    // Activation also reloads the saved place, so a position that was not saved is lost here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

void TF_LOGO::Timer1Timer() {
    raise();
}

void TF_LOGO::ShowModalHidden() {
    exec();
}

void TF_LOGO::Image1Click() {
    // The QPointer is null when no window was set or it has been destroyed; the logo then just
    // closes.
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->activateWindow();
    }
    Timer1->stop();
    // Ends the loop that exec() runs in ShowModalHidden, which then returns to its caller.
    done(0);
    hide();
}

bool TF_LOGO::eventFilter(QObject *watched, QEvent *event) {
    if (watched != Image1 && watched != this)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        pressed_ = true;
        dragged_ = false;
        pressPosition_ = mouse->globalPosition().toPoint();
        // The grab point within the window: a press at (510, 220) on a window at (500, 200) gives
        // (10, 20), and moving to (540, 260) puts the window at (530, 240).
        pressOffset_ = pressPosition_ - pos();
        return true;
    }
    case QEvent::MouseMove: {
        if (!pressed_)
            break;
        const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // Less than 4 pixels, across plus down, still counts as a click, so a shaky hand does not
        // start a drag.
        if (!dragged_ && (global - pressPosition_).manhattanLength() < 4)
            return true;
        dragged_ = true;
        move(global - pressOffset_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!pressed_)
            break;
        pressed_ = false;
        // A drag that arrived through the dialog itself is written even when the position is
        // unchanged.
        if (dragged_)
            placement_.Save(pos(), watched == this);
        else
            Image1Click();
        return true;
    // This event replaces the second press, so pressed_ is still false and the release after it
    // does not click again.
    case QEvent::MouseButtonDblClick:
        Image1Click();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
