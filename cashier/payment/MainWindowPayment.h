#pragma once
// Puts the payments on the main window's cashier page: its busy guard, payment progress,
// HTTP client, printed layouts and invoice type choice.
#include "cashier/payment/PaymentController.h"
#include "platform/ProgramFolder.h"

class TF_MAIN;

namespace tovan {

// What the payments use of the main window; receipts print on its layouts.
PaymentHost MainWindowPaymentHost(TF_MAIN &main);

// The controller of the main window's cashier page, owned by the window; it also enables the
// payment-type buttons. Attach once per main window, after the login filled the session.
PaymentController *AttachPayment(TF_MAIN &main, ProgramFolder folder, PaymentHost host);
PaymentController *AttachPayment(TF_MAIN &main, ProgramFolder folder);

}  // namespace tovan
