#pragma once
// Code payment, payment-type buttons and coupons on the cashier page. Attaches to the page's
// controls by their names (`Edit1`, `Edit2`, `EDIT_BKZ`/`Pan_BKZK`, `btn_close`,
// `spd_fkfs1`/`spd_fkfs2`, `Goods_0`…`Goods_9`, `gn_0`…`gn_9`, `goodsMemo`, `priceMemo`,
// `BILLNO`) and uses the main window's busy guard, payment progress and HTTP client.
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <functional>

#include "cashier/payment/CouponSelection.h"
#include "request/exchange/Exchange.h"
#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "platform/ProgramFolder.h"
#include "cashier/printing/ReceiptValues.h"

class TF_JFBZ;
class TF_PAYWAIT;

namespace tovan {

inline const QColor kCouponColour(217, 232, 249);
inline const QColor kCouponSelectedColour(232, 113, 228);

// What the payment needs from the main window.
struct PaymentHost {
    // True when a request is under way; the busy notice has then been shown.
    std::function<bool()> busyGuard;
    std::function<void(const QString &caption)> startPaymentProgress;
    std::function<void()> resetProgress;
    // The main window's own HTTP client, which the payment time-out drops.
    BlockingExchange *exchange = nullptr;
    // Fills and prints the payment receipt of the configured width; empty or the error text.
    std::function<QString(const PaymentReceiptValues &)> printReceipt;
    // Fills and prints the points QR slip; empty or the error text.
    std::function<QString(const PointsSlipValues &)> printPointsSlip;
    // `id` of the invoice type selected on the cashier page; empty when none.
    std::function<QString()> selectedInvoiceTypeId;
    // After a cash or bank-card payment without the custom payment types: the invoice QR dialog
    // with the trade number, the amount and the invoice type id. Unset: nothing is shown.
    std::function<void(const QString &, const QString &, const QString &)> showInvoiceQrDialog;
};

class PaymentController : public QObject {
    Q_OBJECT
public:
    // `form` holds the cashier page's controls and owns the controller and its dialogs; `folder`
    // is the program folder (marker files, unreadable-reply logs). The selection starts with the
    // session's `goodstag`.
    PaymentController(QWidget *form, PaymentHost host, ProgramFolder folder);
    ~PaymentController() override;

    // JF.kvx: the first payment-type button takes points.
    bool PointsMode() const;
    TF_JFBZ &PointsRemarkDialog();

    const CouponSelection &Coupons() const { return coupons_; }
    TF_PAYWAIT *PayWait() const;

public slots:
    void btn_closeClick();
    void spd_fkfs1Click();
    void Goods_0Click(int row);
    void gn_0Click(int row);

    void getResponse(const QString &reply, const QString &mode);
    void getAliResponse(const QString &reply);
    void getHXResponse(const QString &reply);
    void getFkfsResponse(const QString &reply, const QString &methodId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename T>
    T *control(const QString &name) const;
    void payByType(const QString &methodId, bool points);
    void showCoupons();
    void clearInputs();
    void finishPaid(const ReplyDecision &decision);
    void printReceipt(const PaymentReceiptValues &values);
    void openPayWait(const QString &billNumber);
    // False when no QR picture could be made: the points payment then stops.
    bool printPointsSlip(const QString &billNumber, const QString &amount, const QString &remark);
    void show(const Notice &notice);

    QWidget *form_;
    PaymentHost host_;
    ProgramFolder folder_;
    QLineEdit *Edit1, *Edit2, *EDIT_BKZ;
    QWidget *Pan_BKZK;
    QToolButton *btn_close, *spd_fkfs1, *spd_fkfs2;
    QPlainTextEdit *goodsMemo, *priceMemo;
    QLabel *BILLNO;
    std::array<QLabel *, kCouponRows> Goods{};
    std::array<QLabel *, kCouponRows> gn{};
    CouponSelection coupons_;
    QPointer<TF_PAYWAIT> payWait_;
    QPointer<TF_JFBZ> pointsRemark_;
};

}  // namespace tovan
