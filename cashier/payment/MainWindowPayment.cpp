/*
 * Binds the payments to the main window by wrapping its functions and widgets in a PaymentHost,
 * which AttachPayment hands to a new controller. The host's callbacks refer to the window itself,
 * so they must not outlive it.
 */
#include "cashier/payment/MainWindowPayment.h"

#include "cashier/TF_MAIN.h"

namespace tovan {

PaymentHost MainWindowPaymentHost(TF_MAIN &main) {
    PaymentHost host;
    host.busyGuard = [&main] { return main.BusyGuard(); };
    host.startPaymentProgress = [&main](const QString &caption) { main.StartPaymentProgress(caption); };
    host.resetProgress = [&main] { main.ResetProgress(); };
    host.exchange = &main.IdHTTP1();
    host.printReceipt = [&main](const PaymentReceiptValues &values) {
        // The layout is filled before it is printed, as both steps work on the same shared layout.
        PrintLayouts &layouts = main.pan_print();
        layouts.FillPaymentReceipt(values);
        return layouts.Print(layouts.PaymentReceipt());
    };
    host.printPointsSlip = [&main](const PointsSlipValues &values) {
        PrintLayouts &layouts = main.pan_print();
        layouts.FillPointsSlip(values);
        return layouts.Print(*layouts.QuickRepEwm);
    };
    host.selectedInvoiceTypeId = [&main] {
        // A hidden choice counts as no choice. Otherwise the item's index picks the line of fpMemo
        // at the same position: item 2 takes the third line, and an index past the last line gives
        // an empty id.
        const int index = main.Radio_KPLX->isHidden() ? -1 : main.Radio_KPLX->ItemIndex();
        const QStringList ids = main.fpMemo->toPlainText().split(QLatin1Char('\n'));
        return index >= 0 && index < ids.size() ? ids[index] : QString();
    };
    return host;
}

PaymentController *AttachPayment(TF_MAIN &main, ProgramFolder folder, PaymentHost host) {
    auto *controller = new PaymentController(&main, std::move(host), std::move(folder));
    main.spd_fkfs1->setEnabled(true);
    main.spd_fkfs2->setEnabled(true);
    return controller;
}

PaymentController *AttachPayment(TF_MAIN &main, ProgramFolder folder) {
    return AttachPayment(main, std::move(folder), MainWindowPaymentHost(main));
}

}  // namespace tovan
