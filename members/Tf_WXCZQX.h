#pragma once
// The recharge void window "微信充值订单作废": the member page names the recharge order, its
// amount and the member; confirm asks the member service to void it. Nothing is printed.
#include "members/MemberDialog.h"

class Tf_WXCZQX : public tovan::MemberDialog {
    Q_OBJECT
public:
    explicit Tf_WXCZQX(tovan::MainContext &host, QWidget *parent = nullptr);

    // The order the void acts on, set by the opener before Open().
    void SetOrder(const QString &orderNumber, const QString &amount, const QString &openid);

    QLabel *Lab_ODNO, *Lab_ddje;

public slots:
    void SpeedButton13Click() override;

protected:
    void OperationReply(const QString &text) override;
    void keyPressEvent(QKeyEvent *event) override;
};
