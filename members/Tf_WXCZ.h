#pragma once
// The recharge window "微信充值": look the member up, enter the recharge and gift amounts (or
// press a preset), the remark, the related serial number, the store and how the customer paid,
// and confirm; the member service credits the card and the recharge receipt is printed. While
// the window is open the main window does not bring the program to the front.
#include <QComboBox>

#include <array>

#include "cashier/TRadioGroup.h"
#include "members/MemberLookupDialog.h"
#include "members/MemberExchange.h"
#include "members/Recharge.h"

class Tf_WXCZ : public tovan::MemberLookupDialog {
    Q_OBJECT
public:
    explicit Tf_WXCZ(tovan::MainContext &host, QWidget *parent = nullptr);

    QLineEdit *Edit_CZJE, *Edit_ZSJE, *E_BEIZ, *Edit_ODNO;
    QWidget *Pan_2;
    std::array<QToolButton *, tovan::kPresetSlots> PCZ{};   // PCZ1 … PCZ6
    QLabel *Label6;
    QComboBox *ComboBox1;
    TRadioGroup *RadioGroup1;

public slots:
    void SpeedButton13Click() override;
    void PCZClick();

protected:
    QWidget *FirstOperationField() override;
    void ClearOperationFields() override;
    void OperationReply(const QString &text) override;
    void FormActivate() override;
    void FormClose() override;

private:
    // Places the rows from top to bottom, leaving out the hidden ones, and fits the height.
    void arrange();
    void printReceipt();

    QLabel *captionAmount_, *captionGift_, *captionRemark_, *captionRelated_;
    tovan::RechargeRequest recharge_;
    QString previousBalance_;
};
