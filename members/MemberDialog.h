#pragma once
// What every member window shares: the hidden member label, the progress display that also
// marks the window busy, the confirm and close buttons, and the one-request worker whose reply
// arrives as message 1692 (kMemberReplyMessage) with kind 0 (lookup), 1 (operation) or 1000.
// The windows are tool windows above the main window, opened modally by the member page.
#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTimer>
#include <QToolButton>

#include "cashier/MainContext.h"
#include "request/exchange/WaitDisplay.h"

namespace tovan {

inline constexpr int kLookupKind = 0;
inline constexpr int kOperationKind = 1;

class MemberDialog : public QDialog {
    Q_OBJECT
public:
    MemberDialog(MainContext &host, const QString &name, const QString &caption, QWidget *parent = nullptr);

    // Shows the window modally; the opener sets the fields it needs first.
    int Open() { return exec(); }
    // A request is under way from its start until its message arrives.
    bool Busy() const { return Timer1->isActive(); }

    QLabel *Lab_OPENID;   // hidden: the loaded member's openid (empty: none); its tool tip the card code
    QLabel *LAB_SHOW1, *Lab_TIM;
    QTimer *Timer1;
    QToolButton *SpeedButton13, *SpeedButton12;

public slots:
    void Timer1Timer();
    // Message 1692: the reply text of the window's worker.
    void MemberMessage(int kind, const QString &text);
    virtual void SpeedButton13Click() = 0;
    void SpeedButton12Click();

protected:
    // The busy notice and false while a request runs; otherwise the progress display with
    // `caption` and a worker of `kind` sending `body`.
    bool StartRequest(int kind, const QString &caption, QByteArray body);
    virtual void LookupReply(const QString &) {}
    virtual void OperationReply(const QString &text) = 0;
    // Activation (each time the window is shown) and closing.
    virtual void FormActivate() {}
    virtual void FormClose();
    // The one message dialog, one button, no automatic closing, above this window.
    void Say(const QString &text);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    MainContext &host_;

private:
    void stopProgress();

    DotsWaitDisplay progress_;
};

}  // namespace tovan
