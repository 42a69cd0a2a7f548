/*
 * Runs a payment from the cashier's click to the printed receipt. A click fills a BlockingCall
 * whose prepare step checks the inputs, builds the request and writes the journal record, and
 * whose replied or failed step tells the cashier the result; the host's PaymentRequest drives
 * these steps. Code payments then pass their state to learnt, which starts or drops a follow-up,
 * while payment-type takings go through RecordOutcome and are looked up by the finder set in the
 * constructor. A WeChat order still waiting for the password moves to the wait window, which
 * reports back to learnt. SessionStarted picks up records left open earlier.
 */
#include "cashier/payment/PaymentController.h"

#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/TF_JFBZ.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/payment/TF_WJDD.h"
#include "cashier/payment/UnreadableReplyLog.h"
#include "cashier/printing/ReportPrinter.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/JournalGate.h"
#include "cashier/payment/PaymentTypeFollowUp.h"
#include "request/Money.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"
#include "session/utilities/QrBitmapWriter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

namespace tovan {

namespace {

constexpr int kPaymentTypeNoticeSeconds = 1;
// Enough of a reply to tell what the service said about the order.
constexpr int kJournalNoteLength = 300;

QString couponStyle(bool selected) {
    const QColor c = selected ? kCouponSelectedColour : kCouponColour;
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A style sheet set again repolishes the widget all the same, which is slow; an unchanged one is left.
void setStyleIfChanged(QWidget *widget, const QString &style) {
    if (widget->styleSheet() != style) widget->setStyleSheet(style);
}

}  // namespace

// The coupon selection takes the session's goodstag here, once, so the session must be filled by
// the login before the controller is built.
PaymentController::PaymentController(PaymentControls controls, MainContext &host, QObject *parent)
    : QObject(parent), c_(std::move(controls)), host_(host), coupons_(Session().goodstag),
      followUp_(new PaymentFollowUp(journal_, host.Window(), this)) {
    // A follow-up query waits while a payment or a wait is under way.
    followUp_->SetHold([this] { return host_.Busy() || (payWait_ && payWait_->isVisible()); });
    // Coupon and count panels report clicks through eventFilter, which finds the row by comparing
    // pointers; a panel left out of this loop would not react.
    for (int i = 0; i < kCouponRows; ++i) {
        const auto index = static_cast<size_t>(i);
        c_.Goods[index]->installEventFilter(this);
        c_.gn[index]->installEventFilter(this);
    }
    connect(c_.btn_close, &QToolButton::clicked, this, &PaymentController::btn_closeClick);
    // The pressed button's hint is the payment-method id.
    for (auto [button, hint] : {std::pair{c_.spd_fkfs1, "1"}, std::pair{c_.spd_fkfs2, "2"}}) {
        // The tooltip is data, not just a hint: spd_fkfs1Click reads it back and sends it as the
        // method id, so a changed text changes what is booked.
        button->setToolTip(QString::fromLatin1(hint));
        connect(button, &QToolButton::clicked, this, &PaymentController::spd_fkfs1Click);
    }
    showCoupons();
    // Payment-type takings have no order query of their own here: the finder fetches a list and
    // JudgePaymentTypeList looks for the record in it. Settings and session are read at each
    // lookup, so a later login's values are used.
    followUp_->SetFinder(JournalKind::PaymentType,
                         {[](const JournalEntry &e) {
                              return std::optional<ExchangeRequest>(PaymentTypeLookup(e, Settings(), Session()));
                          },
                          &JudgePaymentTypeList,
                          [this](const JournalEntry &e, const QString &reply) { foundPaymentType(e, reply); }});
    // Once the cashier page is up, the message dialog is built, so the first payment's notice
    // does not wait for it.
    QTimer::singleShot(0, this, [] { PrepareMessageBox(); });
}

PaymentController::~PaymentController() = default;

// Asked of the program folder at each call and not cached here, so the mode follows the folder's
// present content.
bool PaymentController::PointsMode() const {
    return host_.Folder().Has(QStringLiteral("JF.kvx"));
}

// Acts on the release of the left button. Returning true keeps the event from the panel itself;
// other events and other widgets fall through to the base class.
bool PaymentController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < kCouponRows; ++i) {
            if (watched == c_.Goods[static_cast<size_t>(i)]) {
                Goods_0Click(i);
                return true;
            }
            if (watched == c_.gn[static_cast<size_t>(i)]) {
                gn_0Click(i);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void PaymentController::Goods_0Click(int row) {
    // The page refills the rows each time the main window is shown, so they are read when clicked.
    if (c_.couponRows)
        for (int i = 0; i < kCouponRows; ++i) coupons_.SetRow(i, (*c_.couponRows)[static_cast<size_t>(i)]);
    // The rows must be set before this call, since selecting a coupon takes its goods id and goods
    // list from them. Three clicks on row 2 give it count 3; a click on row 5 then gives row 5
    // count 1 and puts row 2 back to 0.
    coupons_.ClickCoupon(row);
    showCoupons();
}

void PaymentController::gn_0Click(int row) {
    coupons_.ClickCount(row);
    showCoupons();
}

// Redraws all ten rows, because a click on one row can also reset the row selected before it.
void PaymentController::showCoupons() {
    for (int i = 0; i < kCouponRows; ++i) {
        const bool selected = coupons_.Selected(i);
        setStyleIfChanged(c_.Goods[static_cast<size_t>(i)], couponStyle(selected));
        QLabel *count = c_.gn[static_cast<size_t>(i)];
        count->setText(QString::number(coupons_.Count(i)));
        setStyleIfChanged(count, selected ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    }
}

int PaymentController::message(const QString &text, int seconds) {
    return ShowMessageBox(text, 1, seconds, &host_.Window());
}

void PaymentController::show(const Notice &notice) {
    if (!notice.text.isEmpty()) host_.Notify(notice);
}

// Makes the page ready for the next customer. The focus returns to the amount field unless that
// field is disabled.
void PaymentController::clearInputs() {
    c_.Edit1->clear();
    c_.Edit2->clear();
    if (c_.Edit1->isEnabled()) c_.Edit1->setFocus();
    c_.EDIT_BKZ->clear();
}

// True means refused, and the caller must stop. The amount alone is cleared, so a payment code
// already scanned stays in its field.
bool PaymentController::amountRefused(const QString &amount) {
    if (AmountAccepted(amount)) return false;
    message(kInvalidAmountText);
    c_.Edit1->clear();
    c_.Edit1->setFocus();
    return true;
}

// Returns nothing when the payment must not be sent, after telling the cashier why. `way` selects
// the reply handler later. `journalBill` is filled once a record exists, so it stays empty for
// card payments and for refused ones, and btn_closeClick then leaves the journal alone.
std::optional<ExchangeRequest> PaymentController::prepareCodePayment(PaymentWay &way, QString &journalBill) {
    const QString amount = c_.Edit1->text().trimmed();
    if (amountRefused(amount)) return std::nullopt;
    const QString code = c_.Edit2->text().trimmed();
    if (!PaymentCodeAccepted(code)) {
        message(kSwipeCodeText);
        c_.Edit2->setFocus();
        return std::nullopt;
    }
    CodePaymentInput input;
    input.amount = amount;
    input.code = code;
    // The undiscounted amount counts when its panel is not hidden. Text that comes out as "0" is
    // replaced by 0 in the field, so the cashier sees what is sent; a blank field stays blank.
    if (!c_.Pan_BKZK->isHidden()) {
        input.undiscountedAmount = UndiscountedAmount(c_.EDIT_BKZ->text());
        if (input.undiscountedAmount == QStringLiteral("0") && !c_.EDIT_BKZ->text().trimmed().isEmpty())
            c_.EDIT_BKZ->setText(QStringLiteral("0"));
    }
    input.goodsTag = coupons_.GoodsTag();
    input.goodsList = coupons_.GoodsList();

    const SessionInfo &session = Session();
    const AppSettings &settings = Settings();
    // Tested before an order number is drawn: a card payment without the member account's app id
    // stops here.
    if (WayForRoute(RouteKey(code)) == PaymentWay::Card && session.appid_wx.isEmpty()) {
        message(kNoMemberAccountText);
        clearInputs();
        return std::nullopt;
    }
    // Drawn after the input checks, so a mistyped amount or code does not use up a number.
    input.orderNumber = NextOrderNumber(settings.Deploy.links);
    PaymentRequest request;
    try {
        request = BuildCodePayment(input, session, settings, RequestSigning(settings));
    } catch (const InvalidAmount &) {
        message(kInvalidAmountText);
        clearInputs();
        return std::nullopt;
    }
    // Must be set before the request goes out: getResponse reads this number back to open the wait
    // window for the right order.
    if (!request.billNumber.isEmpty()) host_.SetLastBillNumber(request.billNumber);
    way = request.way;
    if (way == PaymentWay::WeChat || way == PaymentWay::Alipay) {
        // A payment the journal cannot hold is one nobody could follow up: it is not sent.
        if (!recordPayment(request, amount, code)) return std::nullopt;
        // Set after the record is written, as btn_closeClick takes a filled number to mean that
        // the journal has an entry to update.
        journalBill = request.billNumber;
    }
    return request.request;
}

// The callbacks write to this method's local variables by reference, so PaymentRequest must be
// through with them before it returns; the journal step at the end relies on that as well.
void PaymentController::btn_closeClick() {
    PaymentWay way = PaymentWay::WeChat;
    QString journalBill;
    // Nothing learnt (the request dropped from outside) leaves the outcome unknown.
    JournalState state = JournalState::Unknown;
    QString note;
    BlockingCall call;
    call.prepare = [this, &way, &journalBill] { return prepareCodePayment(way, journalBill); };
    // The state stays Unknown here: a broken connection does not tell whether the service charged
    // the buyer. The coupons are kept, unlike after a reply, so a repeated payment still carries
    // them.
    call.failed = [this, &note](const QString &error) {
        note = error;
        // A request dropped by the payment time-out or by the cashier has been spoken of already.
        if (error.contains(ConnectionClosedText()))
            message(kPaymentInterruptedText);
        else if (error != CanceledText())
            message(error, ErrorNoticeSeconds);
        clearInputs();
    };
    call.replied = [this, &way, &state, &note](const QString &reply) {
        // Taken from the raw reply, apart from what the handlers below show. It is computed for
        // card payments too, but goes unused there because journalBill is empty.
        state = StateAfterReply(way, reply);
        note = reply.left(kJournalNoteLength);
        // The request has already taken its copy of the coupon, so the selection ends with the
        // reply, even with an empty or refusing one.
        coupons_.Clear();
        showCoupons();
        if (reply.isEmpty()) {
            // An empty answer leaves the order's state unknown: the cashier must check it.
            message(kPaymentInterruptedText);
        } else if (way == PaymentWay::Card) {
            getHXResponse(reply);
        } else if (way == PaymentWay::Alipay) {
            getAliResponse(reply);
        } else {
            getResponse(reply, QStringLiteral("0"));
        }
        clearInputs();
    };
    host_.PaymentRequest(kPaymentCaption, call);
    if (!journalBill.isEmpty()) learnt(journalBill, state, note);
}

// The payment code is the subject. RecordBeforeSending compares kind, subject and amount, so
// scanning the same code for the same amount while the first try is still open brings up its
// question.
bool PaymentController::recordPayment(const PaymentRequest &request, const QString &amount, const QString &code) {
    JournalEntry entry;
    entry.billNumber = request.billNumber;
    entry.way = request.way;
    entry.fen = YuanToFen(amount.toStdString());
    entry.started = QDateTime::currentDateTime();
    entry.cashier = Session().LoginName;
    entry.subject = code;
    return RecordBeforeSending(journal_, host_.Folder().Path(), entry, &host_.Window());
}

// Single entry for what is learnt about a code payment, from its own reply and later from the wait
// window. A settled state stops a running follow-up. Unknown starts one unless the bill is
// followed already, which keeps one order from being queried twice over. Waiting starts none: the
// wait window is polling that order.
void PaymentController::learnt(const QString &billNumber, JournalState state, const QString &note) {
    journal_.SetState(billNumber, state, note);
    if (Settled(state)) {
        followUp_->Drop(billNumber);
        return;
    }
    if (state != JournalState::Unknown || followUp_->Following(billNumber)) return;
    if (const auto entry = journal_.Find(billNumber)) {
        prepareFollowUp();
        followUp_->Follow(*entry, true);
    }
}

// Hands the follow-up the present settings and session, and is called before a follow-up starts
// because a login may have changed them. The printing callback asks for the layouts at print time.
void PaymentController::prepareFollowUp() {
    const AppSettings &settings = Settings();
    const SessionInfo &session = Session();
    followUp_->Prepare({RequestSigning(settings), settings.ServiceBase, settings.AlipayBase, session.mchid_wx,
                        session.appid_zfb, session.appsecret_zfb, session.printmod,
                        [this](const PaymentReceiptValues &values) { return host_.Layouts().PrintPaymentReceipt(values); }});
}

// The follow-up is prepared before Watch and Follow, so that its queries have keys and addresses
// to work with. Records it follows already are skipped, and they do not count as left over from
// earlier, so a second login does not bring up the list for them alone.
void PaymentController::SessionStarted() {
    prepareFollowUp();
    bool earlier = false;
    if (journal_.IsOpen() || journal_.Open(host_.Folder().Path())) {
        followUp_->Watch();
        for (const JournalEntry &entry : journal_.Unsettled()) {
            if (followUp_->Following(entry.billNumber)) continue;
            followUp_->Follow(entry, false);
            earlier = true;
        }
    }
    // Shown once the main window is on screen, so that they open above it.
    QTimer::singleShot(0, this, [this, earlier] {
        if (!journal_.IsOpen()) {
            message(NotRecordedText(JournalKind::CodePayment, journal_.Error()));
            return;
        }
        if (!earlier) return;
        if (!unsettled_) unsettled_ = new TF_WJDD(journal_, *followUp_, &host_.Window());
        // Modal to the program like the wait window, without blocking the login that opened it.
        unsettled_->setWindowModality(Qt::ApplicationModal);
        // Refill runs when the window is about to open, not when the records were collected, and
        // its result decides whether there is a list worth showing.
        if (unsettled_->Refill()) unsettled_->show();
    });
}

TF_WJDD *PaymentController::UnsettledList() const {
    return unsettled_;
}

// Both payment-type buttons arrive here. Without a sending button the method id falls back to "1"
// and no points are taken.
void PaymentController::spd_fkfs1Click() {
    auto *button = qobject_cast<QToolButton *>(sender());
    // In the points mode (JF.kvx) the first button takes points.
    payByType(button ? button->toolTip() : QStringLiteral("1"), PointsMode() && button == c_.spd_fkfs1);
}

// Books a cash, bank-card or points taking. The order of the prepare step matters: build the
// request, write the record, print the points slip, then send. `sent` turns true at its very end,
// so a taking refused on the way gets no outcome written after the call.
void PaymentController::payByType(const QString &methodId, bool points) {
    JournalEntry record;
    bool sent = false;
    JournalState state = JournalState::Unknown;
    QString note;
    BlockingCall call;
    call.prepare = [this, &methodId, points, &record, &sent]() -> std::optional<ExchangeRequest> {
        const QString amount = c_.Edit1->text().trimmed();
        if (amountRefused(amount)) return std::nullopt;
        const AppSettings &settings = Settings();
        const SessionInfo &session = Session();
        const QString orderNumber = NextOrderNumber(settings.Deploy.links);
        PaymentRequest request;
        QString remark;
        try {
            if (points) {
                // The remark is asked for before the request is built, as it is part of the
                // request; an empty one gives up the payment with no record written.
                remark = PointsRemarkDialog().Remark(amount);
                if (remark.isEmpty()) return std::nullopt;
                request = BuildPointsPayment(amount, remark, orderNumber, session, settings, RequestSigning(settings));
            } else {
                request = BuildPaymentTypePayment(amount, methodId, orderNumber, session, settings,
                                                  RequestSigning(settings));
            }
        } catch (const InvalidAmount &) {
            message(kInvalidAmountText);
            clearInputs();
            return std::nullopt;
        }
        record.billNumber = request.billNumber;
        record.kind = JournalKind::PaymentType;
        record.fen = YuanToFen(amount.toStdString());
        record.started = QDateTime::currentDateTime();
        record.cashier = session.LoginName;
        record.subject = PaymentTypeSubject(methodId, points);
        record.detail = PaymentTypeDetail(points ? QStringLiteral("2") : methodId, points);
        // Takings the journal cannot hold would count twice after a lost reply: they are not sent.
        if (!RecordBeforeSending(journal_, host_.Folder().Path(), record, &host_.Window())) return std::nullopt;
        // The slip must exist before the request goes, because the reply prints nothing for
        // points. The record is already written at this point, so without a QR picture it is set
        // to NotDone; left open, it would be looked up although nothing was sent.
        if (points && !printPointsSlip(request.billNumber, amount, remark)) {
            journal_.SetState(record.billNumber, JournalState::NotDone, QStringLiteral("no QR picture"));
            return std::nullopt;
        }
        host_.SetLastBillNumber(request.billNumber);
        sent = true;
        return request.request;
    };
    call.failed = [this, &note](const QString &error) {
        note = error;
        // A request dropped by the payment time-out has been spoken of already.
        if (error != CanceledText()) message(error, ErrorNoticeSeconds);
        clearInputs();
    };
    // The answer to a points payment is not examined: the slip already carries the order.
    call.replied = [this, &methodId, points, &state, &note](const QString &reply) {
        // Judged for points as well, so the journal learns the outcome even where the cashier is
        // shown nothing.
        state = StateAfterPaymentTypeReply(reply);
        note = reply;
        if (!points) {
            if (reply.isEmpty())
                message(kPaymentInterruptedText);
            else
                getFkfsResponse(reply, methodId);
        }
        clearInputs();
    };
    host_.PaymentRequest(kPaymentCaption, call);
    // Writes the state and tells the cashier when it is Unknown. No follow-up is started by hand
    // here; the follow-up takes such records from the journal itself.
    if (sent) RecordOutcome(journal_, record, state, note, &host_.Window());
}

// Runs for a taking whose reply was lost but which a later lookup found. It gives the success
// notice the cashier missed and prints the receipt, except for points, whose slip was printed
// before sending, and except when printmod is "0".
void PaymentController::foundPaymentType(const JournalEntry &entry, const QString &listReply) {
    const ReplyDecision d = FoundPaymentTypeDecision(entry, listReply);
    message(QStringLiteral("收款成功，订单号:") + d.tradeNumber, kPaymentTypeNoticeSeconds);
    if (!PaymentTypePoints(entry) && Session().printmod != QStringLiteral("0")) printReceipt(d.receipt);
}

TF_PAYWAIT *PaymentController::PayWait() const {
    return payWait_;
}

// Built at first use, then kept; the main window is its parent and deletes it.
TF_JFBZ &PaymentController::PointsRemarkDialog() {
    if (!pointsRemark_) pointsRemark_ = new TF_JFBZ(&host_.Window());
    return *pointsRemark_;
}

// False means there is no QR picture, and the payment must stop. A printer error is shown but
// still returns true, so the points request goes out even though the slip failed to print.
bool PaymentController::printPointsSlip(const QString &billNumber, const QString &amount, const QString &remark) {
    QrBitmapWriter writer;
    const std::string path = PointsQrImage(PaymentLinkContext(Settings(), Session(), host_.Folder().Path()), writer,
                                           billNumber.toStdString(), amount.toStdString(), remark.toStdString());
    const QImage picture = path.empty() ? QImage() : QImage(QString::fromStdString(path));
    if (picture.isNull()) {
        message(QStringLiteral("生成二维码失败!"), 4);
        return false;
    }
    PrintLayouts &layouts = host_.Layouts();
    layouts.FillPointsSlip(PointsSlipValues{billNumber, amount, picture});
    const QString error = layouts.Print(*layouts.QuickRepEwm);
    if (!error.isEmpty()) message(kPrintErrorPrefix + error);
    return true;
}

// Waiting is handled before the notices, since an order waiting for the password is neither paid
// nor refused. The bill number comes from the host, where prepareCodePayment put it before
// sending.
void PaymentController::getResponse(const QString &reply, const QString &mode) {
    Q_UNUSED(mode);
    const ReplyDecision d = DecideWeChatReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.logReply) SaveUnreadableReply(host_.Folder().Path(), reply);
    if (d.outcome == ReplyOutcome::Waiting) {
        openPayWait(host_.LastBillNumber());
        return;
    }
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

// Has no waiting branch: for an Alipay code of 10003 the cashier gets the notice, while
// StateAfterReply makes the state Unknown and learnt starts the follow-up.
void PaymentController::getAliResponse(const QString &reply) {
    const ReplyDecision d = DecideAlipayReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

// Card payments are not journaled, so this notice and receipt are all that follows from the reply.
void PaymentController::getHXResponse(const QString &reply) {
    const ReplyDecision d = DecideCardReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

// A paid taking goes one of two ways. With xj.kvx in the folder and payment types in the session,
// it gets a short notice and a receipt, or neither when printmod is "0". Otherwise the trade
// number, amount and invoice type go to the invoice prompt, if one is set.
void PaymentController::getFkfsResponse(const QString &reply, const QString &methodId) {
    const ReplyDecision d = DecidePaymentTypeReply(reply, methodId);
    if (d.outcome != ReplyOutcome::Paid) {
        show(d.notice);
        return;
    }
    const QString invoiceType = c_.selectedInvoiceTypeId ? c_.selectedInvoiceTypeId() : QString();
    if (host_.Folder().Has(QStringLiteral("xj.kvx")) && !Session().PaymentTypes.isEmpty()) {
        if (Session().printmod == QStringLiteral("0")) return;
        message(QStringLiteral("收款成功，订单号:") + d.tradeNumber, kPaymentTypeNoticeSeconds);
        printReceipt(d.receipt);
        return;
    }
    // The invoice QR ticket is offered for cash and bank-card takings outside the custom-type setup.
    if (invoiceQrPrompt_) invoiceQrPrompt_(d.tradeNumber, d.totalAmount, invoiceType);
}

// The notice comes before printing, so a printer error is shown after the success and is not
// mistaken for a failed payment. A printmod of "0" turns off the receipt but not the notice.
void PaymentController::finishPaid(const ReplyDecision &decision) {
    show(decision.notice);
    if (Session().printmod != QStringLiteral("0")) printReceipt(decision.receipt);
}

void PaymentController::printReceipt(const PaymentReceiptValues &values) {
    const QString error = host_.Layouts().PrintPaymentReceipt(values);
    if (!error.isEmpty()) message(kPrintErrorPrefix + error);
}

// One wait window is reused for successive orders, so Prepare, the status line and the bill number
// are set anew before it is shown. The callback holds the bill number by value because it runs
// after this method has returned. show() does not block: btn_closeClick goes on to write Waiting,
// and the window's later result replaces it through learnt.
void PaymentController::openPayWait(const QString &billNumber) {
    if (!payWait_) payWait_ = new TF_PAYWAIT(&host_.Window());
    const AppSettings &settings = Settings();
    payWait_->Prepare({RequestSigning(settings), settings.ServiceBase, Session().mchid_wx, Session().printmod,
                       [this](const PaymentReceiptValues &values) { return host_.Layouts().PrintPaymentReceipt(values); },
                       [this, billNumber](JournalState state, const QString &note) { learnt(billNumber, state, note); }});
    payWait_->LAB_SHOW1->setText(kWaitingForPassword);
    payWait_->BILLNO->setText(billNumber);
    // Modal to the program; the opener has nothing left to do once it is on screen.
    payWait_->setWindowModality(Qt::ApplicationModal);
    payWait_->show();
}

}  // namespace tovan
