/*
 * Creates the two reusable confirmation dialogs and routes each opener to the right one. Every
 * opener calls Prepare before ShowOnTop, so that a dialog never appears with the previous order's
 * values. The same object supplies the follow-up with its lookup, its judgement and its ticket
 * printing.
 */
#include "invoices/qr/InvoiceQrWindows.h"

#include "invoices/qr/RegistrationFollowUp.h"
#include "invoices/qr/TF_QRKP.h"
#include "invoices/qr/TF_QRKP_NEW.h"
#include "session/AppSettings.h"

namespace tovan {

InvoiceQrWindows::InvoiceQrWindows(MainContext &host)
    : host_(host), confirm_(new TF_QRKP(host, &host.Window())), newMode_(new TF_QRKP_NEW(host, &host.Window())) {}

// The dialogs are children of the main window, which frees them.
InvoiceQrWindows::~InvoiceQrWindows() = default;

void InvoiceQrWindows::OpenForListedOrder(const SelectedOrder &order, const QString &paymentKind, bool pointsRecords) {
    if (const auto refusal = ListedOrderRefusal(order, pointsRecords)) {
        host_.Notify(*refusal);
        return;
    }
    OpenForInvoiceRecord(order.number, order.amount, paymentKind);
}

void InvoiceQrWindows::OpenForInvoiceRecord(const QString &number, const QString &amount, const QString &paymentKind) {
    confirm_->Prepare(number, amount, paymentKind);
    confirm_->ShowOnTop();
}

void InvoiceQrWindows::OpenNewMode(const QString &amount, const QString &invoiceTypeId) {
    newMode_->Prepare(amount, RelatedNumberPrefill(Settings().PartnerStoreNo, QDate::currentDate()), invoiceTypeId);
    newMode_->ShowOnTop();
}

FollowUpFinder InvoiceQrWindows::Finder() {
    FollowUpFinder finder;
    finder.lookup = [](const JournalEntry &entry) {
        return std::optional<ExchangeRequest>(RegistrationLookup(entry, Session(), Settings()));
    };
    finder.judge = &JudgeRegistrationLookup;
    // Uses confirm_ for registrations from the new mode too, since the base method needs only the
    // journal entry. The lambda holds `this`, so the finder must not be used after this object is
    // gone.
    finder.found = [this](const JournalEntry &entry, const QString &) { confirm_->FoundByFollowUp(entry); };
    return finder;
}

}  // namespace tovan
