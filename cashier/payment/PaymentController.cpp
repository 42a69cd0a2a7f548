#include "cashier/payment/PaymentController.h"

#include "session/AppSettings.h"
#include "request/Money.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentRequests.h"
#include "session/utilities/QrBitmapWriter.h"
#include "cashier/printing/ReportPrinter.h"
#include "session/SessionInfo.h"
#include "cashier/payment/TF_JFBZ.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/payment/UnreadableReplyLog.h"
#include "session/tF_dialogbox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>

namespace tovan {

namespace {

constexpr int kPaymentTypeNoticeSeconds = 1;

QString couponStyle(bool selected) {
    const QColor c = selected ? kCouponSelectedColour : kCouponColour;
    return QStringLiteral("background-color: rgb(%1, %2, %3);").arg(c.red()).arg(c.green()).arg(c.blue());
}

// A style sheet set again repolishes the widget all the same, which is slow; an unchanged one is left.
void setStyleIfChanged(QWidget *widget, const QString &style) {
    if (widget->styleSheet() != style) widget->setStyleSheet(style);
}

QString memoLine(const QPlainTextEdit *memo, int line) {
    if (!memo) return {};
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    return line < lines.size() ? lines.at(line) : QString();
}

}  // namespace

template <typename T>
T *PaymentController::control(const QString &name) const {
    return form_->findChild<T *>(name);
}

PaymentController::PaymentController(QWidget *form, PaymentHost host, ProgramFolder folder)
    : QObject(form), form_(form), host_(std::move(host)), folder_(std::move(folder)),
      coupons_(Session().goodstag) {
    Edit1 = control<QLineEdit>(QStringLiteral("Edit1"));
    Edit2 = control<QLineEdit>(QStringLiteral("Edit2"));
    EDIT_BKZ = control<QLineEdit>(QStringLiteral("EDIT_BKZ"));
    Pan_BKZK = control<QWidget>(QStringLiteral("Pan_BKZK"));
    btn_close = control<QToolButton>(QStringLiteral("btn_close"));
    spd_fkfs1 = control<QToolButton>(QStringLiteral("spd_fkfs1"));
    spd_fkfs2 = control<QToolButton>(QStringLiteral("spd_fkfs2"));
    goodsMemo = control<QPlainTextEdit>(QStringLiteral("goodsMemo"));
    priceMemo = control<QPlainTextEdit>(QStringLiteral("priceMemo"));
    BILLNO = control<QLabel>(QStringLiteral("BILLNO"));
    for (int i = 0; i < kCouponRows; ++i) {
        const auto index = static_cast<size_t>(i);
        Goods[index] = control<QLabel>(QStringLiteral("Goods_%1").arg(i));
        gn[index] = control<QLabel>(QStringLiteral("gn_%1").arg(i));
        if (Goods[index]) Goods[index]->installEventFilter(this);
        if (gn[index]) {
            gn[index]->setToolTip(QString::number(i));
            gn[index]->installEventFilter(this);
        }
    }
    if (btn_close) connect(btn_close, &QToolButton::clicked, this, &PaymentController::btn_closeClick);
    // The pressed button's hint is the payment-method id.
    for (auto [button, hint] : {std::pair{spd_fkfs1, "1"}, std::pair{spd_fkfs2, "2"}}) {
        if (!button) continue;
        button->setToolTip(QString::fromLatin1(hint));
        connect(button, &QToolButton::clicked, this, &PaymentController::spd_fkfs1Click);
    }
    showCoupons();
    // Once the cashier page is up, the message dialog is built, so the first payment's notice
    // does not wait for it.
    QTimer::singleShot(0, this, [] { PrepareMessageBox(); });
}

PaymentController::~PaymentController() = default;

bool PaymentController::PointsMode() const {
    return folder_.Has(QStringLiteral("JF.kvx"));
}

bool PaymentController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < kCouponRows; ++i) {
            if (watched == Goods[static_cast<size_t>(i)]) {
                Goods_0Click(i);
                return true;
            }
            if (watched == gn[static_cast<size_t>(i)]) {
                gn_0Click(gn[static_cast<size_t>(i)]->toolTip().toInt());
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void PaymentController::Goods_0Click(int row) {
    // The main window refills the rows each time it is shown, so they are read when clicked.
    for (int i = 0; i < kCouponRows; ++i) {
        const QLabel *panel = Goods[static_cast<size_t>(i)];
        coupons_.SetRow(i, {panel ? panel->toolTip() : QString(), memoLine(goodsMemo, i), memoLine(priceMemo, i)});
    }
    coupons_.ClickCoupon(row);
    showCoupons();
}

void PaymentController::gn_0Click(int row) {
    coupons_.ClickCount(row);
    showCoupons();
}

void PaymentController::showCoupons() {
    for (int i = 0; i < kCouponRows; ++i) {
        const bool selected = coupons_.Selected(i);
        if (QLabel *panel = Goods[static_cast<size_t>(i)]) setStyleIfChanged(panel, couponStyle(selected));
        if (QLabel *count = gn[static_cast<size_t>(i)]) {
            count->setText(QString::number(coupons_.Count(i)));
            setStyleIfChanged(count, selected ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
        }
    }
}

void PaymentController::show(const Notice &notice) {
    if (!notice.text.isEmpty()) ShowMessageBox(notice.text, notice.buttons, notice.seconds, form_);
}

void PaymentController::clearInputs() {
    Edit1->clear();
    Edit2->clear();
    if (Edit1->isEnabled()) Edit1->setFocus();
    if (EDIT_BKZ) EDIT_BKZ->clear();
    host_.exchange->Abort();
}

void PaymentController::btn_closeClick() {
    if (host_.busyGuard && host_.busyGuard()) return;
    const QString amount = Edit1->text().trimmed();
    if (!AmountAccepted(amount)) {
        ShowMessageBox(kInvalidAmountText, 1, 0, form_);
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    const QString code = Edit2->text().trimmed();
    if (!PaymentCodeAccepted(code)) {
        ShowMessageBox(kSwipeCodeText, 1, 0, form_);
        Edit2->setFocus();
        return;
    }
    CodePaymentInput input;
    input.amount = amount;
    input.code = code;
    if (Pan_BKZK && EDIT_BKZ && !Pan_BKZK->isHidden()) {
        input.undiscountedAmount = UndiscountedAmount(EDIT_BKZ->text());
        if (input.undiscountedAmount == QStringLiteral("0") && !EDIT_BKZ->text().trimmed().isEmpty())
            EDIT_BKZ->setText(QStringLiteral("0"));
    }
    input.goodsTag = coupons_.GoodsTag();
    input.goodsList = coupons_.GoodsList();

    const SessionInfo &session = Session();
    const AppSettings &settings = Settings();
    const PaymentWay way = WayForRoute(RouteKey(code));
    if (way == PaymentWay::Card && session.appid_wx.isEmpty()) {
        ShowMessageBox(kNoMemberAccountText, 1, 0, form_);
        clearInputs();
        return;
    }
    host_.startPaymentProgress(kPaymentCaption);
    input.orderNumber = NextOrderNumber(Settings().Deploy.links);
    PaymentRequest request;
    try {
        request = BuildCodePayment(input, session, settings, PaymentSigning(settings));
    } catch (const InvalidAmount &) {
        host_.resetProgress();
        ShowMessageBox(kInvalidAmountText, 1, 0, form_);
        clearInputs();
        return;
    }
    if (!request.billNumber.isEmpty() && BILLNO) BILLNO->setText(request.billNumber);

    const ExchangeResult result = host_.exchange->Send(request.request);
    host_.resetProgress();
    if (!result.ok) {
        if (result.error.contains(ConnectionClosedText()))
            ShowMessageBox(kPaymentInterruptedText, 1, 0, form_);
        else
            ShowMessageBox(result.error, 1, ErrorNoticeSeconds, form_);
        clearInputs();
        return;
    }
    coupons_.Clear();
    showCoupons();
    const QString reply = result.Text();
    if (reply.isEmpty()) {
        // An empty answer leaves the order's state unknown: the cashier must check it.
        ShowMessageBox(kPaymentInterruptedText, 1, 0, form_);
    } else if (request.way == PaymentWay::Card) {
        getHXResponse(reply);
    } else if (request.way == PaymentWay::Alipay) {
        getAliResponse(reply);
    } else {
        getResponse(reply, QStringLiteral("0"));
    }
    clearInputs();
}

void PaymentController::spd_fkfs1Click() {
    auto *button = qobject_cast<QToolButton *>(sender());
    // In the points mode (JF.kvx) the first button takes points.
    payByType(button ? button->toolTip() : QStringLiteral("1"), PointsMode() && button == spd_fkfs1);
}

void PaymentController::payByType(const QString &methodId, bool points) {
    if (host_.busyGuard && host_.busyGuard()) return;
    const QString amount = Edit1->text().trimmed();
    if (!AmountAccepted(amount)) {
        ShowMessageBox(kInvalidAmountText, 1, 0, form_);
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    const AppSettings &settings = Settings();
    const SessionInfo &session = Session();
    const QString orderNumber = NextOrderNumber(settings.Deploy.links);
    PaymentRequest request;
    try {
        if (points) {
            const QString remark = PointsRemarkDialog().Remark(amount);
            if (remark.isEmpty()) return;
            request = BuildPointsPayment(amount, remark, orderNumber, session, settings, PaymentSigning(settings));
            if (!printPointsSlip(request.billNumber, amount, remark)) return;
        } else {
            request = BuildPaymentTypePayment(amount, methodId, orderNumber, session, settings, PaymentSigning(settings));
        }
    } catch (const InvalidAmount &) {
        ShowMessageBox(kInvalidAmountText, 1, 0, form_);
        clearInputs();
        return;
    }
    if (BILLNO) BILLNO->setText(request.billNumber);
    host_.startPaymentProgress(kPaymentCaption);
    const ExchangeResult result = host_.exchange->Send(request.request);
    host_.resetProgress();
    // The answer to a points payment is not examined: the slip already carries the order.
    if (!result.ok) {
        ShowMessageBox(result.error, 1, ErrorNoticeSeconds, form_);
    } else if (!points) {
        const QString reply = result.Text();
        if (reply.isEmpty())
            ShowMessageBox(kPaymentInterruptedText, 1, 0, form_);
        else
            getFkfsResponse(reply, methodId);
    }
    clearInputs();
}

TF_PAYWAIT *PaymentController::PayWait() const {
    return payWait_;
}

TF_JFBZ &PaymentController::PointsRemarkDialog() {
    if (!pointsRemark_) pointsRemark_ = new TF_JFBZ(form_->window());
    return *pointsRemark_;
}

bool PaymentController::printPointsSlip(const QString &billNumber, const QString &amount, const QString &remark) {
    QrBitmapWriter writer;
    const std::string path = PointsQrImage(PaymentLinkContext(Settings(), Session(), folder_.Path()), writer,
                                           billNumber.toStdString(), amount.toStdString(), remark.toStdString());
    const QImage picture = path.empty() ? QImage() : QImage(QString::fromStdString(path));
    if (picture.isNull()) {
        ShowMessageBox(QStringLiteral("生成二维码失败!"), 1, 4, form_);
        return false;
    }
    if (host_.printPointsSlip) {
        const QString error = host_.printPointsSlip(PointsSlipValues{billNumber, amount, picture});
        if (!error.isEmpty()) ShowMessageBox(kPrintErrorPrefix + error, 1, 0, form_);
    }
    return true;
}

void PaymentController::getResponse(const QString &reply, const QString &mode) {
    Q_UNUSED(mode);
    const ReplyDecision d = DecideWeChatReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.logReply) SaveUnreadableReply(folder_.Path(), reply);
    if (d.outcome == ReplyOutcome::Waiting) {
        openPayWait(BILLNO ? BILLNO->text() : QString());
        return;
    }
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

void PaymentController::getAliResponse(const QString &reply) {
    const ReplyDecision d = DecideAlipayReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

void PaymentController::getHXResponse(const QString &reply) {
    const ReplyDecision d = DecideCardReply(reply, SuccessNoticeSeconds(Settings().SuccessPopupSeconds));
    if (d.outcome == ReplyOutcome::Paid)
        finishPaid(d);
    else
        show(d.notice);
}

void PaymentController::getFkfsResponse(const QString &reply, const QString &methodId) {
    const ReplyDecision d = DecidePaymentTypeReply(reply, methodId);
    if (d.outcome != ReplyOutcome::Paid) {
        show(d.notice);
        return;
    }
    const QString invoiceType = host_.selectedInvoiceTypeId ? host_.selectedInvoiceTypeId() : QString();
    if (folder_.Has(QStringLiteral("xj.kvx")) && !Session().PaymentTypes.isEmpty()) {
        if (Session().printmod == QStringLiteral("0")) return;
        ShowMessageBox(QStringLiteral("收款成功，订单号:") + d.tradeNumber, 1, kPaymentTypeNoticeSeconds, form_);
        printReceipt(d.receipt);
        return;
    }
    // The invoice QR ticket is offered for cash and bank-card takings outside the custom-type setup.
    if (host_.showInvoiceQrDialog) host_.showInvoiceQrDialog(d.tradeNumber, d.totalAmount, invoiceType);
}

void PaymentController::finishPaid(const ReplyDecision &decision) {
    show(decision.notice);
    if (Session().printmod != QStringLiteral("0")) printReceipt(decision.receipt);
}

void PaymentController::printReceipt(const PaymentReceiptValues &values) {
    if (!host_.printReceipt) return;
    const QString error = host_.printReceipt(values);
    if (!error.isEmpty()) ShowMessageBox(kPrintErrorPrefix + error, 1, 0, form_);
}

void PaymentController::openPayWait(const QString &billNumber) {
    if (!payWait_) payWait_ = new TF_PAYWAIT(form_->window());
    const AppSettings &settings = Settings();
    payWait_->Prepare({PaymentSigning(settings), settings.ServiceBase, Session().mchid_wx, Session().printmod,
                       host_.printReceipt});
    payWait_->LAB_SHOW1->setText(kWaitingForPassword);
    payWait_->BILLNO->setText(billNumber);
    // Modal to the program; the opener has nothing left to do once it is on screen.
    payWait_->setWindowModality(Qt::ApplicationModal);
    payWait_->show();
}

}  // namespace tovan
