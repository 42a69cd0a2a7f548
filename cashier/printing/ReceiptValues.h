#pragma once
// What callers put on the printed layouts: plain values, filled by the payment, refund,
// recharge, reprint and redemption code and written into the layouts' labels.
#include <QImage>
#include <QString>
#include <QStringList>

namespace tovan {

struct PaymentReceiptValues {
    bool reprint = false;                 // title "付款回执单(补单)" for this one print
    QString tradeTime;
    QString merchantOrderNumber;
    QString transactionNumber;
    QString paymentWay;
    QString orderAmount;
    QString merchantDiscount;
    QString merchantReceived;
    QString discountCaption = QStringLiteral("微信优惠:");
    QString discountValue;
    QString paidCaption = QStringLiteral("用户实付:");
    QString paidValue;
};

struct RefundReceiptValues {
    bool reprint = false;                 // title "退款回执单(补单)" for this one print
    QString refundTime;
    QString merchantOrderNumber;
    QString refundNumber;
    QString paymentWay;
    QString orderAmount;
    QString refundAmount;
    QString reason;                       // the reason line is left out when empty
};

struct RechargeReceiptValues {
    bool reprint = false;                 // title "充值小票(补单)" for this one print
    QString tradeTime;
    QString rechargeOrderNumber;
    QString phone;
    QString memberName;
    QString previousBalance;
    QString rechargeAmount;
    QString giftAmount;
    QString currentBalance;
    QString paymentWay;
};

struct BenefitVoucherValues {
    QString voucherNumber;
    QString benefit;
    QString shopName;
    QString time;
    QString freeLine;
};

// The points QR slip of a points payment.
struct PointsSlipValues {
    QString billNumber;
    QString amount;
    QImage picture;
};

// The invoice QR ticket; the text lines are the validity and tip lines.
struct InvoiceSlipValues {
    QString orderId;
    QString amount;
    QImage picture;
    QStringList textLines;
};

}  // namespace tovan
