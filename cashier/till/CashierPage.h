#pragma once
// The cashier page pl1: amount, payment code, the keypad, the payment buttons, the coupon list
// and the invoice type group. It owns its controls and its payment controller; everything it
// shares with other pages comes from the frame.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolButton>

#include <array>
#include <memory>

#include "cashier/MainContext.h"
#include "cashier/TRadioGroup.h"
#include "cashier/payment/CouponSelection.h"

class TF_CXDD;

namespace tovan {

class InvoiceQrWindows;
class PaymentController;

class CashierPage : public MainPage {
    Q_OBJECT
public:
    // Made after a login: the payment controller starts from the session's coupon tag.
    explicit CashierPage(MainContext &host, QWidget *parent = nullptr);
    ~CashierPage() override;

    PaymentController &Payment() { return *payment_; }
    // The order query dialog, made on first use and kept.
    TF_CXDD &OrderQuery();
    // The invoice confirmation dialogs of the run, which the list pages' 发票 open too.
    InvoiceQrWindows &Invoices() { return *invoices_; }
    // `id` of the selected invoice type; empty when the group is hidden or nothing is selected.
    QString SelectedInvoiceTypeId() const;

    void PageShow() override;
    void PageActivate() override;
    void PageEnter() override;
    void PageClose() override;

    QLineEdit *Edit1, *Edit2, *EDIT_BKZ;
    QWidget *Pan_BKZK;
    std::array<QToolButton *, 10> KeypadDigit{};
    QToolButton *KeypadBackspace, *KeypadEnter, *KeypadPoint, *SpeedButton8;
    // The payment progress: caption with dots, and the seconds.
    QLabel *Label1, *Lab_CNT;
    QToolButton *SpeedButton55, *btn_close, *SpeedButton6, *SpeedButton29, *spd_HX;
    QWidget *FKFS1, *FKFS2;
    QToolButton *spd_fkfs1, *spd_fkfs2;
    QGroupBox *GroupBox;
    std::array<QLabel *, kCouponRows> Goods{};
    std::array<QLabel *, kCouponRows> gn{};
    TRadioGroup *Radio_KPLX;
    QGroupBox *GroupFP;
    QPlainTextEdit *FPBZ_MEMO;

signals:
    // The benefit redemption button: the redemption window opens beside the page.
    void BenefitRedemptionRequested();

public slots:
    void spd_HXClick() { emit BenefitRedemptionRequested(); }
    void KeypadKeyClick();
    void KeypadPointClick();
    void SpeedButton12Click();
    void SpeedButton55Click();
    void SpeedButton6Click();
    // 收银: the invoicing password, then the new-mode dialog, the first payment-type button or a
    // cash collection followed by the invoice QR prompt.
    void SpeedButton29Click();

private:
    void buildKeypad();
    void buildButtons();
    void buildGroups();
    void focusAmount();

    MainContext &host_;
    std::array<CouponRow, kCouponRows> couponRows_{};
    QStringList invoiceTypeIds_;
    PaymentController *payment_;
    TF_CXDD *orderQuery_ = nullptr;
    std::unique_ptr<InvoiceQrWindows> invoices_;
};

}  // namespace tovan
