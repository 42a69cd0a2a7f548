#include "cashier/till/CashierPage.h"

#include <QApplication>

#include "cashier/CashierPageSetup.h"
#include "cashier/Controls.h"
#include "cashier/Keypad.h"
#include "cashier/MainSwitches.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/PaymentRequests.h"
#include "invoices/qr/InvoiceIssue.h"
#include "invoices/qr/InvoiceQrWindows.h"
#include "invoices/qr/tF_dialogkp.h"
#include "orders/query/TF_CXDD.h"
#include "request/LinkCodes.h"
#include "request/exchange/ConnectAhead.h"
#include "session/utilities/QrBitmapWriter.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/TF_INPUTBOX.h"
#include "session/tF_dialogbox.h"

namespace tovan {

namespace {

constexpr int kQuestionSeconds = 4;
// Shared by the coupon list and the invoice remark, which stand in the same column.
constexpr int kCouponGroupLeft = 870;
constexpr int kCouponGroupWidth = 220;
constexpr int kKeypadLeft = 30, kKeypadTop = 240, kKeyWidth = 95, kKeyHeight = 62, kKeyGap = 6;

}  // namespace

CashierPage::CashierPage(MainContext &host, QWidget *parent) : MainPage(QStringLiteral("pl1"), parent), host_(host) {
    setStyleSheet(QStringLiteral(
        "QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;font-size:18px;}"
        " #btn_close{background:#27a243;color:white;font-size:26px;} #Goods_0,#Goods_1,#Goods_2,#Goods_3,#Goods_4,"
        "#Goods_5,#Goods_6,#Goods_7,#Goods_8,#Goods_9{background:#fff4dc;border:1px solid #e0b050;}"));
    Label(this, QStringLiteral("AmountCaption"), QStringLiteral("金额:"), QRect(30, 20, 100, 30));
    Edit1 = Edit(this, QStringLiteral("Edit1"), QRect(30, 50, 400, 44));
    Label(this, QStringLiteral("CodeCaption"), QStringLiteral("付款码:"), QRect(30, 100, 100, 30));
    Edit2 = Edit(this, QStringLiteral("Edit2"), QRect(30, 130, 400, 44));
    Pan_BKZK = Panel(this, QStringLiteral("Pan_BKZK"), QRect(30, 180, 400, 50));
    Label(Pan_BKZK, QStringLiteral("BkzCaption"), QStringLiteral("不打折金额:"), QRect(0, 8, 100, 30));
    EDIT_BKZ = Edit(Pan_BKZK, QStringLiteral("EDIT_BKZ"), QRect(100, 3, 300, 44));
    buildKeypad();
    buildButtons();
    buildGroups();

    // Enter moves from the amounts to the code; Enter in the code pays, so a scanner that ends
    // its input with Enter starts the payment.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(EDIT_BKZ, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, btn_close, [this] { btn_close->click(); });
    // The payment's connection stands by the time the cashier has keyed the amount and scanned the code.
    ConnectAheadWhileTyping(this, [] { return QStringList{Settings().ServiceBase, Settings().AlipayBase}; });

    host_.SetPaymentProgressDisplay([this](const QString &caption, const QString &seconds) {
        // Text-only labels: setText leaves an already empty one alone, where clear() would repaint it.
        Label1->setText(caption);
        Lab_CNT->setText(seconds);
    });
    host_.Layouts().SetInvoiceQrSources([this] { return SelectedInvoiceTypeId(); },
                                        [this](const QString &bill, const QString &amount, const QString &type) {
                                            QrBitmapWriter writer;
                                            return QString::fromStdString(InvoiceQrImage(
                                                PaymentLinkContext(Settings(), Session(), host_.Folder().Path()), writer,
                                                bill.toStdString(), amount.toStdString(), type.toStdString()));
                                        });

    PaymentControls controls{Edit1, Edit2, EDIT_BKZ, Pan_BKZK, btn_close, spd_fkfs1, spd_fkfs2, Goods, gn,
                             &couponRows_, [this] { return SelectedInvoiceTypeId(); }};
    payment_ = new PaymentController(std::move(controls), host_, this);
    invoices_ = std::make_unique<InvoiceQrWindows>(host_);
    payment_->SetInvoiceQrPrompt([this](const QString &order, const QString &amount, const QString &typeId) {
        OpenInvoicePrompt(host_, FPBZ_MEMO, order, amount, typeId);
    });
}

// Defined here because the header only forward-declares InvoiceQrWindows, and the unique_ptr needs
// the complete type to delete it.
CashierPage::~CashierPage() = default;

void CashierPage::buildKeypad() {
    // 7 8 9 / 4 5 6 / 1 2 3 / . 0 backspace, with enter and clear beside them.
    const int digitsAt[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {-1, 0, -2}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Cells below zero are the keys without a digit: -1 is the decimal point and -2 is
            // backspace.
            const int d = digitsAt[row][col];
            QToolButton *b = nullptr;
            if (d >= 0) {
                b = KeypadDigit[static_cast<size_t>(d)] =
                    FlatButton(this, QStringLiteral("KeypadDigit%1").arg(d), QString::number(d));
                // The tooltip carries the key code that KeypadKeyClick reads back, so it must stay
                // a plain number; the 7 key holds kVirtualKeyNumpad0 + 7.
                b->setToolTip(QString::number(kVirtualKeyNumpad0 + d));
                connect(b, &QToolButton::clicked, this, &CashierPage::KeypadKeyClick);
            } else if (d == -1) {
                // The point has its own handler and needs no key code in a tooltip.
                b = KeypadPoint = FlatButton(this, QStringLiteral("KeypadPoint"), QStringLiteral("."));
                connect(b, &QToolButton::clicked, this, &CashierPage::KeypadPointClick);
            } else {
                b = KeypadBackspace = FlatButton(this, QStringLiteral("KeypadBackspace"), QStringLiteral("←"));
                b->setToolTip(QString::number(kVirtualKeyBackspace));
                connect(b, &QToolButton::clicked, this, &CashierPage::KeypadKeyClick);
            }
            // Keys repeat every 101 pixels across and 68 down, so the 6 in row 1, column 2 lands
            // at x 232, y 308.
            b->setGeometry(kKeypadLeft + col * (kKeyWidth + kKeyGap), kKeypadTop + row * (kKeyHeight + kKeyGap),
                           kKeyWidth, kKeyHeight);
        }
    }
    // The side column starts at 333. Its two keys each cover two rows and the gap between them,
    // 130 pixels, which keeps them level with the digit rows.
    const int side = kKeypadLeft + 3 * (kKeyWidth + kKeyGap);
    SpeedButton8 = FlatButton(this, QStringLiteral("SpeedButton8"), QStringLiteral("清除"));
    SpeedButton8->setGeometry(side, kKeypadTop, kKeyWidth, 2 * kKeyHeight + kKeyGap);
    connect(SpeedButton8, &QToolButton::clicked, this, &CashierPage::SpeedButton12Click);
    KeypadEnter = FlatButton(this, QStringLiteral("KeypadEnter"), QStringLiteral("确定"));
    KeypadEnter->setToolTip(QString::number(kVirtualKeyEnter));
    KeypadEnter->setGeometry(side, kKeypadTop + 2 * (kKeyHeight + kKeyGap), kKeyWidth, 2 * kKeyHeight + kKeyGap);
    connect(KeypadEnter, &QToolButton::clicked, this, &CashierPage::KeypadKeyClick);
}

void CashierPage::buildButtons() {
    FKFS1 = Panel(this, QStringLiteral("FKFS1"), QRect(kKeypadLeft, 520, kNarrowPaymentPanel, 50));
    // The two payment-type buttons get no size or caption here; PageActivate gives them both and
    // decides whether their panels show.
    spd_fkfs1 = FlatButton(FKFS1, QStringLiteral("spd_fkfs1"), QString());
    FKFS2 = Panel(this, QStringLiteral("FKFS2"),
                  QRect(kKeypadLeft + kNarrowPaymentPanel + 9, 520, kNarrowPaymentPanel, 50));
    spd_fkfs2 = FlatButton(FKFS2, QStringLiteral("spd_fkfs2"), QString());
    FKFS1->hide();
    FKFS2->hide();

    btn_close = FlatButton(this, QStringLiteral("btn_close"), QStringLiteral("收款"));
    // The height is four key rows with three gaps, 266 pixels, the same as the keypad beside it.
    btn_close->setGeometry(470, 240, 180, 4 * kKeyHeight + 3 * kKeyGap);
    Label1 = Label(this, QStringLiteral("Label1"), QString(), QRect(470, 50, 200, 30));
    Lab_CNT = Label(this, QStringLiteral("Lab_CNT"), QString(), QRect(470, 80, 200, 30));
    SpeedButton55 = FlatButton(this, QStringLiteral("SpeedButton55"), QStringLiteral("隐藏"));
    SpeedButton55->setGeometry(470, 130, 85, 44);
    connect(SpeedButton55, &QToolButton::clicked, this, &CashierPage::SpeedButton55Click);
    SpeedButton6 = FlatButton(this, QStringLiteral("SpeedButton6"), QStringLiteral("订单查询"));
    SpeedButton6->setGeometry(565, 130, 85, 44);
    SpeedButton29 = FlatButton(this, QStringLiteral("SpeedButton29"), QStringLiteral("收银"));
    SpeedButton29->setGeometry(470, 180, 85, 44);
    SpeedButton29->setToolTip(QStringLiteral("1"));
    connect(SpeedButton29, &QToolButton::clicked, this, &CashierPage::SpeedButton29Click);
    spd_HX = FlatButton(this, QStringLiteral("spd_HX"), QStringLiteral("权益核销"));
    spd_HX->setGeometry(565, 180, 85, 44);
    connect(SpeedButton6, &QToolButton::clicked, this, &CashierPage::SpeedButton6Click);
    connect(spd_HX, &QToolButton::clicked, this, &CashierPage::spd_HXClick);
}

void CashierPage::buildGroups() {
    Radio_KPLX = new TRadioGroup(QStringLiteral("开票类型"), QStringLiteral("Radio_KPLX"), this);
    // The height of 10 only holds the place until PageShow sets the one that suits the session's
    // types.
    Radio_KPLX->setGeometry(680, 200, 180, 10);
    // Choosing a type returns the focus to the amount, so the cashier can go on typing.
    connect(Radio_KPLX, &TRadioGroup::Click, this, [this] { focusAmount(); });

    GroupBox = new QGroupBox(QStringLiteral("优惠券列表,请选择核销"), this);
    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    GroupBox->setGeometry(kCouponGroupLeft, 10, kCouponGroupWidth, 100);
    // All labels are created once, stacked at the top; PageShow gives those in use their text and
    // row position.
    for (size_t i = 0; i < Goods.size(); ++i) {
        Goods[i] = Label(GroupBox, QStringLiteral("Goods_%1").arg(i), QString(), QRect(10, 0, 150, 50));
        gn[i] = Label(GroupBox, QStringLiteral("gn_%1").arg(i), QString(), QRect(165, 0, 45, 50));
        gn[i]->setAlignment(Qt::AlignCenter);
    }

    GroupFP = new QGroupBox(QStringLiteral("请输入发票备注"), this);
    GroupFP->setObjectName(QStringLiteral("GroupFP"));
    GroupFP->setGeometry(kCouponGroupLeft, 10, kCouponGroupWidth, 120);
    FPBZ_MEMO = new QPlainTextEdit(GroupFP);
    FPBZ_MEMO->setObjectName(QStringLiteral("FPBZ_MEMO"));
    FPBZ_MEMO->setGeometry(8, 24, kCouponGroupWidth - 16, 88);
    GroupFP->hide();
}

QString CashierPage::SelectedInvoiceTypeId() const {
    // isHidden() reports only an explicit hide of the group, so a selection still counts while the
    // page itself is not on screen. isVisible() would be false then and lose the type.
    const int index = Radio_KPLX->isHidden() ? -1 : Radio_KPLX->ItemIndex();
    return index >= 0 && index < invoiceTypeIds_.size() ? invoiceTypeIds_[index] : QString();
}

void CashierPage::focusAmount() {
    if (Edit1->isVisible() && Edit1->isEnabled()) Edit1->setFocus();
}

// --- what the session decides ---

void CashierPage::PageShow() {
    const SessionInfo &session = Session();
    const InvoiceTypeGroup types = DecideInvoiceTypes(session.fp_info);
    Radio_KPLX->setVisible(types.visible);
    // The items go in before the selection because the index refers to them. invoiceTypeIds_ has
    // to keep the same order as the names, as SelectedInvoiceTypeId looks up an id by the selected
    // position.
    Radio_KPLX->SetItems(types.names, 1);
    Radio_KPLX->SetItemIndex(types.selected);
    invoiceTypeIds_ = types.ids;
    Radio_KPLX->setGeometry(Radio_KPLX->x(), types.atTop ? 10 : Radio_KPLX->y(), Radio_KPLX->width(), types.height);

    const CouponGroup coupons = DecideCoupons(session.goods_info);
    // Rows and labels of an earlier session are dropped first, since the new one may have fewer
    // coupons or none.
    couponRows_ = {};
    for (size_t i = 0; i < Goods.size(); ++i) {
        Goods[i]->hide();
        gn[i]->hide();
    }
    // One index ties the name label, the count label and the coupon row together. The arrays have
    // kCouponRows places, so the list may not be longer than that.
    for (size_t i = 0; i < coupons.coupons.size(); ++i) {
        const CouponPanel &c = coupons.coupons[i];
        Goods[i]->setText(c.couponname);
        Goods[i]->move(Goods[i]->x(), c.top);
        gn[i]->setText(QStringLiteral("0"));
        gn[i]->setStyleSheet(QStringLiteral("color:black;"));
        gn[i]->move(gn[i]->x(), c.top);
        Goods[i]->show();
        gn[i]->show();
        couponRows_[i] = {c.goods_id, c.goods_name, c.goods_price};
    }
    GroupBox->setVisible(coupons.visible);
    if (coupons.visible) GroupBox->resize(GroupBox->width(), coupons.height);
    QWidget &window = host_.Window();
    // Only the width follows the coupon list; the window's height stays as it is.
    window.resize(WindowWidthForCoupons(coupons, GroupBox->x(), GroupBox->width()), window.height());

    // The remark box needs the setting to be exactly "1" and the new invoicing mode to be off,
    // because that mode opens its own dialog from SpeedButton29Click.
    GroupFP->setVisible(Settings().ShowInvoiceRemark == QStringLiteral("1") &&
                        !host_.Folder().Has(QStringLiteral("fpnew.kvx")));
    FPBZ_MEMO->clear();
    // This comes after the coupon group's resize because it uses the new height: a group at y 10
    // that is 300 high puts the remark at 320. Without coupons the remark takes the group's place.
    GroupFP->move(GroupFP->x(), coupons.visible ? GroupBox->y() + GroupBox->height() + 10 : GroupBox->y());
    // Called last, when the coupon rows and labels already hold the new session's data.
    payment_->SessionStarted();
}

void CashierPage::PageActivate() {
    focusAmount();
    Pan_BKZK->setVisible(DecideMainSwitches(Session(), Settings(), host_.Folder()).Pan_BKZK);
    // The marker files are looked up on each activation, so adding or removing one takes effect
    // without a new login.
    const PaymentTypeButtons b = DecidePaymentTypes(host_.Folder().Has(QStringLiteral("JF.kvx")),
                                                    host_.Folder().Has(QStringLiteral("xj.kvx")),
                                                    Session().PaymentTypes);
    FKFS1->setVisible(b.fkfs1Visible);
    FKFS2->setVisible(b.fkfs2Visible);
    spd_fkfs1->setText(b.fkfs1Caption);
    spd_fkfs2->setText(b.fkfs2Caption);
    FKFS1->resize(b.fkfs1Wide ? kWidePaymentPanel : kNarrowPaymentPanel, FKFS1->height());
    // The buttons fill their panels, so they are sized after FKFS1 has become wide or narrow.
    spd_fkfs1->setGeometry(0, 0, FKFS1->width(), FKFS1->height());
    spd_fkfs2->setGeometry(0, 0, FKFS2->width(), FKFS2->height());
}

void CashierPage::PageEnter() { Edit1->setFocus(); }

void CashierPage::PageClose() {
    // Only the three entry fields are emptied here; the invoice remark is cleared by the next
    // PageShow.
    Edit1->clear();
    Edit2->clear();
    EDIT_BKZ->clear();
}

// --- invoicing ---

void CashierPage::SpeedButton29Click() {
    const AppSettings &settings = Settings();
    // An empty password in the settings means that no question is asked. Otherwise anything but an
    // exact match ends the action with a notice.
    if (!settings.InvoicePassword.isEmpty() && InputBox(kInvoicePasswordPrompt) != settings.InvoicePassword) {
        host_.Notify(Notice{kInvoicePasswordWrong, 1, 0});
        return;
    }
    // Returns true when the caller must stop. By then the notice has been given and the amount
    // field is empty and focused for another try.
    const auto amountRefused = [this] {
        if (InvoiceAmountValid(Edit1->text())) return false;
        host_.Notify(Notice{kInvoiceCashAmountInvalid, 1, 0});
        Edit1->clear();
        Edit1->setFocus();
        return true;
    };
    // The new mode is tested first and so wins when both marker files exist. The amount is copied
    // before the field is cleared, because the dialog receives it as an argument.
    if (host_.Folder().Has(QStringLiteral("fpnew.kvx"))) {
        if (amountRefused()) return;
        const QString amount = Edit1->text().trimmed();
        Edit1->clear();
        invoices_->OpenNewMode(amount, SelectedInvoiceTypeId());
        return;
    }
    // Going through click() gives the same result as pressing the button, including no action
    // while it is disabled. The amount stays in its field for the payment controller.
    if (host_.Folder().Has(QStringLiteral("xj.kvx")) && !Session().PaymentTypes.isEmpty()) {
        spd_fkfs1->click();
        return;
    }
    // A cash collection as the first payment-type button makes it outside the points mode; its
    // reply opens the invoice QR prompt.
    payment_->spd_fkfs1Click();
}

// --- keypad ---

void CashierPage::KeypadKeyClick() {
    // sender() is set only while a signal is being delivered, so a direct call of this slot does
    // nothing.
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button) return;
    const KeypadKey key = KeyForVirtualKey(button->toolTip().toInt());
    // The key goes to whichever widget has the focus, so one keypad serves all the fields. This
    // works only as long as pressing a keypad button does not move the focus to that button.
    QWidget *target = QApplication::focusWidget();
    if (key.key == 0 || !target) return;
    TypeKey(target, key.key, key.keypad ? Qt::KeypadModifier : Qt::NoModifier, key.text);
}

void CashierPage::KeypadPointClick() {
    // The point always goes to the amount, even when another field has the focus, and the focus is
    // not moved. The cursor is put at the end so that digits typed there continue the number.
    Edit1->setText(AmountWithDecimalPoint(Edit1->text()));
    Edit1->setCursorPosition(static_cast<int>(Edit1->text().size()));
}

void CashierPage::SpeedButton12Click() {
    for (QLineEdit *e : {Edit1, Edit2, EDIT_BKZ}) e->clear();
    focusAmount();
}

void CashierPage::SpeedButton6Click() {
    // The order query is modal, so it is not opened while the host reports that it is busy.
    if (host_.BusyGuard()) return;
    TF_CXDD &query = OrderQuery();
    // The dialog is kept between uses, so the bill number is set anew each time and replaces what
    // was left from the last query.
    query.E_BILL->setText(host_.LastBillNumber());
    query.exec();
}

TF_CXDD &CashierPage::OrderQuery() {
    // The main window is the parent, so Qt deletes the dialog together with that window rather
    // than with this page.
    if (!orderQuery_) orderQuery_ = new TF_CXDD(host_, &host_.Window());
    return *orderQuery_;
}

void CashierPage::SpeedButton55Click() {
    // The button has two jobs: with no payment waiting it hides the program behind the logo,
    // otherwise it offers to cancel the wait.
    if (!host_.PaymentWaiting()) {
        host_.HideBehindLogo();
        return;
    }
    // Only answer 1 cancels; any other result leaves the payment waiting and the fields as they
    // are.
    if (ShowMessageBox(QStringLiteral("确定取消支付等待？"), 2, kQuestionSeconds, &host_.Window()) != 1) return;
    // The running exchange is stopped before the progress display is reset. The amount and code
    // are then emptied for the next sale, while EDIT_BKZ keeps its value.
    host_.Exchange().Abort();
    host_.ResetProgress();
    Edit1->clear();
    Edit2->clear();
}

}  // namespace tovan
