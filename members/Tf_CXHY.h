#pragma once
// The member query window "会员信息查询": one member's card, consumption, recharges and
// redemptions ("info_list"), looked up by the phone number typed here or by the card number the
// member page hands over; each list can be exported.
#include <QLabel>

#include "cashier/TRadioGroup.h"
#include "grid/TExtStringGrid.h"
#include "members/MemberLookupDialog.h"

class Tf_CXHY : public tovan::MemberLookupDialog {
    Q_OBJECT
public:
    explicit Tf_CXHY(tovan::MainContext &host, QWidget *parent = nullptr);

    // The card number to look up as soon as the window shows; empty: none.
    void SetMemberCode(const QString &code) { memberCode_ = code; }

    QLineEdit *Edit1;          // the phone number; Enter presses SPD_CX
    QToolButton *SPD_CX;       // the query (the window's confirm button)
    TRadioGroup *RadioVIP;     // "消费", "充值", "核销"
    TExtStringGrid *CXGrid1, *CXGrid2, *CXGrid3;
    QToolButton *spd_DC;
    QLabel *TransPanel1;       // the export's progress

public slots:
    void SpeedButton13Click() override;
    void RadioVIPClick();
    void spd_DCClick();

protected:
    QWidget *FirstOperationField() override { return Edit1; }
    void ClearOperationFields() override;
    void LookupSucceeded(const QString &replyText) override;
    // The member query changes nothing at the service: there is no operation reply.
    void OperationReply(const QString &) override {}
    void FormActivate() override;
    void FormClose() override;

private:
    void startOver(bool byPhone);

    QString memberCode_;
};
