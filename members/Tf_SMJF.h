#pragma once
// The manual points window "手动扫码积分": look the member up, key the bill's serial number and
// the points, confirm; the member service credits the points.
#include "members/MemberLookupDialog.h"

class Tf_SMJF : public tovan::MemberLookupDialog {
    Q_OBJECT
public:
    explicit Tf_SMJF(tovan::MainContext &host, QWidget *parent = nullptr);

    QLineEdit *Edit1;   // the bill's serial number
    QLineEdit *Edit2;   // the points, a whole number

public slots:
    void SpeedButton13Click() override;

protected:
    QWidget *FirstOperationField() override { return Edit1; }
    void ClearOperationFields() override;
    void OperationReply(const QString &text) override;
    void OperationUnknown() override;
};
