#pragma once
// The member invoice status window "会员发票状态标记": look the member up by phone number, see
// whether the member's invoice has been issued, and mark the member "未开票" or "已开票" at the
// member service. The member stays loaded after the window closes, until the next lookup.
#include "cashier/TRadioGroup.h"
#include "members/MemberLookupDialog.h"

class Tf_WXHYFP : public tovan::MemberLookupDialog {
    Q_OBJECT
public:
    explicit Tf_WXHYFP(tovan::MainContext &host, QWidget *parent = nullptr);

    TRadioGroup *RadioGroup1;   // "未开票", "已开票": the mark to send

public slots:
    void SpeedButton13Click() override;

protected:
    QWidget *FirstOperationField() override { return nullptr; }
    void ClearOperationFields() override;
    void LookupSucceeded(const QString &replyText) override;
    void OperationReply(const QString &text) override;
    void FormActivate() override;
    void FormClose() override;
};
