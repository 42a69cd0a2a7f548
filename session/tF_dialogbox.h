#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWidget;

// The one message dialog of the program: a text, one or two picture buttons and an optional
// countdown that presses the last button.
class tF_dialogbox : public QDialog {
    Q_OBJECT
public:
    explicit tF_dialogbox(QWidget *parent = nullptr);

    // Text, button set (1 or 2) and seconds (0: never closes by itself).
    void Prepare(const QString &text, int buttons, int seconds);

    int Code() const { return code_; }

    QLabel *Image1;
    QPlainTextEdit *Memo1;
    QWidget *Panel2;
    QToolButton *spd;
    QToolButton *spb_1;
    QToolButton *spb_2;
    QTimer *Timer1;
    QTimer *Timer_front;

public slots:
    void Timer1Timer();
    void Timer_frontTimer();
    void spdClick();
    void spb_1Click();
    void spb_2Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void press(int code);
    QToolButton *lastButton() const;

    int buttons_ = 1;
    int countdown_ = 0;
    int code_ = 0;
};

namespace tovan {

struct ShownMessage {
    QString text;
    int buttons = 1;
    int seconds = 0;
    tF_dialogbox *dialog = nullptr;   // the dialog on screen; pressing one of its buttons answers it
};

// Told about every message as soon as its dialog is on screen (tests assert on it and answer).
using MessageObserver = std::function<void(const ShownMessage &)>;
void SetMessageObserver(MessageObserver observer);

// Builds the message dialog ahead of its first message, so that message appears without delay.
void PrepareMessageBox();

// Shows the message modally and returns the code of the button pressed: 0 for the one button of
// set 1, 1 or 2 for the buttons of set 2; 0 when the dialog could not be shown.
int ShowMessageBox(const QString &text, int buttons = 1, int seconds = 0, QWidget *owner = nullptr);

// Makes ShowMessageBox the dialog through which the exchange shows its notices.
void InstallMessageBoxForNotices();

// "支付小插件(" + service phone + ")" as the caption, and the window centred on its screen.
void ApplyStandardTitle(QWidget *window);
QString StandardTitle();

// Brings the program's windows back from the taskbar and to the top: `window` first, then every
// open dialog of the program above it, the modal one last with the keyboard. Every dialog calls
// it when it is shown, and the main window's bring-to-front goes through it.
void BringProgramToFront(QWidget *window);

}  // namespace tovan
