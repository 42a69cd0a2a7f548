/*
 * Builds the main window and runs the requests of its pages. A request method wraps the call so
 * that its transport outlasts the progress, fills a RequestWindow with closures on this frame, and
 * hands both to SendBlocking (the frame's one exchange) or StartWorker. Timget and timecnt then
 * tick the progress displays and end a wait that lasts too long. `requestOnWorker_` and
 * `requestWaits_` tell whose wait the request progress is showing, which decides what a reply or a
 * time-out may stop. Pages live in a stack and a map by name, and the show, activate and close
 * events are passed on to each of them.
 */
#include "cashier/TF_MAIN.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QShowEvent>

#include <utility>

#include "cashier/Controls.h"
#include "cashier/MainSwitches.h"
#include "cashier/OnlineCheck.h"
#include "cashier/PendingPage.h"
#include "platform/TaskbarHint.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/WindowDrag.h"
#include "session/tF_dialogbox.h"

using namespace tovan;

namespace {

constexpr int kDesignWidth = 1103;
constexpr int kDesignHeight = 682;
constexpr int kBarHeight = 70;
constexpr int kStatusHeight = 30;
constexpr int kBusyNoticeSeconds = 4;

QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The call with a transport that waits `ms` at least, so the window's own progress gives up first.
BlockingCall outlasting(BlockingCall call, int ms) {
    // The old `prepare` is moved into the wrapper before the wrapper takes its place, so the call
    // keeps its own preparation inside the new one.
    call.prepare = [prepare = std::move(call.prepare), ms] {
        std::optional<ExchangeRequest> request = prepare();
        // `prepare` may return no request; there are no limits to raise then, and the empty result
        // goes on unchanged.
        if (request) request->limits.Outlast(ms);
        return request;
    };
    return call;
}

}  // namespace

TF_MAIN::TF_MAIN(ProgramFolder folder, Hooks hooks, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      folder_(std::move(folder)), hooks_(std::move(hooks)), exchange_(std::make_unique<BlockingExchange>()) {
    setObjectName(QStringLiteral("TF_MAIN"));
    resize(kDesignWidth, kDesignHeight);
    setStyleSheet(QStringLiteral(
        "#TF_MAIN{background:#f3f6fa;} #Pan_TOP{background:#1f6fb2;} #Pan_TOP QToolButton{color:white;font-size:16px;}"
        " #Pan_bottom{background:#dfe7f0;} QLineEdit{font-size:22px;}"));

    // Read once here for the print layouts, so the settings have to be loaded before the window is
    // constructed.
    const AppSettings &settings = Settings();
    PrintLayoutHooks printHooks;
    printHooks.setLastBillNumber = [this](const QString &bill) { SetLastBillNumber(bill); };
    layouts_ = std::make_unique<PrintLayouts>(
        PrintSettings{settings.PrintFormat, settings.PrinterName, settings.InvoiceQrMode, settings.SlipLeftOffset},
        std::move(printHooks));

    buildNavigationBar();
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    // The pages get what the two bars leave: from y 70, 682 - 70 - 30 = 582 pixels high.
    Pages->setGeometry(0, kBarHeight, kDesignWidth, kDesignHeight - kBarHeight - kStatusHeight);
    // Created after Pages, its sibling, so that it lies above the page on show.
    TransPanel1 = Label(this, QStringLiteral("TransPanel1"), QString(), QRect(390, 290, 320, 60));
    TransPanel1->setAlignment(Qt::AlignCenter);
    TransPanel1->setStyleSheet(QStringLiteral("background:#fffbe6;border:1px solid #d9b300;font-size:18px;"));
    TransPanel1->hide();
    buildStatusBar();

    // Creates and connects a timer without starting it. Only TimGetFrom runs from the start;
    // Timsys waits for the first activation, Timget and timecnt for their progress, Tim_CLOSE for
    // CloseLater.
    const auto timer = [this](QTimer *&t, int ms, void (TF_MAIN::*slot)()) {
        t = new QTimer(this);
        t->setInterval(ms);
        connect(t, &QTimer::timeout, this, slot);
    };
    timer(Timsys, 10000, &TF_MAIN::TimsysTimer);
    timer(TimGetFrom, 5000, &TF_MAIN::TimGetFromTimer);
    timer(Timget, 1000, &TF_MAIN::TimgetTimer);
    timer(timecnt, kPaymentTickMs, &TF_MAIN::timecntTimer);
    timer(Tim_CLOSE, 300, &TF_MAIN::Tim_CLOSETimer);
    Tim_CLOSE->setSingleShot(true);
    TimGetFrom->start();

    // The first bytes of any reply on the window's own client end both time-outs.
    connect(exchange_.get(), &BlockingExchange::workBegin, this, &TF_MAIN::endFrameWait);

    Img_syt2->show();
}

TF_MAIN::~TF_MAIN() = default;

void TF_MAIN::buildNavigationBar() {
    Pan_TOP = Panel(this, QStringLiteral("Pan_TOP"), QRect(0, 0, kDesignWidth, kBarHeight));
    Pan_TOP->setAttribute(Qt::WA_StyledBackground);
    Image_top = Label(Pan_TOP, QStringLiteral("Image_top"), QStringLiteral("Tovan 收银台"), QRect(10, 0, 200, kBarHeight));
    Image_top->setStyleSheet(QStringLiteral("color:white;font-size:22px;font-weight:bold;"));
    // One row for each button. The first two fields are the addresses of the window's own
    // pointers, which the loop fills; a new button needs its members and a row here. Each button
    // sits in a panel of its own, so hiding the panel (as FormActivate does with Panel_FPBT) takes
    // the button with it.
    struct Entry {
        QWidget **panel;
        QToolButton **button;
        const char *panelName;
        const char *buttonName;
        const char *caption;
        void (TF_MAIN::*slot)();
    };
    const Entry entries[] = {
        {&Pan_SYT, &SpeedButton74, "Pan_SYT", "SpeedButton74", "收银台", &TF_MAIN::SpeedButton74Click},
        {&Pan_TJ, &SPD_TJ, "Pan_TJ", "SPD_TJ", "交易统计", &TF_MAIN::SPD_TJClick},
        {&Panel3, &SPD_HY, "Panel3", "SPD_HY", "会员", &TF_MAIN::SPD_HYClick},
        {&Panel_FPBT, &SPD_FPDD, "Panel_FPBT", "SPD_FPDD", "发票", &TF_MAIN::SPD_FPDDClick},
        {&Panel5, &SPD_SZ, "Panel5", "SPD_SZ", "设置", &TF_MAIN::SPD_SZClick},
        {&Panel1, &spd_xgMM, "Panel1", "spd_xgMM", "修改密码", &TF_MAIN::spd_xgMMClick},
        {&Panel2, &spd_CXDL, "Panel2", "spd_CXDL", "退出", &TF_MAIN::spd_CXDLClick},
    };
    // Positions are fixed in steps of 115: the seven panels start at 230, 345 and so on to 920,
    // and the last ends at 1030 of 1103. A hidden panel therefore leaves a gap, and the others do
    // not move up.
    int x = 230;
    for (const Entry &e : entries) {
        *e.panel = Panel(Pan_TOP, QString::fromLatin1(e.panelName), QRect(x, 0, 110, kBarHeight));
        *e.button = FlatButton(*e.panel, QString::fromLatin1(e.buttonName), QString::fromUtf8(e.caption));
        (*e.button)->setGeometry(0, 0, 110, kBarHeight);
        connect(*e.button, &QToolButton::clicked, this, e.slot);
        x += 115;
    }
    // A strip 4 pixels high near the lower edge of a bar panel (y 65 of 70), hidden until a click
    // handler or the constructor shows it.
    const auto highlight = [](QWidget *under, const QString &name) {
        QLabel *l = Label(under, name, QString(), QRect(10, kBarHeight - 5, 90, 4));
        l->setStyleSheet(QStringLiteral("background:#ffd34d;"));
        l->hide();
        return l;
    };
    Img_syt2 = highlight(Pan_SYT, QStringLiteral("Img_syt2"));
    Img_TJ2 = highlight(Pan_TJ, QStringLiteral("Img_TJ2"));
    IMG_QT2 = highlight(Panel1, QStringLiteral("IMG_QT2"));
    // The borderless window is dragged by its background, the top picture and the bar.
    new WindowDrag(this, {this, Pan_TOP, Image_top, Img_syt2, Img_TJ2, IMG_QT2});
}

void TF_MAIN::buildStatusBar() {
    Pan_bottom = Panel(this, QStringLiteral("Pan_bottom"), QRect(0, kDesignHeight - kStatusHeight, kDesignWidth,
                                                                 kStatusHeight));
    Pan_bottom->setAttribute(Qt::WA_StyledBackground);
    Pan_lv = Label(Pan_bottom, QStringLiteral("Pan_lv"), QStringLiteral("● 在线"), QRect(8, 5, 60, 20));
    Pan_lv->setStyleSheet(QStringLiteral("color:#1e9e3a;"));
    // Lies on the same spot as Pan_lv, so one of the two has to be hidden whenever the other
    // shows.
    Pan_ho = Label(Pan_bottom, QStringLiteral("Pan_ho"), QStringLiteral("● 离线"), QRect(8, 5, 60, 20));
    Pan_ho->setStyleSheet(QStringLiteral("color:#c0392b;"));
    Pan_ho->hide();
    Lab_userid = Label(Pan_bottom, QStringLiteral("Lab_userid"), QString(), QRect(80, 5, 120, 20));
    Lab_shopname = Label(Pan_bottom, QStringLiteral("Lab_shopname"), QString(), QRect(210, 5, 220, 20));
    Lab_level = Label(Pan_bottom, QStringLiteral("Lab_level"), QString(), QRect(440, 5, 140, 20));
    lab_POS = Label(Pan_bottom, QStringLiteral("lab_POS"), QString(), QRect(590, 5, 150, 20));
    Label25 = Label(Pan_bottom, QStringLiteral("Label25"), QString(), QRect(750, 5, 150, 20));
    Lab_Time = Label(Pan_bottom, QStringLiteral("Lab_Time"), QString(), QRect(910, 5, 180, 20));
}

// --- pages ---

void TF_MAIN::AddPage(MainPage *page) {
    pages_[page->objectName()] = page;
    Pages->addWidget(page);
}

// Does not return null: an unknown name gets a placeholder, which stays registered and receives
// the page events like any other. A real page should therefore be added before its name is first
// asked for. The map's iterators survive an insertion, so a page may ask for another one while
// FormShow or FormActivate goes through `pages_`.
MainPage *TF_MAIN::Page(const QString &name) {
    const auto found = pages_.find(name);
    if (found != pages_.end()) return found->second;
    auto *pending = new PendingPage(name);
    AddPage(pending);
    return pending;
}

// The page is asked before the switch. If it refuses, the old page stays and PageEnter is not
// called; the caller is not told and has to look at the current widget, as SPD_FPDDClick does.
// Going to the page already on show runs PageOpen and PageEnter again.
void TF_MAIN::ShowPage(const QString &name) {
    MainPage *page = Page(name);
    if (!page->PageOpen()) return;
    Pages->setCurrentWidget(page);
    page->PageEnter();
}

void TF_MAIN::HideBehindLogo() {
    hide();
    if (hooks_.showLogoHidden) hooks_.showLogoHidden();
}

void TF_MAIN::SetStaysOnTop(bool onTop) {
    // Setting a window flag hides a visible window, so nothing is touched when the flag already
    // has the wanted value.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // Remembers whether the window was on show, so that a hidden one stays hidden. show() delivers
    // its event before it returns, which lets FormShow see the flag and the last line clear it at
    // once.
    reshowing_ = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (reshowing_) show();
    reshowing_ = false;
}

// --- busy guard, progress and requests ---

bool TF_MAIN::Busy() const { return requestProgress_.Running() || paymentProgress_.Running(); }

bool TF_MAIN::BusyGuard() { return refusedAsBusy(Busy()); }

// The caller decides what counts as busy, so the window-wide guard and the narrower one of
// PaymentRequest share one notice. True means refused.
bool TF_MAIN::refusedAsBusy(bool busy) {
    if (!busy) return false;
    ShowMessageBox(kBusyNoticeText, 1, kBusyNoticeSeconds, this);
    return true;
}

int TF_MAIN::Notify(const Notice &notice) { return ShowMessageBox(notice.text, notice.buttons, notice.seconds, this); }

// Gives each wait a new number and takes it to be one for the frame's exchange; a worker's wait
// has to say otherwise afterwards.
void TF_MAIN::StartRequestProgress(int timeoutTicks) {
    requestProgress_.SetTimeout(timeoutTicks);
    requestProgress_.Start();
    ++requestWaits_;
    requestOnWorker_ = false;
    Timget->start();
}

void TF_MAIN::startWorkerProgress(int timeoutTicks) {
    StartRequestProgress(timeoutTicks);
    // Has to follow StartRequestProgress, which clears this flag.
    requestOnWorker_ = true;
}

void TF_MAIN::StartPaymentProgress(const QString &caption) {
    paymentProgress_.Start(caption);
    timecnt->start();
}

void TF_MAIN::ResetProgress() {
    resetRequestProgress();
    resetPaymentProgress();
}

void TF_MAIN::resetRequestProgress() {
    requestProgress_.Reset();
    TransPanel1->hide();
    Timget->stop();
}

void TF_MAIN::resetPaymentProgress() {
    paymentProgress_.Reset();
    timecnt->stop();
    showPaymentProgress(QString(), QString());
}

// A worker's request can be loading while the frame's exchange is used, for example by a
// PaymentRequest of scope FrameExchange. The end of that exchange must then leave the worker's
// progress and its time-out running. In the other cases both displays are cleared.
void TF_MAIN::endFrameWait() {
    if (requestOnWorker_ && requestProgress_.Running())
        resetPaymentProgress();
    else
        ResetProgress();
}

void TF_MAIN::SetPaymentProgressDisplay(PaymentProgressDisplay display) { paymentDisplay_ = std::move(display); }

void TF_MAIN::showPaymentProgress(const QString &caption, const QString &seconds) {
    if (paymentDisplay_) paymentDisplay_(caption, seconds);
}

// The common set of callbacks for a request; the callers replace those that differ. The closures
// hold `this`, so they are valid only as long as the window.
RequestWindow TF_MAIN::requestWindow(int timeoutTicks) {
    RequestWindow window;
    window.busyGuard = [this] { return BusyGuard(); };
    window.startWait = [this, timeoutTicks] { StartRequestProgress(timeoutTicks); };
    window.stopWait = [this] { ResetProgress(); };
    window.notify = [this](const Notice &notice) { return Notify(notice); };
    // 0 stands for no wait. The numbers handed out begin at 1, because StartRequestProgress counts
    // up before the number is read.
    window.waitId = [this] { return requestProgress_.Running() ? requestWaits_ : 0u; };
    return window;
}

RequestWindow TF_MAIN::paymentWindow(const QString &caption) {
    // The time-out passed here has no effect, since the start callback that would use it is
    // replaced on the next line.
    RequestWindow window = requestWindow(kDefaultRequestTimeout);
    window.startWait = [this, caption] { StartPaymentProgress(caption); };
    // While a payment is on the wire the main window takes no input: no second press, and
    // nothing the cashier does cuts it (the payment time-out may; the journal follows that up).
    window.window = this;
    // Not ResetProgress, which would also end the progress of a worker's request still loading.
    window.stopWait = [this] { endFrameWait(); };
    return window;
}

bool TF_MAIN::Request(WorkerCall call, int timeoutTicks) {
    // The request progress gives up on its own tick after the time-out; the transport waits longer.
    call.build = [build = std::move(call.build), timeoutTicks] {
        ExchangeRequest request = build();
        // With the default of 120 ticks the transport waits at least (120 + 2) * 1000 = 122,000
        // ms.
        request.limits.Outlast((timeoutTicks + 2) * 1000);
        return request;
    };
    RequestWindow window = requestWindow(timeoutTicks);
    // Marks the wait as a worker's, so that its time-out does not abort the frame's exchange.
    window.startWait = [this, timeoutTicks] { startWorkerProgress(timeoutTicks); };
    return StartWorker(window, this, std::move(call));
}

bool TF_MAIN::BackgroundRequest(const BackgroundParams &params, WorkerCall call, int timeoutTicks) {
    const BackgroundKindRow *row = FindBackgroundKind(params.kind);
    if (!row) {
        Notify(Notice{kRequestFailedPrefix + kUnknownBackgroundKind + QString::number(params.kind), 1, 0});
        return false;
    }
    call.kind = params.kind;
    // The context is made here, before the call is handed to the worker; the builder uses it and
    // its copy of `params` and does not touch the window.
    call.build = [row, params, context = MakeRequestContext(Settings(), Session()), timeoutTicks] {
        ExchangeRequest request = ExchangeRequest::Get(QString::fromStdString(row->url(params, context)));
        request.limits.Outlast((timeoutTicks + 2) * 1000);
        return request;
    };
    // A reply after the time-out still reaches its page; it stops the progress only while that is
    // its own, and it is dropped once the same page has started a newer request.
    const QString page = QString::fromLatin1(row->page);
    // Holds this request's wait number, which exists only once the start callback has run. It is
    // shared because the start and stop callbacks both need it and may outlive this method.
    // Example: a request of page A is wait 5 and times out, then page B starts wait 6. A's late
    // reply finds 6, not 5, and leaves B's progress alone, while A's newest number is still 5. Had
    // A itself started wait 6, its newest number would be 6 and the reply to 5 would be out of
    // date.
    const auto started = std::make_shared<unsigned>(0);
    RequestWindow window = requestWindow(timeoutTicks);
    window.startWait = [this, timeoutTicks, started, page] {
        startWorkerProgress(timeoutTicks);
        *started = newestBackground_[page] = requestWaits_;
    };
    // Replaces the plain reset, which would stop whichever request is being waited for by then.
    window.stopWait = [this, started] {
        if (requestProgress_.Running() && requestWaits_ == *started) ResetProgress();
    };
    // Goes by the page instead of the running progress, so the number still matches after a
    // time-out has stopped the display.
    window.waitId = [this, page] { return newestBackground_[page]; };
    if (!StartWorker(window, this, std::move(call))) return false;
    // Set only once the request has started, so a turned-down list request keeps the earlier order
    // type. It does not wait for the reply.
    if (row->list) lastListOrderType_ = params.orderType;
    return true;
}

bool TF_MAIN::BlockingRequest(BlockingCall call, int timeoutTicks) {
    // The default window starts the wait as one for the frame's exchange, so a time-out in
    // TimgetTimer aborts the exchange.
    return SendBlocking(requestWindow(timeoutTicks), *exchange_, outlasting(std::move(call), (timeoutTicks + 2) * 1000));
}

bool TF_MAIN::PaymentRequest(const QString &caption, const BlockingCall &call, BusyScope scope) {
    RequestWindow window = paymentWindow(caption);
    if (scope == BusyScope::FrameExchange) {
        // Leaves out the request progress on purpose: a worker's request does not stand in the
        // way, but a payment or an open frame exchange does.
        window.busyGuard = [this] { return refusedAsBusy(paymentProgress_.Running() || exchange_->IsOpen()); };
    }
    // The payment progress gives up first, with its reminder to check the order.
    return SendBlocking(window, *exchange_, outlasting(call, kPaymentTimeoutMs));
}

// --- navigation ---

void TF_MAIN::resetBarPictures() {
    for (QLabel *l : {Img_syt2, Img_TJ2, IMG_QT2}) l->hide();
}

// The guard comes first, so while a request runs neither the page nor the highlights change.
void TF_MAIN::SpeedButton74Click() {
    if (BusyGuard()) return;
    ShowPage(QStringLiteral("pl1"));
    resetBarPictures();
}

void TF_MAIN::SPD_TJClick() {
    resetBarPictures();
    ShowPage(QStringLiteral("pl5"));
}

void TF_MAIN::SPD_SZClick() {
    resetBarPictures();
    ShowPage(QStringLiteral("Pan_stp"));
}

void TF_MAIN::spd_xgMMClick() {
    resetBarPictures();
    IMG_QT2->show();
    ShowPage(QStringLiteral("Pan_XGMM"));
}

void TF_MAIN::SPD_HYClick() { ShowPage(QStringLiteral("pl2")); }

void TF_MAIN::SPD_FPDDClick() {
    // The page's own busy guard may keep the page on show; the pictures follow the page.
    ShowPage(QStringLiteral("Pan_FP"));
    if (Pages->currentWidget() == Page(QStringLiteral("Pan_FP"))) resetBarPictures();
}

void TF_MAIN::spd_CXDLClick() {
    if (hooks_.openExitDialog) hooks_.openExitDialog();
}

// --- showing, activating, closing ---

void TF_MAIN::FormShow() {
    if (reshowing_) return;
    const SessionInfo &session = Session();
    Lab_userid->setText(session.LoginName);
    Lab_shopname->setText(session.shopname);
    Lab_level->setText(LevelCaption(session.level));
    layouts_->SetHeader(session.shopname, session.LoginName);
    for (const auto &[name, page] : pages_) page->PageShow();
    ShowPage(QStringLiteral("pl1"));
}

// Runs at each activation, also when the window gets the focus back from a dialog, so everything
// here, including the pages' PageActivate, has to bear repetition.
void TF_MAIN::FormActivate() {
    const AppSettings &settings = Settings();
    Panel_FPBT->setVisible(DecideMainSwitches(Session(), settings, folder_).Panel_FPBT);
    for (const auto &[name, page] : pages_) page->PageActivate();
    lab_POS->setText(settings.Station);
    Label25->setText(QStringLiteral("版本:") + settings.Edition.EditionVersion);
    // Shows online without asking; the next Timsys tick, 10 s later, puts in the measured state.
    Pan_lv->show();
    Pan_ho->hide();
    Lab_Time->setText(now());
    // Starts the timer the first time; on later activations it begins its 10 s anew.
    Timsys->start();
    ApplyStandardTitle(this);
    resetBarPictures();
}

// Drops the frame's exchange before the pages are told, so they do not close with a request on it.
// Requests on workers are not cancelled here.
void TF_MAIN::FormClose() {
    exchange_->Abort();
    for (const auto &[name, page] : pages_) page->PageClose();
}

// --- timers ---

void TF_MAIN::TimsysTimer() {
    const bool online = InternetConnected();
    Pan_lv->setVisible(online);
    Pan_ho->setVisible(!online);
    Lab_Time->setText(now());
}

void TF_MAIN::TimGetFromTimer() {
    // The marker file is asked for at each tick. A hidden window is left alone, or it would be
    // fetched out from behind the floating logo.
    if (folder_.Has(QStringLiteral("F_NO.kvx")) || !isVisible()) return;
    BringProgramToFront(this);
}

void TF_MAIN::TimgetTimer() {
    // The panel first appears here, one second after the start, so a quicker reply shows no
    // progress at all. It is raised each time to stay above its siblings.
    TransPanel1->show();
    TransPanel1->raise();
    const ProgressTick tick = requestProgress_.Tick();
    if (tick.timedOut) {
        // A worker's request goes on on its own client; the frame's exchange is dropped only when
        // the progress waited for it.
        if (requestOnWorker_) {
            // A payment progress running beside it goes on.
            resetRequestProgress();
        } else {
            exchange_->Abort();
            ResetProgress();
        }
        // Comes after the reset: the box waits for a button while timers keep firing, and a
        // progress still running would tick on behind it.
        ShowMessageBox(kRequestTimedOut, 1, 0, this);
        return;
    }
    TransPanel1->setText(tick.text);
}

void TF_MAIN::timecntTimer() {
    const ProgressTick tick = paymentProgress_.Tick();
    if (tick.timedOut) {
        // The order matters as in TimgetTimer: the exchange and the wait end before the message
        // box opens. endFrameWait spares the progress of a worker's request.
        exchange_->Abort();
        endFrameWait();
        ShowMessageBox(kPaymentTimedOut, 1, 0, this);
        return;
    }
    // The seconds are counted apart from the ticks, which come every 280 ms.
    showPaymentProgress(tick.text, QString::number(paymentProgress_.Seconds()));
}

void TF_MAIN::Tim_CLOSETimer() {
    Tim_CLOSE->stop();
    // Goes through closeEvent, and so through FormClose.
    close();
}

// --- events ---

void TF_MAIN::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not count as a new login. The taskbar hint is given on the reshow of SetStaysOnTop too,
    // which FormShow itself skips.
    if (!event->spontaneous()) platform::KeepOffTaskbar(windowHandle());
    if (!event->spontaneous()) FormShow();
}

void TF_MAIN::closeEvent(QCloseEvent *event) {
    // The frame's exchange and the pages are finished with before the base class handles the
    // event; no page can refuse the close.
    FormClose();
    QWidget::closeEvent(event);
}

bool TF_MAIN::event(QEvent *event) {
    // The activation is not used up here: it goes on to QWidget::event below for the toolkit's own
    // handling.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    // A modal message blocks this window as a whole, which the toolkit tracks for the window
    // itself. Its controls do nothing with the news, and passing it to each of the hundreds of
    // them, on the way in and on the way out, held up every success notice of a payment.
    if (event->type() == QEvent::WindowBlocked || event->type() == QEvent::WindowUnblocked) return true;
    return QWidget::event(event);
}
