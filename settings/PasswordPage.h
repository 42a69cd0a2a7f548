#pragma once
// The password change page Pan_XGMM: the logged-in cashier changes the cashier's own password at
// the payment service. Nothing changes locally.
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "cashier/MainContext.h"

namespace tovan {

class PasswordPage : public MainPage {
    Q_OBJECT
public:
    explicit PasswordPage(MainContext &host, QWidget *parent = nullptr);

    // The focus goes into the old password.
    void PageEnter() override;

    QGroupBox *GroupBox1;
    QLineEdit *e_oldpass, *e_newpass, *e_passok;
    QPushButton *BitBtn1;

public slots:
    void BitBtn1Click();

private:
    MainContext &host_;
    // From the press until the reply is handled; the frame's progress ends earlier, when the reply
    // begins to arrive, and the frame's client takes one request at a time.
    bool changing_ = false;
};

}  // namespace tovan
