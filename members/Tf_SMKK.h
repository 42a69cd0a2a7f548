#pragma once
// The card deduction window "手动会员扣款": look the member up, key the amount, confirm; the
// member service takes the amount off the stored-value card. No receipt is printed.
#include "members/MemberLookupDialog.h"

class Tf_SMKK : public tovan::MemberLookupDialog {
    Q_OBJECT
public:
    explicit Tf_SMKK(tovan::MainContext &host, QWidget *parent = nullptr);

    QLineEdit *Edit2;   // the amount in yuan

public slots:
    void SpeedButton13Click() override;

protected:
    QWidget *FirstOperationField() override { return Edit2; }
    void ClearOperationFields() override;
    void OperationReply(const QString &text) override;
    void OperationUnknown() override;

private:
    // The running deduction, for its success message.
    QString amount_;
    QString orderNumber_;
};
