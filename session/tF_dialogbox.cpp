/*
 * Shows the program's messages one dialog at a time per call and returns the answer as a number.
 * ShowMessageBox takes the dialog built ahead, or a new one if that is on screen, sets it up with
 * Prepare and runs it modally. Clicks, keys and the countdown all end in press, which stores the
 * code, stops both timers and ends the modal loop. The helpers at the end title, centre and raise
 * windows, and the dialog uses them each time it is shown.
 */
#include "session/tF_dialogbox.h"

#include "session/AppSettings.h"
#include "request/exchange/Notices.h"
#include "session/Pictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

namespace {

tovan::MessageObserver &observer() {
    static tovan::MessageObserver installed;
    return installed;
}

// Stands for no time limit: at one tick a second it lasts about 1157 days.
constexpr int kNeverSeconds = 100000000;

QToolButton *pictureButton(QWidget *bar, const QString &name, const QString &caption, tovan::ButtonTone tone,
                           int code) {
    auto *holder = new QWidget(bar);   // each button sits on a panel of its own
    holder->setObjectName(name + QStringLiteral("_panel"));
    holder->setGeometry(0, 6, 82, 34);
    auto *button = new QToolButton(holder);
    button->setObjectName(name);
    button->setProperty("code", code);
    button->setAutoRaise(true);
    button->setGeometry(0, 0, 82, 34);
    button->setIconSize(QSize(82, 34));
    button->setIcon(QIcon(tovan::ButtonFace(QSize(82, 34), caption, tone)));
    button->setAccessibleName(caption);
    // The buttons take no focus, so the keyboard stays with Memo1, whose key presses eventFilter
    // turns into answers.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

tF_dialogbox::tF_dialogbox(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("tF_dialogbox"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(347, 208);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(tovan::WindowBackground(size(), QStringLiteral("提示")));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("background: transparent; color: #1b2a3a; font-size: 15px;"));
    Memo1->setGeometry(16, 44, width() - 32, 108);
    // The text field would otherwise handle the keys itself, and the dialog could not be answered
    // from the keyboard.
    Memo1->installEventFilter(this);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(0, 156, width(), 46);
    spd = pictureButton(Panel2, QStringLiteral("spd"), QStringLiteral("确定"), tovan::ButtonTone::Primary, 0);
    spb_1 = pictureButton(Panel2, QStringLiteral("spb_1"), QStringLiteral("是"), tovan::ButtonTone::Primary, 1);
    spb_2 = pictureButton(Panel2, QStringLiteral("spb_2"), QStringLiteral("否"), tovan::ButtonTone::Secondary, 2);
    connect(spd, &QToolButton::clicked, this, &tF_dialogbox::spdClick);
    connect(spb_1, &QToolButton::clicked, this, &tF_dialogbox::spb_1Click);
    connect(spb_2, &QToolButton::clicked, this, &tF_dialogbox::spb_2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &tF_dialogbox::Timer1Timer);
    Timer_front = new QTimer(this);
    Timer_front->setObjectName(QStringLiteral("Timer_front"));
    Timer_front->setInterval(3000);
    connect(Timer_front, &QTimer::timeout, this, &tF_dialogbox::Timer_frontTimer);
}

// Must run before each exec, because a reused dialog still holds the text, buttons and code of its
// last message. Any button count other than 2 is taken as 1.
void tF_dialogbox::Prepare(const QString &text, int buttons, int seconds) {
    Memo1->setPlainText(text);
    buttons_ = buttons == 2 ? 2 : 1;
    countdown_ = seconds == 0 ? kNeverSeconds : seconds;
    // A dialog closed without a button keeps this 0, which ShowMessageBox then returns.
    code_ = 0;
    const auto place = [](QToolButton *button, int x, bool shown) {
        // The panel is moved and hidden, not the button, which sits at the panel's origin. The
        // pair is symmetric: 41 pixels are free on the left, and 347 - (224 + 82) = 41 on the
        // right.
        button->parentWidget()->move(x, 6);
        button->parentWidget()->setVisible(shown);
    };
    place(spd, 130, buttons_ == 1);
    place(spb_1, 41, buttons_ == 2);
    place(spb_2, 224, buttons_ == 2);
}

// The button that the countdown presses: no in the set of two, otherwise the single one.
QToolButton *tF_dialogbox::lastButton() const {
    return buttons_ == 2 ? spb_2 : spd;
}

void tF_dialogbox::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    tovan::BringProgramToFront(this);
    tovan::ApplyStandardTitle(this);
    // The timers start at the show and not in Prepare, so the countdown measures time on screen.
    Timer1->start();
    Timer_front->start();
}

void tF_dialogbox::closeEvent(QCloseEvent *event) {
    Timer1->stop();
    Timer_front->stop();
    QDialog::closeEvent(event);
}

bool tF_dialogbox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // With one button any key confirms. With two, Enter means yes and every other key, Escape
        // and the space bar included, means no.
        if (buttons_ == 1)
            spdClick();
        else if (enter)
            spb_1Click();
        else
            spb_2Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void tF_dialogbox::Timer1Timer() {
    // With 5 seconds the count falls 4, 3, 2, 1, 0, and the fifth tick presses the button. Going
    // through click gives the same code as a press by hand.
    if (--countdown_ > 0)
        return;
    Timer1->stop();
    lastButton()->click();
}

void tF_dialogbox::Timer_frontTimer() {
    tovan::BringProgramToFront(this);
}

// The timers are stopped here because the dialog may be kept for the next message, and a timer
// left running would go on counting while it is hidden.
void tF_dialogbox::press(int code) {
    code_ = code;
    Timer1->stop();
    Timer_front->stop();
    done(code);
}

void tF_dialogbox::spdClick() {
    press(0);
}

void tF_dialogbox::spb_1Click() {
    press(1);
}

void tF_dialogbox::spb_2Click() {
    press(2);
}

namespace tovan {

void SetMessageObserver(MessageObserver installed) {
    observer() = std::move(installed);
}

namespace {

// Building the dialog (its pictures and its text field) takes longer than showing it, and a
// payment's success notice should be on screen at once: one dialog is built ahead and reused.
// A message that comes while it is on screen (a notice from a timer, say) gets one of its own.
QPointer<tF_dialogbox> &spareDialog() {
    static QPointer<tF_dialogbox> spare;
    return spare;
}

void dropSpareDialog() {
    delete spareDialog().data();
}

tF_dialogbox *takeDialog() {
    PrepareMessageBox();
    // The spare is visible when a message arrives during another one. The new dialog made then
    // belongs to the caller, who has to delete it.
    tF_dialogbox *spare = spareDialog();
    return spare && !spare->isVisible() ? spare : new tF_dialogbox;
}

}  // namespace

void PrepareMessageBox() {
    // Widgets need an application object. The guarded pointer turns null if the spare is deleted,
    // so a later call builds another.
    if (!qApp || spareDialog())
        return;
    spareDialog() = new tF_dialogbox;
    spareDialog()->setAttribute(Qt::WA_DeleteOnClose, false);
    // Widgets must go before the application does; post routines run first in its destructor.
    qAddPostRoutine(dropSpareDialog);
}

int ShowMessageBox(const QString &text, int buttons, int seconds, QWidget *) {
    if (!qApp)
        return 0;
    // The dialog may be destroyed while its modal loop runs; the guarded pointer shows this
    // afterwards, and the result is then 0.
    QPointer<tF_dialogbox> dialog = takeDialog();
    const bool spare = dialog == spareDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->Prepare(text, buttons, seconds);
    if (observer()) {
        // Told once the dialog is on screen, from inside its modal loop, so an answer ends it.
        const ShownMessage shown{text, buttons, seconds, dialog.data()};
        // The observer is tested again because it may have been removed before the timer fires.
        // The dialog is the timer's context, so nothing is called once it is gone.
        QTimer::singleShot(0, dialog, [shown] {
            if (observer())
                observer()(shown);
        });
    }
    dialog->exec();
    const int code = dialog ? dialog->Code() : 0;
    // Only a dialog made for this one message is deleted; the spare stays for the next.
    if (!spare)
        delete dialog.data();
    return code;
}

void InstallMessageBoxForNotices() {
    SetNoticeSink([](const Notice &notice) { return ShowMessageBox(notice.text, notice.buttons, notice.seconds); });
}

QString StandardTitle() {
    return QStringLiteral("支付小插件(") + Settings().ServicePhone + QStringLiteral(")");
}

void ApplyStandardTitle(QWidget *window) {
    window->setWindowTitle(StandardTitle());
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize area = screen->size();
    window->move(area.width() / 2 - window->width() / 2, area.height() / 2 - window->height() / 2);
}

void BringProgramToFront(QWidget *window) {
    // Minimised windows are restored first, so that the raising below puts them in order too.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isMinimized())
            top->showNormal();
    window->raise();
    // Without a window manager nothing keeps a dialog above the window just raised: the
    // program's open dialogs go back on top of it, the modal one last, which keeps the keyboard.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && top->windowType() == Qt::Dialog)
            top->raise();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window)
        modal->raise();
    // A modal dialog blocks input to the other windows, so it gets the activation in place of the
    // window asked for.
    QWidget *keyboard = modal ? modal : window;
    keyboard->activateWindow();
}

}  // namespace tovan
