#pragma once
// Where the lists' refund buttons arrive: the chain of local guards (permission, password, the
// store's refund time window, already refunded), then the refund dialog of the edition, or the
// reprint of an order that is refunded already.
#include <QObject>
#include <QString>

#include <optional>

#include "cashier/MainContext.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/printing/ReceiptValues.h"
#include "orders/SelectedOrder.h"

class TF_DDTK;

namespace tovan {

class RefundDesk : public QObject {
    Q_OBJECT
public:
    explicit RefundDesk(MainContext &host, QObject *parent = nullptr);
    ~RefundDesk() override;

    // The edition's refund dialog (TF_DDTK_twn in the 桐湾 edition), made on first use and kept.
    TF_DDTK &Dialog();
    // How the follow-up finds a refund whose outcome is unknown, and prints it once found.
    FollowUpFinder Finder();

public slots:
    // The transactions page's refund button; `paymentTypeIndex` is the list of its last query
    // (0 现金, 1 微信, 2 支付宝, 3 the fourth entry).
    void RefundFromTransactions(const tovan::SelectedOrder &order, int paymentTypeIndex);
    // The member page's refund button: a card refund; in the 桐湾 edition a boss card one when the
    // member page shows its boss card list.
    void RefundFromMembers(const tovan::SelectedOrder &order, bool bossCardList = false);

private:
    bool passwordAccepted();
    // The cut-off of the store's refund window; nothing when the time service could not be
    // asked (the error has been shown), which refuses the refund.
    std::optional<QString> cutoff();
    bool refundedReprinted(const SelectedOrder &order, const RefundReceiptValues &reprint);
    int say(const QString &text, int seconds = 0);

    MainContext &host_;
    TF_DDTK *dialog_ = nullptr;
};

}  // namespace tovan
