#pragma once
// The two confirmation dialogs of the run and their openers: an order chosen in a list (after
// the list page's checks) and the new invoice mode's typed related number.
#include <QString>

#include "cashier/MainContext.h"
#include "cashier/payment/FollowUpDecision.h"
#include "orders/SelectedOrder.h"

class TF_QRKP;
class TF_QRKP_NEW;

namespace tovan {

class InvoiceQrWindows {
public:
    explicit InvoiceQrWindows(MainContext &host);
    ~InvoiceQrWindows();
    InvoiceQrWindows(const InvoiceQrWindows &) = delete;
    InvoiceQrWindows &operator=(const InvoiceQrWindows &) = delete;

    TF_QRKP &Confirm() { return *confirm_; }
    // How the follow-up finds an invoice registration whose outcome is unknown, and prints its ticket.
    FollowUpFinder Finder();
    TF_QRKP_NEW &NewMode() { return *newMode_; }

    // The list pages' 发票: the order, the payment kind of the list, and whether the list holds
    // points records.
    void OpenForListedOrder(const SelectedOrder &order, const QString &paymentKind, bool pointsRecords);
    // The invoice page's 打票: a record's number, amount and payment kind, printed again.
    void OpenForInvoiceRecord(const QString &number, const QString &amount, const QString &paymentKind);
    // 收银 in the new invoice mode: the amount checked by the caller.
    void OpenNewMode(const QString &amount, const QString &invoiceTypeId);

private:
    MainContext &host_;
    TF_QRKP *confirm_;
    TF_QRKP_NEW *newMode_;
};

}  // namespace tovan
