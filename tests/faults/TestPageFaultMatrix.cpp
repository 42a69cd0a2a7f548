// Every request the pages, dialogs, login and updater make (beyond the payments of the cashier
// page) against every fault of the counterpart: each cell ends in its window's own message, with
// no crash, hang or false success (no receipt, no success text, nothing stored at the service where
// the service never saw the request), and the same window takes a following request at once.
// One source, three executables that run side by side: the pages (group 1), the member windows,
// login and updater (group 2), and the invoice QR and the invoice page (group 3).
#include "cashier/MainProgress.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/till/CashierPage.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "orders/handover/TF_JBD.h"
#include "orders/query/TF_CXDD.h"
#include "orders/refund/RefundDesk.h"
#include "orders/refund/TF_DDTK.h"
#include "request/exchange/HttpSettings.h"
#include "request/exchange/Notices.h"
#include "settings/PasswordChange.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/support/FaultCells.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

#if TOVAN_FAULT_GROUP == 1
#include "settings/PasswordPage.h"
#include "transactions/TransactionsPage.h"
#elif TOVAN_FAULT_GROUP == 3
#include "invoices/management/InvoicePage.h"
#include "invoices/qr/InvoiceQrWindows.h"
#include "invoices/qr/TF_QRKP.h"
#include "request/exchange/DownloadToFile.h"
#include "session/TF_INPUTBOX.h"

#include <QFileDialog>
#include <QPdfDocument>
#include <QTemporaryDir>
#else
#include "cashier/payment/PaymentController.h"
#include "members/MemberFollowUp.h"
#include "members/MemberOperationFinder.h"
#include "members/Recharge.h"
#include "members/Tf_SMJF.h"
#include "members/Tf_SMKK.h"
#include "members/Tf_WXCZ.h"
#include "members/Tf_WXCZQX.h"
#include "members/Tf_YHDHHX.h"
#include "session/TF_LOGO.h"
#include "session/TF_login.h"
#include "updater/UpgraderMessages.h"
#include "updater/UpgraderStart.h"
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include <nlohmann/json.hpp>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;
using Kind = Fault::Kind;

namespace {

constexpr int kSilenceMs = 700;   // the transport's silence limit in this test
constexpr int kDelayMs = 1500;    // a delay past every window's time-out
constexpr int kSettleMs = 20000;

const QString kNetFailed = QStringLiteral("网络请求失败，错误信息:");
const QString kStatus500 = QStringLiteral("HTTP/1.1 500");

using Request = tovan::testing::FaultRequest;

#if TOVAN_FAULT_GROUP == 1
const Request kRequests[] = {
    {"list", "/Zfmod/zfmod/zfmodbill.php"},
    {"statistics", "/Zfmod/zfmod/zfmodbill.php"},
    {"synchronisation", "/Zfmod/zfmod/wxgetpaybill.php"},
    {"handover figures", "/Zfmod/zfmod/payjbnew.php"},
    {"handover save", "/Zfmod/zfmod/payjbsave.php"},
    {"WeChat order query", "/Zfmod/zfmod/wxorderquery.php"},
    {"Alipay order query", "/AliPay/f2fpay/aliquery.php"},
    {"WeChat refund", "/Zfmod/zfmod/wxrefund.php"},
    {"Alipay refund", "/AliPay/f2fpay/alirefund.php"},
    {"refund time service", "/time.php"},
    {"password change", "/Zfmod/zfmod/loginusers.php"},
};
#elif TOVAN_FAULT_GROUP == 3
const Request kRequests[] = {
    {"invoice QR registration", "/invoice/fp/FPprint.php"},
    {"invoice list", "/Zfmod/zfmod/fkfsbill.php"},
    {"invoice search", "/Zfmod/zfmod/fkfsbill.php"},
    {"red reversal", "/invoice/fp/api/"},
    {"invoice push", "/WxFoods/zfmod/sendfpB.php"},
    {"invoice extension", "/invoice/fp/FPdelay.php"},
    {"invoice e-mail", "/invoice/fp/FPemail.php"},
    {"invoice download", "/invoice/fp/downfpget.php"},
    {"invoice view", "/invoice/fp/api/getpdf.php"},
};
#else
const Request kRequests[] = {
    {"member lookup", "/Zfmod/zfmod/getmember.php"},
    {"card deduction", "/Zfmod/zfmod/getmember.php"},
    {"recharge", "/Zfmod/zfmod/getmember.php"},
    {"recharge void", "/Zfmod/zfmod/getmember.php"},
    {"points", "/Zfmod/zfmod/getmember.php"},
    {"benefit redemption", "/Zfmod/zfmod/getmember.php"},
    {"login", "/Zfmod/zfmod/loginusers.php"},
    {"login version check", "/Zfmod/zfmod/version.php"},
    {"update check", "/update/version.php"},
    {"update download", "/update/package.php"},
};
#endif

#if TOVAN_FAULT_GROUP == 2
// The member operations that move money: journaled before they leave, followed up in the member
// lists when their outcome stays unknown.
std::optional<JournalKind> MoneyKind(const QString &request) {
    if (request == QLatin1String("card deduction")) return JournalKind::CardDeduction;
    if (request == QLatin1String("recharge")) return JournalKind::Recharge;
    if (request == QLatin1String("recharge void")) return JournalKind::RechargeVoid;
    if (request == QLatin1String("points")) return JournalKind::ManualPoints;
    if (request == QLatin1String("benefit redemption")) return JournalKind::BenefitRedemption;
    return std::nullopt;
}

// The service's records of one operation (by its number at the service).
std::string MovementsOf(JournalKind kind, const std::string &number) {
    const std::string n = "'" + number + "'";
    switch (kind) {
    case JournalKind::CardDeduction: return "SELECT COUNT(*) FROM member_orders WHERE out_trade_no = " + n;
    case JournalKind::Recharge: return "SELECT COUNT(*) FROM recharges WHERE out_trade_no = " + n;
    case JournalKind::RechargeVoid: return "SELECT COUNT(*) FROM recharges WHERE voided = 1 AND out_trade_no = " + n;
    case JournalKind::ManualPoints: return "SELECT COUNT(*) FROM points WHERE out_trade_no = " + n;
    default: return "SELECT COUNT(*) FROM benefits WHERE status = '4' AND change_id = " + n;
    }
}

// The operations whose success path prints a receipt, which the follow-up prints as a reprint.
bool Receipted(JournalKind kind) {
    return kind == JournalKind::CardDeduction || kind == JournalKind::Recharge || kind == JournalKind::BenefitRedemption;
}
#endif

// The faults answered before the service sees the request: nothing may be stored for them.
bool Unseen(Kind fault) { return fault == Kind::HttpStatus || fault == Kind::RedirectLoop; }

// A transport failure of the request (as opposed to an answer that arrived).
bool Transport(Kind fault) {
    return fault == Kind::Delay || fault == Kind::ResetBeforeBody || fault == Kind::ResetDuringBody ||
           fault == Kind::HttpStatus || fault == Kind::RedirectLoop;
}

// The transport's own error text of a fault, as the windows pass it on.
QString TransportText(Kind fault) {
    switch (fault) {
    case Kind::Delay: return TimeoutErrorText();
    case Kind::ResetBeforeBody:
    case Kind::ResetDuringBody: return ConnectionClosedText();
    case Kind::HttpStatus: return kStatus500;
    case Kind::RedirectLoop: return TooManyRedirectsText();
    default: return {};
    }
}

// What a cashier sees at the end of a request.
struct Outcome {
    QStringList shown;
    bool succeeded = false;   // the window's own sign of success
    int receipts = 0;
};

// The first message a failed cell must show (its beginning), or empty when the window's rule is to
// end that fault without a word; `success` when the fault does not stop the request (a byte-order
// mark is dropped).
struct Expectation {
    QString message;
    bool success = false;
};

Expectation Expected(const QString &request, Kind fault) {
    const auto is = [&request](const char *name) { return request == QLatin1String(name); };
    // Bytes that arrive whole but are not the package offered (a byte-order mark before it
    // included) are never installed.
    if (is("update download"))
        return {Transport(fault) ? QStringLiteral("下载失败，是否重试") : QStringLiteral("升级包校验失败，已删除，未安装")};
    if (fault == Kind::Bom) return {{}, true};
#if TOVAN_FAULT_GROUP == 3
    // A download refuses what is no PDF; the viewer cannot open it.
    if (is("invoice download"))
        return {QStringLiteral("下载失败:") + (Transport(fault) ? TransportText(fault) : WrongContentText())};
    if (is("invoice view"))
        return {Transport(fault) ? QStringLiteral("下载失败:") + TransportText(fault) : QStringLiteral("发票文件无法打开")};
    // The confirmation dialog follows no redirect: the redirect's empty answer is no reply.
    if (is("invoice QR registration")) {
        if (Transport(fault) && fault != Kind::RedirectLoop) return {TransportText(fault)};
        return {fault == Kind::Garbage ? kNoReplyData : QString(kInvoiceNoReply)};
    }
    // The list and the search run under the main window's request progress; an answer that is no
    // list leaves the grid empty without a word.
    if (is("invoice list") || is("invoice search")) {
        if (fault == Kind::Delay) return {kRequestTimedOut};
        if (Transport(fault)) return {kNetFailed + TransportText(fault)};
        if (fault == Kind::EmptyBody) return {QStringLiteral("没有查询数据！")};
        return {};
    }
    // The record dialogs end an empty answer without a further message.
    if (is("red reversal") || is("invoice push") || is("invoice extension") || is("invoice e-mail")) {
        if (Transport(fault)) return {TransportText(fault)};
        if (fault == Kind::EmptyBody) return {};
        return {QStringLiteral("获取不到响应数据")};
    }
#endif
    if (is("update check")) return {QStringLiteral("当前版本为最新版本！")};
    if (is("login version check")) {
        // An answer that is no version reply is passed over silently; a failed request is told.
        if (!Transport(fault)) return {};
        return {kNetFailed + TransportText(fault)};
    }
    // Requests under the main window's request progress end in its time-out notice; a list,
    // statistics or handover answer that still arrives is then handled as usual.
    if (fault == Kind::Delay) {
        if (is("list") || is("statistics") || is("synchronisation") || is("handover figures"))
            return {kRequestTimedOut, true};
        if (is("password change")) return {kPaymentTimedOut};
        // The time question runs under the request progress too.
        if (is("refund time service")) return {kRequestTimedOut};
    }
    if (is("list") || is("statistics") || is("synchronisation") || is("handover figures")) {
        if (Transport(fault)) return {kNetFailed + TransportText(fault)};
        if (is("handover figures")) return {QStringLiteral("生成数据失败！")};
        if (fault == Kind::EmptyBody && !is("synchronisation"))
            return {is("statistics") ? QStringLiteral("没有统计数据！") : QStringLiteral("没有查询数据！")};
        return {kNoReplyData};
    }
    if (is("handover save") || is("WeChat refund") || is("Alipay refund") || is("refund time service")) {
        if (Transport(fault)) return {TransportText(fault)};
        // An empty answer to a refund leaves its outcome unknown, and the dialog says so.
        if (fault == Kind::EmptyBody && !is("handover save") && !is("refund time service"))
            return {JournalKindName(JournalKind::Refund) + QLatin1Char(' ')};
        return {kNoReplyData};
    }
    if (is("WeChat order query") || is("Alipay order query")) {
        if (Transport(fault)) return {TransportText(fault)};
        if (fault == Kind::EmptyBody) return {QStringLiteral("查询失败，获取不到数据")};
        return {kNoReplyData};
    }
    if (is("password change")) {
        if (Transport(fault)) return {TransportText(fault)};
        if (fault == Kind::EmptyBody) return {kNoReplyData};
        return {kPasswordReplyUnreadable};
    }
    if (is("login")) {
        if (Transport(fault)) return {kNetFailed + TransportText(fault)};
        return {QStringLiteral("获取不到响应数据！")};
    }
#if TOVAN_FAULT_GROUP == 2
    // A member operation without a known outcome says so ("<kind> <number> 状态未知，正在自动查询").
    if (const auto kind = MoneyKind(request)) return {JournalKindName(*kind) + QLatin1Char(' ')};
#endif
    // The member exchange: its own transport texts, and no redirect followed (the redirect's
    // empty answer is no reply).
    if (Transport(fault) && fault != Kind::RedirectLoop) return {kNetFailed + TransportText(fault)};
    return {QStringLiteral("获取不到响应数据！！")};
}

// The service's answer to a request it has already carried out.
bool AlreadyDone(const QString &request, const QString &message) {
    if (request == QLatin1String("recharge void")) return message == QStringLiteral("该充值订单已经作废");
    if (request == QLatin1String("benefit redemption")) return message == QStringLiteral("该权益已经被核销，不能重复核销");
    if (request == QLatin1String("handover save")) return message == QStringLiteral("该班次已经交班，请勿重复提交");
    if (request == QLatin1String("WeChat refund") || request == QLatin1String("Alipay refund"))
        return message.startsWith(QStringLiteral("退款失败，错误信息:"));
    if (request == QLatin1String("red reversal")) return message.startsWith(QStringLiteral("订单红冲失败!"));
    if (request == QLatin1String("invoice extension")) return message.startsWith(QStringLiteral("订单发票延期失败!"));
    return false;
}

}  // namespace

class TestPageFaultMatrix : public QObject {
    Q_OBJECT

    TillFixture fixture;
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;
    int receipts_ = 0;
    QStringList otherMessages_;   // the updater's own message boxes
    QElapsedTimer delayed_;       // since a delayed answer was asked for
    std::optional<Fault> pending_;   // the fault of the coming request; injected just before it goes
    bool hung_ = false;

    std::string stored(const std::string &sql) { return service_->QueryValue(sql); }

    void inject() {
        if (!pending_) return;
        service_->AddFault(*pending_);
        if (pending_->kind == Kind::Delay) {
            delayed_.start();
            // The main window's progress, of a request or of a payment, ticks past its limit
            // while the answer is awaited.
            QTimer::singleShot(150, this, [this] {
                for (int tick = 0; tick < 25000 && main_; ++tick) {
                    if (main_->Timget->isActive()) main_->TimgetTimer();
                    else if (main_->timecnt->isActive()) main_->timecntTimer();
                    else break;
                }
            });
        }
        pending_.reset();
    }

    void openMain() {
        main_ = fixture.OpenMainWindow();
        main_->Layouts().SetOutput([this](Report &, const QString &) {
            ++receipts_;
            return QString();
        });
    }

    // A delayed answer arrives after the window gave up: what the window does with it belongs to
    // the cell.
    void waitOutDelay() {
        if (delayed_.isValid() && delayed_.elapsed() < kDelayMs + 300) QTest::qWait(int(kDelayMs + 300 - delayed_.elapsed()));
    }

    // Waits until `done`; a window that never gets there hangs the cell.
    void settle(const std::function<bool()> &done) {
        if (!QTest::qWaitFor(done, kSettleMs)) hung_ = true;
    }
    bool busy() const { return main_->Busy() || main_->Exchange().IsOpen(); }
    void settledMain() { settle([this] { return !busy(); }); }

    // Runs `act` once `dialog()` is the active modal window; closes it with `close` if still open.
    // False when it never came up.
    bool onModal(const std::function<QWidget *()> &dialog, const std::function<void()> &act,
                 const std::function<void()> &close, const std::function<void()> &open,
                 const std::function<bool()> &stillWaiting = [] { return false; }) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *w = dialog();
            if (!w || QApplication::activeModalWidget() != w) return;
            poll.stop();
            opened = true;
            act();
            if (w->isVisible()) close();
        });
        poll.start();
        open();
        // A window opened by a worker's reply comes up after the opener has returned.
        settle([&] { return opened || !stillWaiting(); });
        waitOutDelay();
        poll.stop();
        return opened;
    }

    // One press of the window's request: what it showed, and whether it went through by the
    // window's own sign of success.
    Outcome attempt(const std::function<void()> &press, const std::function<bool()> &succeeded) {
        fixture.messages.clear();
        otherMessages_.clear();
        receipts_ = 0;
        press();
        waitOutDelay();
        Outcome o;
        for (const QString &text : fixture.Texts() + otherMessages_)
            if (text != kBusyNoticeText) o.shown << text;
        o.succeeded = succeeded();
        o.receipts = receipts_;
        return o;
    }

    bool lastSaid(const QString &start) const {
        return !fixture.messages.isEmpty() && fixture.messages.last().text.startsWith(start);
    }

    struct Run {
        Outcome failed, next;
        std::string state;        // the SQL of what the request may store at the service (empty: nothing)
        std::string before, afterFailed;
        bool busyAfter = false;   // the window still busy after either press
        // A money request: its journal kind and finder, the SQL that counts its movements at the
        // service, and what the journal and the service held once the follow-up had asked.
        std::optional<JournalKind> kind;
        FollowUpFinder finder;
        std::string movements;
        std::string movementsBefore, movementsAtEnd;
        std::optional<JournalEntry> record;   // the failed press's record after the follow-up
        // Whether the operation's success path prints a receipt (the follow-up reprints it), and
        // what the follow-up said.
        bool receipted = true;
        QStringList followUpSaid;
        int followUpReceipts = 0;
    };

    // The failed press of a money request leaves its record unknown (or settled by the reply); the
    // follow-up's first tick settles it by the service's word, a record never seen by the service
    // at once as not done (its follow-up window is cut to nothing here).
    void followUp(Run &r) {
        PaymentJournal journal;
        if (!journal.Open(fixture.FolderPath())) return;
        std::optional<JournalEntry> open;
        for (const JournalEntry &e : journal.Unsettled())
            if (e.kind == *r.kind) open = e;
        if (!open) return;
        PaymentFollowUp &f = TillFixture::Till(*main_).Payment().FollowUp();
        r.finder.notDoneAfterSeconds = 0;
        f.SetFinder(*r.kind, r.finder);
        const int before = receipts_;
        const qsizetype said = fixture.messages.size();
        f.TimerFollowUpTimer();
        r.followUpReceipts = receipts_ - before;
        for (qsizetype i = said; i < fixture.messages.size(); ++i) r.followUpSaid << fixture.messages[i].text;
        r.record = journal.Find(open->billNumber);
        r.afterFailed = stored(r.state);
    }

    // The main window as a failed request left it, when TOVAN_SCREENSHOTS names a folder.
    void keepScreenshot() {
        if (!QTest::currentDataTag() || !main_) return;
        QString name = QString::fromUtf8(QTest::currentDataTag());
        name.remove(QLatin1Char(',')).replace(QLatin1Char(' '), QLatin1Char('-'));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("fault-") + name);
    }

    // Both presses of a request kind, the first with the fault; `stillBusy` tells whether the
    // window is still at a request.
    void pressTwice(Run &r, const std::function<void()> &press, const std::function<bool()> &ok,
                    const std::function<bool()> &stillBusy) {
        if (!r.state.empty()) r.before = stored(r.state);
        if (r.kind) r.movementsBefore = stored(r.movements);
        inject();
        r.failed = attempt(press, ok);
        keepScreenshot();
        service_->ClearFaults();
        if (!r.state.empty()) r.afterFailed = stored(r.state);
        r.busyAfter = stillBusy();
        if (r.kind) followUp(r);
        r.next = attempt(press, ok);
        r.busyAfter = r.busyAfter || stillBusy();
        if (r.kind) r.movementsAtEnd = stored(r.movements);
    }

    // A second tap: while the money request is on the wire (its reply held back below the
    // transport's limits), the cashier clicks confirm and cancel again, presses Escape and closes
    // the window, all through the window system. None of it reaches the window: one request, one
    // movement, the request ends in its success, no word of English and no busy notice.
    struct Tap {
        std::string path;        // the request at the service
        std::string movements;   // SQL counting what it made there (empty: it moves nothing)
        QWidget *window = nullptr;
        QAbstractButton *confirm = nullptr, *cancel = nullptr;
        std::function<bool()> succeeded;
    };
    void secondTap(const Tap &t) {
        service_->AddFault({t.path, Kind::Delay, 1, kSilenceMs / 2, 500});
        const std::string before = t.movements.empty() ? std::string() : stored(t.movements);
        service_->ClearRequests();
        fixture.messages.clear();
        receipts_ = 0;
        bool heldDisabled = false;
        QTimer::singleShot(kSilenceMs / 6, this, [&] {
            heldDisabled = !t.confirm->isEnabled();
            QTest::mouseClick(t.cancel, Qt::LeftButton);
            QTest::mouseClick(t.confirm, Qt::LeftButton);
            QTest::keyClick(t.window, Qt::Key_Escape);
            t.window->close();
        });
        QTest::mouseClick(t.confirm, Qt::LeftButton);
        settledMain();
        QVERIFY(heldDisabled);
        int sent = 0;
        for (const auto &request : service_->Requests()) sent += request.path == t.path;
        QCOMPARE(sent, 1);
        if (!t.movements.empty()) QCOMPARE(std::stoll(stored(t.movements)) - std::stoll(before), 1LL);
        QVERIFY2(t.succeeded(), qPrintable(fixture.Texts().join(QLatin1Char('|'))));
        for (const QString &text : fixture.Texts()) {
            QVERIFY2(text != kBusyNoticeText, "a held click reached the window");
            QVERIFY2(!text.contains(QStringLiteral("already under way")), qPrintable(text));
        }
    }

#if TOVAN_FAULT_GROUP == 1

    TransactionsPage *transactions_ = nullptr;
    PasswordPage *password_ = nullptr;
    std::unique_ptr<RefundDesk> desk_;

    // Both presses of a request kind, the first with the fault.
    Run run(const QString &request) {
        Run r;
        const auto is = [&request](const char *name) { return request == QLatin1String(name); };
        Settings().ShiftMode = QStringLiteral("1");
        Settings().RefundCopies = QStringLiteral("1");
        Settings().Deploy.service.timeHost = service_->BaseUrl();
        fixture.Touch(QStringLiteral("xj.kvx"));
        openMain();
        transactions_ = new TransactionsPage(*main_);
        main_->AddPage(transactions_);
        password_ = new PasswordPage(*main_);
        main_->AddPage(password_);
        main_->FormActivate();
        main_->SPD_TJClick();
        desk_ = std::make_unique<RefundDesk>(*main_);
        const auto both = [&](const std::function<void()> &press, const std::function<bool()> &ok) {
            pressTwice(r, press, ok, [this] { return busy(); });
        };

        if (is("list") || is("statistics") || is("synchronisation")) {
            TExtStringGrid &grid = is("statistics") ? *transactions_->EStringGrid1 : *transactions_->StringGrid1;
            both([&] {
                transactions_->Radio_ZF->SetItemIndex(1);
                if (is("list")) transactions_->SpeedButton65Click();
                else if (is("statistics")) transactions_->SpeedButton71Click();
                else transactions_->SpeedButton5Click();
                settledMain();
            }, [&] {
                if (is("synchronisation")) return lastSaid(QStringLiteral("{\"return_code\":\"SUCCESS\""));
                return grid.RowCount() > 2 &&
                       grid.Cells(1, grid.RowCount() - 1) == (is("list") ? QStringLiteral("总计") : QStringLiteral("合计"));
            });
        } else if (is("handover figures")) {
            bool opened = false;
            both([&] {
                opened = onModal([this]() -> QWidget * { return transactions_->Handover(); }, [] {},
                                 [this] { transactions_->Handover()->SpeedButton1->click(); },
                                 [this] { transactions_->spd_JBD->click(); }, [this] { return busy(); });
                settledMain();
            }, [&] { return opened; });
        } else if (is("handover save")) {
            r.state = "SELECT COUNT(*) FROM handovers WHERE saved = 1";
            r.kind = JournalKind::HandoverSave;
            r.movements = r.state;
            r.finder = HandoverFinder({[this](Report &report) { return main_->Layouts().Print(report); }, {},
                                       fixture.FolderPath()},
                                      main_.get());
            const bool opened = onModal([this]() -> QWidget * { return transactions_->Handover(); }, [&] {
                TF_JBD *w = transactions_->Handover();
                both([&] {
                    if (!w->isVisible()) return;
                    w->SpeedButton75->click();
                    settle([&] { return !w->Timer1->isActive() && !busy(); });
                }, [&] { return lastSaid(QStringLiteral("交班成功")) && !w->isVisible(); });
            }, [this] { transactions_->Handover()->SpeedButton1->click(); }, [this] { transactions_->spd_JBD->click(); },
                                        [this] { return busy(); });
            if (!opened) qWarning("the handover window did not open");
        } else if (is("WeChat order query") || is("Alipay order query")) {
            TF_CXDD &query = TillFixture::Till(*main_).OrderQuery();
            const bool alipay = is("Alipay order query");
            both([&] {
                query.show();
                query.E_BILL->setText(alipay ? QStringLiteral("88880001SDEMO0004") : QStringLiteral("88880001SDEMO0001"));
                query.CheckBox1->setChecked(alipay);
                query.spb_1Click();
                settledMain();
            }, [&] {
                return !query.isVisible() && receipts_ == 1 &&
                       lastSaid(alipay ? QStringLiteral("支付宝交易成功！") : QStringLiteral("微信支付订单成功"));
            });
        } else if (is("WeChat refund") || is("Alipay refund") || is("refund time service")) {
            const bool alipay = is("Alipay refund");
            const QString bill = alipay ? testing::PayAlipay(QStringLiteral("286543210987654300"), QStringLiteral("6.60"))
                                        : testing::PayWeChat(QStringLiteral("134567890123456780"), QStringLiteral("5.00"));
            const SelectedOrder order{bill, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                      alipay ? QStringLiteral("6.60") : QStringLiteral("5.00"), QStringLiteral("支付成功"),
                                      {}, {}};
            r.state = "SELECT state FROM orders WHERE bill = '" + bill.toStdString() + "'";
            if (!is("refund time service")) {
                r.kind = JournalKind::Refund;
                r.movements = "SELECT COUNT(*) FROM refunds WHERE bill = '" + bill.toStdString() + "'";
                r.finder = desk_->Finder();
            }
            TF_DDTK &d = desk_->Dialog();
            const auto open = [&] { desk_->RefundFromTransactions(order, alipay ? 2 : 1); };
            if (is("refund time service")) {
                // The time window asks the time service before the dialog opens.
                Session().key_zfb = QStringLiteral("1");
                fixture.Touch(QStringLiteral("TKSJ.KVX"));
                bool opened = false;
                both([&] { opened = onModal([&d]() -> QWidget * { return &d; }, [] {}, [&d] { d.spd_2Click(); }, open); },
                     [&] { return opened; });
                QFile::remove(fixture.Folder().FilePath(QStringLiteral("TKSJ.KVX")));
            } else {
                const bool opened = onModal([&d]() -> QWidget * { return &d; }, [&] {
                    both([&] {
                        if (!d.isVisible()) return;
                        d.spb_1Click();
                        settle([&] { return !d.Timer1->isActive() && !busy(); });
                    }, [&] { return lastSaid(QStringLiteral("退款成功，退款单号:")) && receipts_ == 1; });
                }, [&d] { d.spd_2Click(); }, open);
                if (!opened) qWarning("the refund dialog did not open");
            }
        } else if (is("password change")) {
            main_->spd_xgMMClick();
            both([&] {
                password_->e_oldpass->setText(QStringLiteral("123456"));
                password_->e_newpass->setText(QStringLiteral("123456"));
                password_->e_passok->setText(QStringLiteral("123456"));
                password_->BitBtn1->click();
                settledMain();
            }, [&] { return lastSaid(QStringLiteral("密码修改成功！")); });
        }
        return r;
    }

    void closeWindows() {
        desk_.reset();
        main_.reset();
    }
#elif TOVAN_FAULT_GROUP == 3
    invoices::InvoicePage *page_ = nullptr;   // owned by the main window
    QTemporaryDir downloads_;
    int orders_ = 0;

    // An invoice record stored at the service, printed today in the state `rsta`.
    QString record(const char *rsta) {
        const QString ddh = QStringLiteral("FM%1").arg(++orders_, 9, 10, QLatin1Char('0'));
        const QString time = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("101500");
        service_->Execute(QStringLiteral("INSERT INTO invoices (ddh, companyid, shopid, amount_fen, fkfs, rsta, dpsj, "
                                         "time_end) VALUES ('%1','8888','0001',3200,'微信','%2','%3','%3')")
                              .arg(ddh, QLatin1String(rsta), time)
                              .toStdString());
        return ddh;
    }

    // The grid row that shows the order in `column`, or -1.
    static int listed(TExtStringGrid &grid, int column, const QString &ddh) {
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cells(column, row) == ddh) return row;
        return -1;
    }

    // 查询 of today (the service's own records of today included), with the record of `ddh`
    // selected.
    void list(const QString &ddh) {
        page_->Radio_FP->SetItemIndex(0);
        page_->Radio_FPClick();
        page_->Date_FP1->setDate(QDate::currentDate());
        page_->spd_FPCXClick();
        settledMain();
        const int row = listed(*page_->FPGrid1, 2, ddh);
        if (row < 0) return;
        page_->FPGrid1->SetRow(row);
        page_->FPGrid1Click();
    }

    // The modal window of type D that is active now, if any.
    template <typename D>
    static D *active() { return qobject_cast<D *>(QApplication::activeModalWidget()); }

    Run run(const QString &request) {
        Run r;
        const auto is = [&request](const char *name) { return request == QLatin1String(name); };
        const std::string base = service_->BaseUrl();
        Settings().Deploy.service.invoiceHost = base;
        Settings().InvoiceQrMode = QStringLiteral("2");
        Settings().InvoicePage = QString::fromStdString(base) + QStringLiteral("/invoice/fp/gotoFP.php");
        openMain();
        page_ = new invoices::InvoicePage(*main_);
        main_->AddPage(page_);
        main_->FormActivate();
        main_->SPD_FPDDClick();
        const auto both = [&](const std::function<void()> &press, const std::function<bool()> &ok) {
            pressTwice(r, press, ok, [this] { return busy(); });
        };
        const auto stateOf = [](const QString &ddh) {
            return "SELECT rsta || '/' || IFNULL(email, '') FROM invoices WHERE ddh = '" + ddh.toStdString() + "'";
        };
        if (is("invoice QR registration")) {
            TF_QRKP &dialog = TillFixture::Till(*main_).Invoices().Confirm();
            r.state = "SELECT COUNT(*) FROM invoices";
            r.kind = JournalKind::InvoiceRegistration;
            r.movements = r.state;
            r.finder = TillFixture::Till(*main_).Invoices().Finder();
            // Both presses register the same order, as a cashier trying again would.
            const QString order = QStringLiteral("FQ%1").arg(++orders_);
            both([&] {
                dialog.Prepare(order, QStringLiteral("3.20"), QStringLiteral("现金"));
                dialog.ShowOnTop();
                dialog.SpeedButton1->click();
            }, [&] { return receipts_ == 1 && !dialog.isVisible(); });
            dialog.close();
        } else if (is("invoice list") || is("invoice search")) {
            const QString ddh = record("3");
            both([&] {
                if (is("invoice list")) {
                    list(ddh);
                    return;
                }
                page_->Edit_DH->setText(ddh);
                page_->spd_FPJSClick();
                settledMain();
            }, [&] {
                TExtStringGrid &grid = is("invoice list") ? *page_->FPGrid1 : *page_->FPGrid3;
                return fixture.messages.isEmpty() && listed(grid, is("invoice list") ? 2 : 1, ddh) > 0;
            });
        } else if (is("invoice download") || is("invoice view")) {
            const QString ddh = record("3");
            list(ddh);
            const QString chosen = QDir(downloads_.path()).filePath(QStringLiteral("invoice.pdf"));
            bool shown = false;
            both([&] {
                QFile::remove(chosen);
                if (is("invoice download")) {
                    onModal([] { return active<QFileDialog>(); }, [&] {
                        active<QFileDialog>()->selectFile(chosen);
                        static_cast<QDialog *>(active<QFileDialog>())->accept();
                    }, [] { active<QFileDialog>()->reject(); }, [this] { page_->spd_FPXZClick(); });
                    return;
                }
                shown = onModal([this]() -> QWidget * { return page_->Viewer(); }, [&] {
                    shown = page_->Viewer()->Document()->pageCount() == 1;
                }, [this] { page_->Viewer()->btn_close->click(); }, [this] { page_->spd_FPCKClick(); });
            }, [&] {
                if (is("invoice view")) return shown && fixture.messages.isEmpty();
                QFile file(chosen);
                return lastSaid(QStringLiteral("文件下载成功！")) && file.open(QIODevice::ReadOnly) && file.read(8).contains("%PDF-");
            });
        } else {
            // The record dialogs: each press opens the dialog anew and confirms it.
            const bool reversal = is("red reversal"), email = is("invoice e-mail");
            const QString ddh = record(reversal || email ? "3" : "5");
            list(ddh);
            r.state = stateOf(ddh);
            invoices::InvoiceActionDialog *dialog = reversal ? static_cast<invoices::InvoiceActionDialog *>(page_->DDCH)
                                                    : email  ? static_cast<invoices::InvoiceActionDialog *>(page_->emailTS)
                                                    : is("invoice push") ? static_cast<invoices::InvoiceActionDialog *>(page_->FPTS)
                                                                         : page_->FPYQ;
            SetInputBoxObserver([](TF_INPUTBOX &box) {
                box.Edit1->setText(QStringLiteral("hongchong88"));
                box.Button1->click();
            });
            const QString success = reversal ? QStringLiteral("订单红冲成功!")
                                    : email  ? QStringLiteral("邮件发送成功!")
                                    : is("invoice push") ? QStringLiteral("订单发票推送成功!")
                                                         : QStringLiteral("发票二维码已延期");
            both([&] {
                onModal([dialog]() -> QWidget * { return dialog; }, [&] {
                    if (email) page_->emailTS->email->setText(QStringLiteral("kunde@example.cn"));
                    dialog->spb_1->click();
                }, [dialog] { dialog->spd_2->click(); }, [&] {
                    if (reversal) page_->spd_FPHCClick();
                    else if (email) page_->spd_FPYXClick();
                    else if (is("invoice push")) page_->spd_FPTPClick();
                    else page_->spd_FPYPClick();
                });
            }, [&] { return lastSaid(success) && !dialog->isVisible(); });
            SetInputBoxObserver({});
        }
        return r;
    }

    void closeWindows() {
        page_ = nullptr;
        main_.reset();
    }
#else
    std::unique_ptr<QTemporaryDir> updaterFolder_;

    bool lookUp(MemberLookupDialog &w) {
        w.CheckBox1->setChecked(true);
        w.CheckBox1Click();
        w.Edit_CODE->setText(QStringLiteral("13800138000"));
        w.btn_closeClick();
        settle([&w] { return !w.Busy(); });
        return !w.Busy();
    }

    void writeFile(const QString &path, const QByteArray &bytes, bool executable = false) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // The number the service got in the last member operation (a redemption's voucher code), read
    // from the body as sent (a request answered before the service read it has no parameters).
    std::string lastOperationNumber(JournalKind kind) const {
        const auto requests = service_->Requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
            if (it->path != "/Zfmod/zfmod/getmember.php") continue;
            const auto body = nlohmann::json::parse(it->body, nullptr, false);
            if (!body.is_object() || body.value("method", "") == "info") continue;
            return body.value(kind == JournalKind::BenefitRedemption ? "openid" : "out_trade_no", "");
        }
        return {};
    }

    Run run(const QString &request) {
        Run r;
        const auto is = [&request](const char *name) { return request == QLatin1String(name); };
        const auto both = [&](const std::function<void()> &press, const std::function<bool()> &ok,
                              const std::function<bool()> &busy) { pressTwice(r, press, ok, busy); };
        const char *const zhang = "o8888M000000000000001";
        // A member operation: the first press of each cell moves 1 fen (or 1 point), the next one 2,
        // so the movements counted are the failed press's.
        int presses = 0;
        const auto amount = [&presses] { return presses++ == 0 ? QStringLiteral("0.01") : QStringLiteral("0.02"); };
        if (const auto kind = MoneyKind(request)) {
            openMain();
            r.kind = *kind;
            r.finder = MemberOperationFinder(*main_);
            r.receipted = Receipted(*kind);
            const std::string ofZhang = std::string(" AND openid = '") + zhang + "'";
            if (is("card deduction")) r.movements = "SELECT COUNT(*) FROM member_orders WHERE total_fen = 1" + ofZhang;
            if (is("recharge")) r.movements = "SELECT COUNT(*) FROM recharges WHERE total_fen = 1" + ofZhang;
            if (is("points")) r.movements = "SELECT COUNT(*) FROM points WHERE points = 1" + ofZhang;
        }
        if (is("benefit redemption")) {
            // A voucher of its own for each cell: it can be redeemed once.
            const std::string voucher = "QYF" + std::to_string(QDateTime::currentMSecsSinceEpoch());
            service_->Execute("INSERT INTO benefits (change_id, appid, prize) VALUES ('" + voucher + "', '" +
                              fixture.LoggedIn().appid_wx.toStdString() + "', '测试权益一份')");
            Settings().VipCardBase = QString::fromStdString(service_->BaseUrl()) + QStringLiteral("/wxvipcard/");
            r.state = "SELECT status FROM benefits WHERE change_id = '" + voucher + "'";
            r.movements = "SELECT COUNT(*) FROM benefits WHERE status = '4' AND change_id = '" + voucher + "'";
            Tf_YHDHHX w(*main_);
            both([&] {
                w.Open();
                w.Edit_CODE->setText(QString::fromStdString(voucher));
                w.spd_CXClick();
                settle([&] { return !w.Busy(); });
                fixture.messages.clear();
                w.btn_closeClick();
                settle([&] { return !w.Busy(); });
            }, [&] { return lastSaid(QStringLiteral("顾客权益核销完成！！")) && !w.isVisible() && receipts_ == 1; },
                 [&] { return w.Busy(); });
        } else if (is("member lookup") || is("card deduction") || is("recharge") || is("points")) {
            if (!main_) openMain();
            Settings().RechargePresets = {};
            std::unique_ptr<MemberLookupDialog> w;
            if (is("recharge")) w = std::make_unique<Tf_WXCZ>(*main_);
            else if (is("points")) w = std::make_unique<Tf_SMJF>(*main_);
            else w = std::make_unique<Tf_SMKK>(*main_);
            w->show();
            const auto ofZhang = [zhang](const char *column) {
                return QStringLiteral("SELECT %1 FROM members WHERE openid = '%2'").arg(QLatin1String(column), QLatin1String(zhang)).toStdString();
            };
            if (is("card deduction")) r.state = ofZhang("balance_fen");
            if (is("points")) r.state = ofZhang("bonus");
            if (is("recharge")) r.state = "SELECT COUNT(*) FROM recharges";
            if (!is("member lookup")) lookUp(*w);
            both([&] {
                if (is("member lookup")) {
                    lookUp(*w);
                    return;
                }
                w->show();
                if (w->Lab_OPENID->text().isEmpty()) {
                    lookUp(*w);
                    fixture.messages.clear();
                }
                const QString yuan = amount();
                if (auto *smkk = qobject_cast<Tf_SMKK *>(w.get())) smkk->Edit2->setText(yuan);
                if (auto *smjf = qobject_cast<Tf_SMJF *>(w.get())) {
                    smjf->Edit1->setText(QStringLiteral("F") + QString::number(QDateTime::currentMSecsSinceEpoch()));
                    smjf->Edit2->setText(yuan == QStringLiteral("0.01") ? QStringLiteral("1") : QStringLiteral("2"));
                }
                if (auto *wxcz = qobject_cast<Tf_WXCZ *>(w.get())) wxcz->Edit_CZJE->setText(yuan);
                w->SpeedButton13Click();
                settle([&] { return !w->Busy(); });
            }, [&] {
                if (is("member lookup")) return fixture.messages.isEmpty() && w->Lab_OPENID->text() == QLatin1String(zhang);
                if (is("card deduction")) return lastSaid(QStringLiteral("扣款成功！"));
                if (is("recharge")) return lastSaid(QStringLiteral("会员充值成功！！")) && receipts_ >= 1;
                return lastSaid(QStringLiteral("手工添加积分成功！"));
            }, [&] { return w->Busy(); });
            w.reset();
        } else if (is("recharge void")) {
            Settings().RechargePresets = {};
            Tf_WXCZ recharge(*main_);
            recharge.show();
            lookUp(recharge);
            recharge.Edit_CZJE->setText(QStringLiteral("0.01"));
            recharge.SpeedButton13Click();
            settle([&] { return !recharge.Busy(); });
            const std::string order = stored("SELECT out_trade_no FROM recharges WHERE rowid = (SELECT MAX(rowid) FROM recharges)");
            r.state = "SELECT voided FROM recharges WHERE out_trade_no = '" + order + "'";
            r.movements = "SELECT COUNT(*) FROM recharges WHERE voided = 1 AND out_trade_no = '" + order + "'";
            Tf_WXCZQX v(*main_);
            v.SetOrder(QString::fromStdString(order), QStringLiteral("0.01"), QString::fromLatin1(zhang));
            v.show();
            both([&] {
                v.show();
                v.SpeedButton13Click();
                settle([&] { return !v.Busy(); });
            }, [&] { return lastSaid(QStringLiteral("充值订单作废操作成功！！")); }, [&] { return v.Busy(); });
        } else if (is("login")) {
            TF_login login(fixture.Folder());
            QSignalSpy accepted(&login, &TF_login::loginAccepted);
            login.show();
            settle([&] { return login.mysales != nullptr && !login.Busy(); });
            both([&] {
                const qsizetype before = accepted.size();
                login.show();
                login.mysales->setText(QStringLiteral("1001"));
                login.mypassword->setText(QStringLiteral("123456"));
                login.BitBtn1->click();
                settle([&] { return !login.Busy(); });
                (void)QTest::qWaitFor([&] { return accepted.size() > before || !fixture.messages.isEmpty(); }, 200);
                login.setProperty("acceptedNow", accepted.size() > before);
            }, [&] { return login.property("acceptedNow").toBool(); }, [&] { return login.Busy(); });
        } else if (is("login version check")) {
            // A newer version is offered; the question is declined.
            service_->Execute("INSERT OR REPLACE INTO versions VALUES ('56', '9.99', '修复打印', 0);");
            const QString updater = fixture.Folder().FilePath(QStringLiteral("Upgrader"));
            writeFile(updater, "#!/bin/sh\nexit 0\n", true);
            fixture.answer = 2;
            // The check asks the deployment's own service.
            Settings().Deploy.service.host = service_->BaseUrl();
            bool busyNow = false;
            both([&] {
                TF_login login(fixture.Folder());
                login.show();
                settle([&] { return !login.Busy(); });
                busyNow = login.Busy();
            }, [&] { return lastSaid(QStringLiteral("检测到当前程序有新的版本，是否更新？")); }, [&] { return busyNow; });
            QFile::remove(updater);
            service_->Execute("INSERT OR REPLACE INTO versions VALUES ('56', '1.00.27', '', 0);");
        } else if (is("update check") || is("update download")) {
            const QString base = QString::fromStdString(service_->BaseUrl());
            service_->SetUpdate("2.0", std::string(64 * 1024, 'p'));
            updater::StartEnd end = updater::StartEnd::Done;
            both([&] {
                updaterFolder_ = std::make_unique<QTemporaryDir>();
                const QDir folder(updaterFolder_->path());
                writeFile(folder.filePath(QStringLiteral("Upgrader.ini")),
                          QStringLiteral("DownloadURL=%1/update/package.php\r\nExe=restarted.sh\r\nSave=update.pkg\r\n"
                                         "Version=1.10\r\nVersionURL=%1/update/version.php\r\n")
                              .arg(base)
                              .toUtf8());
                // The demo deployment pins the key the counterpart signs the package with.
                QFile::copy(fixture.Folder().FilePath(QStringLiteral("deploy.ini")), folder.filePath(QStringLiteral("deploy.ini")));
                writeFile(folder.filePath(QStringLiteral("rar.sh")), "cp update.pkg installed.pkg\n");
                writeFile(folder.filePath(QStringLiteral("restarted.sh")), "#!/bin/sh\nexit 0\n", true);
                updater::UpgraderStart start(updaterFolder_->path());
                end = start.Run();
            }, [&] { return QFile::exists(QDir(updaterFolder_->path()).filePath(QStringLiteral("installed.pkg"))); },
                 [] { return false; });
            Q_UNUSED(end);
        }
        return r;
    }

    void closeWindows() {
        main_.reset();
        updaterFolder_.reset();
    }
#endif

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        service_ = &fixture.Service();
#if TOVAN_FAULT_GROUP != 1
        InstallMessageBoxForNotices();   // the login window's and the downloads' notices
#endif
#if TOVAN_FAULT_GROUP == 2
        updater::SetMessageObserver([this](const updater::UpgraderMessage &message) -> std::optional<bool> {
            otherMessages_ << message.text;
            return message.buttons == updater::MessageButtons::Ok;   // never a retry
        });
#endif
    }

    void cleanupTestCase() {
#if TOVAN_FAULT_GROUP == 2
        updater::SetMessageObserver({});
#endif
    }

    void init() {
        fixture.Reset();
        SetTransportTimeoutMs(kSilenceMs);
    }

    void cleanup() {
        service_->ClearFaults();
        // A delayed answer is still being written: the next cell starts when the service is quiet.
        if (delayed_.isValid() && delayed_.elapsed() < kDelayMs + 200)
            QTest::qWait(int(kDelayMs + 200 - delayed_.elapsed()));
        delayed_.invalidate();
        pending_.reset();
        closeWindows();
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
    }

#if TOVAN_FAULT_GROUP == 2
    // A second tap on the confirm, Enter and a close while a member operation is on the wire
    // (its reply delayed within the limit): the window takes none of them, the service holds one
    // record, the journal says done, and the window's one message is its success.
    void secondTap_data() {
        QTest::addColumn<QString>("request");
        for (const char *request : {"card deduction", "recharge", "recharge void", "points", "benefit redemption"})
            QTest::newRow(request) << QString::fromLatin1(request);
    }
    void secondTap() {
        QFETCH(QString, request);
        const JournalKind kind = *MoneyKind(request);
        openMain();
        Settings().RechargePresets = {};
        Session().printmod = QStringLiteral("0");
        const QString zhang = QStringLiteral("o8888M000000000000001");
        std::unique_ptr<QDialog> window;
        QAbstractButton *confirm = nullptr;
        std::function<bool()> busy;
        QString success;
        if (kind == JournalKind::BenefitRedemption) {
            const std::string voucher = "QYT" + std::to_string(QDateTime::currentMSecsSinceEpoch());
            service_->Execute("INSERT INTO benefits (change_id, appid, prize) VALUES ('" + voucher + "', '" +
                              fixture.LoggedIn().appid_wx.toStdString() + "', '测试权益一份')");
            Settings().VipCardBase = QString::fromStdString(service_->BaseUrl()) + QStringLiteral("/wxvipcard/");
            auto *w = new Tf_YHDHHX(*main_);
            window.reset(w);
            w->Open();
            w->Edit_CODE->setText(QString::fromStdString(voucher));
            w->spd_CXClick();
            settle([w] { return !w->Busy(); });
            confirm = w->btn_close;
            busy = [w] { return w->Busy(); };
            success = QStringLiteral("顾客权益核销完成！！");
        } else if (kind == JournalKind::RechargeVoid) {
            Tf_WXCZ recharge(*main_);
            recharge.show();
            lookUp(recharge);
            recharge.Edit_CZJE->setText(QStringLiteral("0.01"));
            recharge.SpeedButton13Click();
            settle([&] { return !recharge.Busy(); });
            auto *w = new Tf_WXCZQX(*main_);
            window.reset(w);
            w->SetOrder(QString::fromStdString(lastOperationNumber(JournalKind::Recharge)), QStringLiteral("0.01"), zhang);
            w->show();
            confirm = w->SpeedButton13;
            busy = [w] { return w->Busy(); };
            success = QStringLiteral("充值订单作废操作成功！！");
        } else {
            MemberLookupDialog *w = kind == JournalKind::Recharge       ? static_cast<MemberLookupDialog *>(new Tf_WXCZ(*main_))
                                    : kind == JournalKind::ManualPoints ? static_cast<MemberLookupDialog *>(new Tf_SMJF(*main_))
                                                                        : new Tf_SMKK(*main_);
            window.reset(w);
            w->show();
            lookUp(*w);
            if (auto *smkk = qobject_cast<Tf_SMKK *>(w)) smkk->Edit2->setText(QStringLiteral("0.01"));
            if (auto *smjf = qobject_cast<Tf_SMJF *>(w)) {
                smjf->Edit1->setText(QStringLiteral("T") + QString::number(QDateTime::currentMSecsSinceEpoch()));
                smjf->Edit2->setText(QStringLiteral("1"));
            }
            if (auto *wxcz = qobject_cast<Tf_WXCZ *>(w)) wxcz->Edit_CZJE->setText(QStringLiteral("0.01"));
            confirm = w->SpeedButton13;
            busy = [w] { return w->Busy(); };
            success = kind == JournalKind::Recharge       ? QStringLiteral("会员充值成功！！")
                      : kind == JournalKind::ManualPoints ? QStringLiteral("手工添加积分成功！")
                                                          : QStringLiteral("扣款成功！");
        }
        QApplication::setActiveWindow(window.get());
        fixture.messages.clear();
        service_->ClearRequests();
        service_->AddFault({"/Zfmod/zfmod/getmember.php", Kind::Delay, 1, kSilenceMs / 2});
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(busy());
        QVERIFY(!confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_Return);
        window->close();
        QVERIFY(window->isVisible());
        settle([&] { return !busy(); });
        QVERIFY(!hung_);
        int sent = 0;
        for (const auto &r : service_->Requests()) sent += r.path == "/Zfmod/zfmod/getmember.php";
        QCOMPARE(sent, 1);
        const std::string number = lastOperationNumber(kind);
        QCOMPARE(stored(MovementsOf(kind, number)), std::string("1"));
        PaymentJournal journal;
        QVERIFY(journal.Open(fixture.FolderPath()));
        const auto entry = journal.Find(kind == JournalKind::RechargeVoid ? VoidJournalNumber(QString::fromStdString(number))
                                                                          : QString::fromStdString(number));
        QVERIFY(entry);
        QCOMPARE(JournalStateName(entry->state), JournalStateName(JournalState::Done));
        QCOMPARE(fixture.Texts().size(), 1);
        QVERIFY2(fixture.Texts().first().startsWith(success), qPrintable(fixture.Texts().first()));
        QVERIFY(confirm->isEnabled());
    }
#endif

    void cell_data() { tovan::testing::AddFaultCells(kRequests); }

    void cell() {
        QFETCH(QString, request);
        QFETCH(QByteArray, path);
        QFETCH(Kind, fault);
        // Until cleared: the transport sends a request again once when its connection closes
        // before any answer.
        pending_ = Fault{path.toStdString(), fault, 0, kDelayMs, 500};
        hung_ = false;
        const Run r = run(request);
        QVERIFY2(!pending_, "the request was never made");
        QVERIFY2(!hung_, "a window never ended its request");

        const Expectation expected = Expected(request, fault);
        const QString seen = r.failed.shown.join(QLatin1Char('|'));
        QVERIFY2(r.failed.succeeded == expected.success, qPrintable(seen));
        if (expected.success && !expected.message.isEmpty()) {
            QVERIFY2(!r.failed.shown.isEmpty() && r.failed.shown.first().startsWith(expected.message), qPrintable(seen));
        } else if (expected.success) {
            QVERIFY2(r.failed.shown.size() <= 1, qPrintable(seen));
        } else if (expected.message.isEmpty()) {
            QVERIFY2(r.failed.shown.isEmpty(), qPrintable(seen));
        } else {
            QVERIFY2(!r.failed.shown.isEmpty() && r.failed.shown.first().startsWith(expected.message), qPrintable(seen));
        }
        if (!expected.success) QCOMPARE(r.failed.receipts, 0);
        if (!r.state.empty() && Unseen(fault)) QCOMPARE(r.afterFailed, r.before);
        QVERIFY(!r.busyAfter);
        if (r.kind && !expected.success) {
            // The failed press was journaled and said to be unknown; the follow-up settled it as
            // the service holds it: done (with its receipt as a reprint) exactly when the service
            // made the movement. Both presses together made at most one.
            QVERIFY2(r.record, "the failed money request left no open record");
            QVERIFY2(r.failed.shown.last().endsWith(QStringLiteral("状态未知，正在自动查询")), qPrintable(seen));
            const bool made = r.afterFailed != r.before;
            QCOMPARE(JournalStateName(r.record->state),
                     JournalStateName(made ? JournalState::Done : JournalState::NotDone));
            QCOMPARE(r.followUpReceipts, made && r.receipted ? 1 : 0);
            if (Unseen(fault)) QVERIFY(!made);
            QVERIFY(std::stoll(r.movementsAtEnd) - std::stoll(r.movementsBefore) <= 1);
        }
#if TOVAN_FAULT_GROUP == 2
        // A member operation's follow-up says what it found in the window's own words.
        if (r.kind && !expected.success) {
            const QString said = r.followUpSaid.join(QLatin1Char('|'));
            const bool made = r.afterFailed != r.before;
            QVERIFY2(r.followUpSaid == QStringList{made ? OperationDoneText(*r.kind, *r.record)
                                                        : FollowUpNotDoneText(*r.kind, r.record->billNumber)},
                     qPrintable(said));
        }
#endif
        // The same window takes the next request, which goes through; where the service had
        // already done what the failed request asked, it says so.
        if (expected.success) return;
        const bool done = !Unseen(fault) && !r.next.shown.isEmpty() && AlreadyDone(request, r.next.shown.last());
        QVERIFY2(r.next.succeeded || done, qPrintable(r.next.shown.join(QLatin1Char('|'))));
    }

#if TOVAN_FAULT_GROUP == 3
    void secondTapDuringTheRegistration() {
        const std::string base = service_->BaseUrl();
        Settings().Deploy.service.invoiceHost = base;
        Settings().InvoiceQrMode = QStringLiteral("2");
        Settings().InvoicePage = QString::fromStdString(base) + QStringLiteral("/invoice/fp/gotoFP.php");
        openMain();
        TF_QRKP &dialog = TillFixture::Till(*main_).Invoices().Confirm();
        dialog.Prepare(QStringLiteral("FT1"), QStringLiteral("3.20"), QStringLiteral("现金"));
        dialog.ShowOnTop();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        secondTap({"/invoice/fp/FPprint.php", "SELECT COUNT(*) FROM invoices WHERE ddh = 'FT1'", &dialog,
                   dialog.SpeedButton1, dialog.spd_2, [this, &dialog] { return receipts_ == 1 && !dialog.isVisible(); }});
        dialog.close();
    }
#endif

#if TOVAN_FAULT_GROUP == 1
    void secondTapDuringTheRequest_data() {
        QTest::addColumn<QString>("request");
        for (const char *r : {"WeChat refund", "Alipay refund", "handover save", "WeChat order query"})
            QTest::newRow(r) << QString::fromLatin1(r);
    }
    void secondTapDuringTheRequest() {
        QFETCH(QString, request);
        Settings().ShiftMode = QStringLiteral("1");
        Settings().RefundCopies = QStringLiteral("1");
        fixture.Touch(QStringLiteral("xj.kvx"));
        openMain();
        transactions_ = new TransactionsPage(*main_);
        main_->AddPage(transactions_);
        main_->FormActivate();
        main_->SPD_TJClick();
        desk_ = std::make_unique<RefundDesk>(*main_);
        if (request.endsWith(QStringLiteral("refund"))) {
            const bool alipay = request.startsWith(QStringLiteral("Alipay"));
            const QString bill = alipay ? testing::PayAlipay(QStringLiteral("286543210987654300"), QStringLiteral("6.60"))
                                        : testing::PayWeChat(QStringLiteral("134567890123456780"), QStringLiteral("5.00"));
            const SelectedOrder order{bill, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                      alipay ? QStringLiteral("6.60") : QStringLiteral("5.00"), QStringLiteral("支付成功"),
                                      {}, {}};
            TF_DDTK &d = desk_->Dialog();
            QVERIFY(onModal([&d]() -> QWidget * { return &d; }, [&] {
                QVERIFY(QTest::qWaitForWindowExposed(&d));
                secondTap({alipay ? "/AliPay/f2fpay/alirefund.php" : "/Zfmod/zfmod/wxrefund.php",
                           "SELECT COUNT(*) FROM refunds WHERE bill = '" + bill.toStdString() + "'", &d, d.spb_1, d.spd_2,
                           [this] { return lastSaid(QStringLiteral("退款成功，退款单号:")) && receipts_ == 1; }});
            }, [&d] { d.spd_2Click(); }, [&] { desk_->RefundFromTransactions(order, alipay ? 2 : 1); }));
        } else if (request == QStringLiteral("handover save")) {
            QVERIFY(onModal([this]() -> QWidget * { return transactions_->Handover(); }, [&] {
                TF_JBD *w = transactions_->Handover();
                QVERIFY(QTest::qWaitForWindowExposed(w));
                secondTap({"/Zfmod/zfmod/payjbsave.php", "SELECT COUNT(*) FROM handovers WHERE saved = 1", w,
                           w->SpeedButton75, w->SpeedButton1,
                           [this, w] { return lastSaid(QStringLiteral("交班成功")) && !w->isVisible(); }});
            }, [this] { transactions_->Handover()->SpeedButton1->click(); }, [this] { transactions_->spd_JBD->click(); },
                            [this] { return busy(); }));
        } else {
            TF_CXDD &query = TillFixture::Till(*main_).OrderQuery();
            query.show();
            QVERIFY(QTest::qWaitForWindowExposed(&query));
            query.E_BILL->setText(QStringLiteral("88880001SDEMO0001"));
            secondTap({"/Zfmod/zfmod/wxorderquery.php", {}, &query, query.spb_1, query.spd_2,
                       [this, &query] { return !query.isVisible() && receipts_ == 1; }});
        }
    }
#endif
};

QTEST_MAIN(TestPageFaultMatrix)
#include "TestPageFaultMatrix.moc"
