// Tovan: one running instance, the start-up windows in their order, the login, then the main window.
#include "session/AppSettings.h"
#include "session/utilities/GridExport.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "session/TF_INPUTBOX.h"
#include "session/TF_LOGO.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/till/CashierPage.h"
#include "invoices/management/InvoicePage.h"
#include "invoices/qr/InvoiceQrWindows.h"
#include "orders/handover/TF_JBD.h"
#include "orders/refund/RefundDesk.h"
#include "session/TF_exit.h"
#include "session/TF_login.h"
#include "session/tF_dialogbox.h"
#include "members/MemberFollowUp.h"
#include "members/MemberPage.h"
#include "members/Tf_YHDHHX.h"
#include "settings/PasswordPage.h"
#include "settings/SettingsPage.h"
#include "transactions/TransactionsPage.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

const QString kInstanceName = QStringLiteral("Tovan");

}  // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The program ends only by its own choice (exit button, quit, hand-over); hiding every window
    // (the logo's hide mode) must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    tovan::platform::SingleInstance::askRunningToClose(kInstanceName, 300);
    tovan::platform::SingleInstance instance(kInstanceName);
    QObject::connect(&instance, &tovan::platform::SingleInstance::closeRequested, &app, [] { QApplication::quit(); });
    QGuiApplication::setApplicationDisplayName(kInstanceName);

    tovan::InstallMessageBoxForNotices();
    const tovan::ProgramFolder folder = tovan::ProgramFolder::Current();
    if (const auto problem = tovan::LoadDeployment(tovan::Settings(), folder)) {
        tovan::ShowMessageBox(QStringLiteral("部署配置文件异常：") + *problem);
        return 1;
    }

    TF_login login(folder);
    TF_exit exitDialog(&login);
    TF_LOGO logo(folder);
    logo.show();
    login.SetSplash(&logo);

    // The main window is made at the first accepted login and kept; a log-out closes it, the next
    // login makes it anew.
    QPointer<TF_MAIN> mainWindow;
    const auto hideProgram = [&] {
        if (mainWindow)
            mainWindow->hide();
        logo.ShowModalHidden();
    };
    exitDialog.SetHooks({
        .logOut = [&] {
            if (mainWindow)
                mainWindow->CloseLater();
            login.show();
        },
        .hideProgram = hideProgram,
        .cancelExport = [] { tovan::ExportCancelFlag() = true; },
        .closeConnections = [&] {
            if (mainWindow && mainWindow->Exchange().IsOpen())
                mainWindow->Exchange().Abort();
            return true;
        },
        .quit = [] { QApplication::quit(); },
    });
    QObject::connect(&login, &TF_login::loginAccepted, &login, [&] {
        if (!mainWindow) {
            mainWindow = new TF_MAIN(folder, {.openExitDialog = [&] { exitDialog.exec(); },
                                              .showLogoHidden = [&] { logo.ShowModalHidden(); }});
            mainWindow->setAttribute(Qt::WA_DeleteOnClose);
            // The pages read the session (the cashier page its coupon tag), so they join after the login.
            auto *cashier = new tovan::CashierPage(*mainWindow);
            // The redemption window is made at the first press and kept with the main window.
            QObject::connect(cashier, &tovan::CashierPage::BenefitRedemptionRequested, mainWindow,
                             [host = mainWindow.data(), redemption = QPointer<Tf_YHDHHX>()]() mutable {
                                 if (!redemption) redemption = new Tf_YHDHHX(*host);
                                 redemption->Open();
                             });
            auto *transactions = new tovan::TransactionsPage(*mainWindow);
            mainWindow->AddPage(cashier);
            mainWindow->AddPage(transactions);
            auto *refunds = new tovan::RefundDesk(*mainWindow, mainWindow);
            // Each module's finder of its journal kinds: how the follow-up learns an unknown outcome.
            tovan::PaymentFollowUp &followUp = cashier->Payment().FollowUp();
            followUp.SetFinder(tovan::JournalKind::Refund, refunds->Finder());
            followUp.SetFinder(tovan::JournalKind::InvoiceRegistration, cashier->Invoices().Finder());
            tovan::FollowMemberOperations(followUp, *mainWindow);
            followUp.SetFinder(tovan::JournalKind::HandoverSave,
                               HandoverFinder({[host = mainWindow.data()](tovan::Report &report) {
                                                   return host->Layouts().Print(report);
                                               },
                                               {}, folder.Path()},
                                              mainWindow));
            QObject::connect(transactions, &tovan::TransactionsPage::RefundRequested, refunds,
                             &tovan::RefundDesk::RefundFromTransactions);
            QObject::connect(transactions, &tovan::TransactionsPage::InvoiceRequested, cashier,
                             [cashier](const tovan::SelectedOrder &order, const QString &kind, bool points) {
                                 cashier->Invoices().OpenForListedOrder(order, kind, points);
                             });
            mainWindow->AddPage(new tovan::SettingsPage(*mainWindow));
            mainWindow->AddPage(new tovan::PasswordPage(*mainWindow));
            auto *invoicePage = new tovan::invoices::InvoicePage(*mainWindow);
            mainWindow->AddPage(invoicePage);
            QObject::connect(invoicePage, &tovan::invoices::InvoicePage::ReprintRequested, cashier,
                             [cashier](const QString &number, const QString &amount, const QString &kind) {
                                 cashier->Invoices().OpenForInvoiceRecord(number, amount, kind);
                             });
            auto *members = new tovan::MemberPage(*mainWindow);
            mainWindow->AddPage(members);
            // In the 桐湾 edition the member page's third list is the boss card list.
            QObject::connect(members, &tovan::MemberPage::RefundRequested, refunds,
                             [refunds, members](const tovan::SelectedOrder &order) {
                                 refunds->RefundFromMembers(order, members->LastQueryType() == 2);
                             });
            // Its invoice carries the payment kind chosen on the transactions page, as a listed order's does.
            QObject::connect(members, &tovan::MemberPage::InvoiceRequested, cashier,
                             [cashier, transactions](const tovan::SelectedOrder &order) {
                                 cashier->Invoices().OpenForListedOrder(order, transactions->PaymentKindShown(), false);
                             });
        }
        logo.SetMainWindow(mainWindow);
        mainWindow->show();
        mainWindow->raise();
        mainWindow->activateWindow();
    });

    // What the login window's first frame does not need follows once that frame is on the screen:
    // the input box (its text field loads fonts), and the registration under the instance name,
    // which may wait for the instance asked to close to let the name go. A window that is not
    // drawn at once (a locked screen) does not hold the registration back for long.
    bool startupDone = false;
    const auto finishStartup = [&instance, &startupDone] {
        if (std::exchange(startupDone, true))
            return;
        tovan::InputBoxWindow();
        instance.listen();
    };
    QObject::connect(&login, &TF_login::firstFrameDrawn, &app, finishStartup, Qt::SingleShotConnection);
    QTimer::singleShot(500, &app, finishStartup);
    login.show();
    const int code = app.exec();
    delete mainWindow.data();
    return code;
}
