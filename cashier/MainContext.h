#pragma once
// What a page of the main window gets from the frame: the busy guard and the two progress
// displays, the request pattern under them, the frame's own exchange, the printed layouts,
// notices, the program folder, the last bill number and the page switcher. A page owns its
// controls and never reaches into another page; the frame knows pages only to show them.
#include <QString>
#include <QWidget>

#include <functional>

#include "cashier/BackgroundRequest.h"
#include "cashier/MainProgress.h"
#include "cashier/printing/PrintLayouts.h"
#include "platform/ProgramFolder.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "request/exchange/RequestPattern.h"

namespace tovan {

// The selection the list pages share (the labels Lab_TKDH, Lab_JE, Lab_info and Lab_FS): the row
// clicked last on the transactions page or on the invoice page. `info` is the shop information of
// a transactions row and the 类型 text of an invoice row; `kind` the 方式 text of an invoice row.
struct ListSelection {
    QString number, amount, info, kind;
};

class MainContext {
public:
    virtual ~MainContext() = default;

    // True while the request or the payment progress runs; the busy notice (closing after 4 s)
    // has then been shown and the caller does nothing else.
    virtual bool BusyGuard() = 0;
    virtual bool Busy() const = 0;
    virtual bool PaymentWaiting() const = 0;
    virtual void StartPaymentProgress(const QString &caption) = 0;
    // Stops both progress displays and empties them; the first bytes of a reply on the frame's
    // exchange do the same.
    virtual void ResetProgress() = 0;
    // Where the payment progress shows its caption and its seconds (the cashier page's labels).
    using PaymentProgressDisplay = std::function<void(const QString &caption, const QString &seconds)>;
    virtual void SetPaymentProgressDisplay(PaymentProgressDisplay display) = 0;

    // A worker request under the request progress, which gives up after `timeoutTicks` seconds.
    // The reply arrives as message 1582 does: the progress stopped, failures shown.
    virtual bool Request(WorkerCall call, int timeoutTicks = kDefaultRequestTimeout) = 0;
    // A background request of the window's kind table (message 1582) under the request progress:
    // the frame builds it from `params` on the worker and fills `call.kind` and `call.build`. A kind
    // the table does not hold is refused with a notice and nothing is sent. A reply that arrives
    // after the time-out is handled as usual, unless a newer request of the same page has started.
    virtual bool BackgroundRequest(const BackgroundParams &params, WorkerCall call,
                                   int timeoutTicks = kDefaultRequestTimeout) = 0;
    // The order type of the last list request of the window; empty before the first.
    virtual QString LastListOrderType() const = 0;
    virtual const ListSelection &Selection() const = 0;
    virtual void SetSelection(const ListSelection &selection) = 0;
    // A blocking request on the frame's exchange under the request progress, which gives up after
    // `timeoutTicks` seconds.
    virtual bool BlockingRequest(BlockingCall call, int timeoutTicks = kDefaultRequestTimeout) = 0;
    // What turns a request on the frame's exchange away: any request of the window under way (a
    // payment), or only another one on the frame's exchange (the password change, which leaves the
    // background requests on their own clients undisturbed).
    enum class BusyScope { Window, FrameExchange };
    // A blocking request on the frame's exchange under the payment progress with `caption`.
    virtual bool PaymentRequest(const QString &caption, const BlockingCall &call,
                                BusyScope scope = BusyScope::Window) = 0;
    // The frame's own exchange: the one the time-outs and the cancel button drop.
    virtual BlockingExchange &Exchange() = 0;

    virtual PrintLayouts &Layouts() = 0;
    // The one message dialog, above the main window; the button pressed.
    virtual int Notify(const Notice &notice) = 0;
    // The main window itself: the parent of dialogs, and what a page may resize.
    virtual QWidget &Window() = 0;
    virtual const ProgramFolder &Folder() const = 0;

    // The bill number of the last payment request or printed QR slip.
    virtual QString LastBillNumber() const = 0;
    virtual void SetLastBillNumber(const QString &bill) = 0;

    virtual void ShowPage(const QString &name) = 0;
    // Hides the program behind the floating logo.
    virtual void HideBehindLogo() = 0;
    // Starts or stops the timer that brings the program to the front (the recharge window stops
    // it while it is open).
    virtual void SetBringToFrontRunning(bool running) = 0;
    // Takes the main window out of the always-on-top layer (before a save or folder dialog of its
    // own) or puts it back; the page on show stays.
    virtual void SetStaysOnTop(bool onTop) = 0;
};

// A page of the main window, registered with the frame under its objectName (pl1, pl5, …).
class MainPage : public QWidget {
public:
    explicit MainPage(const QString &name, QWidget *parent = nullptr) : QWidget(parent) { setObjectName(name); }

    // Each time the main window is shown after a login: what the session decides on the page.
    virtual void PageShow() {}
    // Each time the main window becomes active: the switches of the settings and marker files.
    virtual void PageActivate() {}
    // The page is about to be switched to; false keeps the page that is shown (a page behind a
    // password whose answer was wrong or cancelled).
    virtual bool PageOpen() { return true; }
    // The page has been switched to.
    virtual void PageEnter() {}
    // The main window closes (log-out or quit).
    virtual void PageClose() {}
};

}  // namespace tovan
