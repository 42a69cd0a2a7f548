#pragma once
// Code payment, payment-type buttons and coupons on the cashier page: the page hands over its
// controls, the frame its busy guard, payment progress, exchange and printed layouts.
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QToolButton>

#include <array>
#include <functional>
#include <optional>

#include "cashier/MainContext.h"
#include "cashier/payment/CouponSelection.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/printing/ReceiptValues.h"

class TF_JFBZ;
class TF_PAYWAIT;
class TF_WJDD;

namespace tovan {

inline const QColor kCouponColour(217, 232, 249);
inline const QColor kCouponSelectedColour(232, 113, 228);

// The cashier page's controls that the payments use.
struct PaymentControls {
    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *EDIT_BKZ = nullptr;
    QWidget *Pan_BKZK = nullptr;
    QToolButton *btn_close = nullptr;
    QToolButton *spd_fkfs1 = nullptr;
    QToolButton *spd_fkfs2 = nullptr;
    std::array<QLabel *, kCouponRows> Goods{};
    std::array<QLabel *, kCouponRows> gn{};
    // The session's coupons in the rows' order, as the page shows them.
    const std::array<CouponRow, kCouponRows> *couponRows = nullptr;
    // `id` of the invoice type selected on the page; empty when none.
    std::function<QString()> selectedInvoiceTypeId;
};

class PaymentController : public QObject {
    Q_OBJECT
public:
    // The selection starts with the session's `goodstag`.
    PaymentController(PaymentControls controls, MainContext &host, QObject *parent = nullptr);
    ~PaymentController() override;

    // JF.kvx: the first payment-type button takes points.
    bool PointsMode() const;
    TF_JFBZ &PointsRemarkDialog();

    const CouponSelection &Coupons() const { return coupons_; }
    TF_PAYWAIT *PayWait() const;

    // After a login, once the main window is on screen: opens the journal (or says why it cannot,
    // and code payments wait until it can), follows up what an earlier run left unsettled and
    // lists it.
    void SessionStarted();
    PaymentJournal &Journal() { return journal_; }
    PaymentFollowUp &FollowUp() { return *followUp_; }
    TF_WJDD *UnsettledList() const;

    // After a cash or bank-card payment without the custom payment types: the invoice QR prompt
    // with the trade number, the amount and the invoice type id. Unset: nothing is shown.
    using InvoiceQrPrompt = std::function<void(const QString &, const QString &, const QString &)>;
    void SetInvoiceQrPrompt(InvoiceQrPrompt prompt) { invoiceQrPrompt_ = std::move(prompt); }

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
    // `journalBill`: the journal's entry of the payment, when it has one.
    std::optional<ExchangeRequest> prepareCodePayment(PaymentWay &way, QString &journalBill);
    void payByType(const QString &methodId, bool points);
    // A payment-type record the follow-up found in the day's list: its notice and its receipt as a reprint.
    void foundPaymentType(const JournalEntry &entry, const QString &listReply);
    void showCoupons();
    void clearInputs();
    bool amountRefused(const QString &amount);
    void finishPaid(const ReplyDecision &decision);
    void printReceipt(const PaymentReceiptValues &values);
    void openPayWait(const QString &billNumber);
    // False (having said why) when the journal cannot hold the payment; the customer's code is its subject.
    bool recordPayment(const PaymentRequest &request, const QString &amount, const QString &code);
    // The payment's outcome as far as its own reply tells; an unknown one is followed up.
    void learnt(const QString &billNumber, JournalState state, const QString &note);
    void prepareFollowUp();
    // False when no QR picture could be made: the points payment then stops.
    bool printPointsSlip(const QString &billNumber, const QString &amount, const QString &remark);
    void show(const Notice &notice);
    int message(const QString &text, int seconds = 0);

    PaymentControls c_;
    MainContext &host_;
    CouponSelection coupons_;
    InvoiceQrPrompt invoiceQrPrompt_;
    QPointer<TF_PAYWAIT> payWait_;
    QPointer<TF_JFBZ> pointsRemark_;
    PaymentJournal journal_;
    PaymentFollowUp *followUp_;
    QPointer<TF_WJDD> unsettled_;
};

}  // namespace tovan
