#pragma once

#include "session/AppSettings.h"
#include "session/LoginDebugLog.h"
#include "session/SessionInfo.h"
#include "request/Signing.h"
#include "request/exchange/WaitDisplay.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TF_LOGO;

// The login window, the program's main window: checks the version, logs the cashier in and
// fills the session. An accepted login hides it and emits loginAccepted.
class TF_login : public QWidget {
    Q_OBJECT
public:
    explicit TF_login(tovan::ProgramFolder folder, QWidget *parent = nullptr);

    // The splash that the window closes when it is shown.
    void SetSplash(TF_LOGO *logo) { splash_ = logo; }

    // How the program ends (the exit button, the hand-over to the updater).
    void SetEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    bool Busy() const { return Timer1->isActive(); }

    QLabel *Image1;
    // The text fields and the debug log area: made by the first event after the window is first
    // shown, before its first frame (laying out their text loads the fonts).
    QLineEdit *mysales = nullptr;
    QLineEdit *mypassword = nullptr;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    QToolButton *SpeedButton3;
    QLabel *Lab_NAME;
    QLabel *Label1;
    QLabel *Lab_CNT;
    QPlainTextEdit *Memo2 = nullptr;
    QTimer *Timer1;

signals:
    void loginAccepted(const tovan::SessionInfo &session);
    // The window's first frame has been drawn; start-up work it does not need follows this.
    void firstFrameDrawn();

public slots:
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton3Click();
    void Timer1Timer();
    // The reply handler of the window's worker requests (kind 0 version, 1 login).
    void getResponse(int kind, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    enum Kind { VersionKind = 0, LoginKind = 1 };

    void windowShown();
    void buildTextAreas();
    tovan::SigningContext signingContext() const;
    // A worker request of the kind, with the wait display showing `status`.
    void startRequest(int kind, const QString &status);
    void acceptLoginReply(const QString &reply);
    void evaluateVersionReply(const QString &reply);
    void handOverToUpdater();
    void rememberCredentials();
    QString updaterPath() const;
    const QString &workstationId();

    tovan::ProgramFolder folder_;
    tovan::DotsWaitDisplay wait_;
    // Shared with the workers, which may outlive the window at the end of the program. Made with
    // its text area; the version check, which may start before, writes no lines.
    std::shared_ptr<tovan::LoginDebugLog> debugLog_;
    bool debugging_ = false;
    QPointer<TF_LOGO> splash_;
    std::function<void()> endProgram_;
    QString workstationId_;   // computed on first need after each activation
    bool framed_ = false;
    QString typedUser_;
    QString typedPassword_;
};
