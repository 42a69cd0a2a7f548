#pragma once
// The benefit redemption window "会员权益兑换核销": the cashier scans or types a voucher code,
// queries what it is worth and whether it was redeemed, redeems it, and the redemption voucher is
// printed. Opened from the cashier page and not modal: the cashier page stays usable beside it.
// Its requests run through the member windows' request plumbing (MemberRequests) and report as
// message 1692 (kind 0 query, 1 redemption).
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <array>

#include "cashier/MainContext.h"
#include "members/MemberOperationJournal.h"
#include "members/MemberRequests.h"

class Tf_YHDHHX : public QDialog {
    Q_OBJECT
public:
    explicit Tf_YHDHHX(tovan::MainContext &host, QWidget *parent = nullptr);

    // Shows the window (not modally) and brings it to the front.
    void Open();
    bool Busy() const { return requests_->Busy(); }
    // The code of the last query, which redeem sends; empty before a query and after a
    // redemption or the closing.
    const QString &VoucherCode() const { return voucherCode_; }

    QLabel *Label1, *Label2, *LAB_SHOW1, *Lab_TIM, *Lab_QYXX, *Lab_odno;
    QLineEdit *Edit_CODE;
    QToolButton *spd_CX, *btn_close, *SpeedButton12;
    // The 36 character keys, digits then letters; each key's tool tip is its character.
    std::array<QToolButton *, 36> Keys{};
    QToolButton *KeyBackspace, *KeyEnter, *KeyClear;
    QTimer *Timer1;

public slots:
    void spd_CXClick();
    void btn_closeClick();
    void SpeedButton12Click();
    void Timer1Timer();
    void KeyClick();
    void KeyClearClick();
    // Message 1692: the reply of the window's worker, or kind 1000 with the error text (the
    // display has stopped).
    void MemberMessage(int kind, const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildKeyboard();
    // Without the member account nothing is sent: the window hears it as a failed request.
    bool noAppId();
    bool start(int kind, QByteArray body);
    void reply(int kind, const QString &text);
    void printVoucher(const QString &prize);
    void say(const QString &text, int seconds = 0);
    void FormActivate();
    void FormClose();

    tovan::MainContext &host_;
    QString voucherCode_;
    tovan::MemberRequests *requests_;
    tovan::MemberOperationJournal journal_;
};
