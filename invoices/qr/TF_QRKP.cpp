/*
 * Confirms and issues the invoice QR ticket of one order in a dialog that is reused. Prepare puts
 * the order into the labels, showing rebuilds the type group and the layout from the settings and
 * the session, and the issue button reads the labels back as its data. Closing drops the payment
 * kind and the remark, so Prepare has to run before each showing.
 */
#include "invoices/qr/TF_QRKP.h"

#include <QCloseEvent>

#include "cashier/CashierPageSetup.h"
#include "cashier/Controls.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

using namespace tovan;

namespace {

constexpr int kWidth = 460, kLeft = 20, kInner = kWidth - 2 * kLeft;
constexpr int kCaptionRow = 20;

}  // namespace

TF_QRKP::TF_QRKP(MainContext &host, QWidget *parent) : InvoiceQrDialog(host, QStringLiteral("TF_QRKP"), parent) {
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:18px;} #SpeedButton1{background:#27a243;color:white;}"));
    Lab_JE = Label(this, QStringLiteral("Lab_JE"), QString(), QRect(kLeft, 16, kInner, 36));
    Lab_JE->setStyleSheet(QStringLiteral("font-size:26px;color:#d03030;"));
    Label(this, QStringLiteral("BillCaption"), QStringLiteral("单号"), QRect(kLeft, 58, 50, 28));
    BILLNO = Label(this, QStringLiteral("BILLNO"), QString(), QRect(kLeft + 50, 58, kInner - 50, 28));
    Radio_KPLX = new TRadioGroup(QStringLiteral("开票类型"), QStringLiteral("Radio_KPLX"), this);
    RemarkCaption = Label(this, QStringLiteral("RemarkCaption"), QStringLiteral("发票备注"), QRect());
    FPBZ_MEMO = new QPlainTextEdit(this);
    FPBZ_MEMO->setObjectName(QStringLiteral("FPBZ_MEMO"));
    SpeedButton1 = FlatButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("开票"));
    spd_2 = FlatButton(this, QStringLiteral("spd_2"), QStringLiteral("取消"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_QRKP::SpeedButton1Click);
    connect(spd_2, &QToolButton::clicked, this, &TF_QRKP::spd_2Click);
    arrange();
}

void TF_QRKP::Prepare(const QString &orderId, const QString &amount, const QString &paymentKind) {
    BILLNO->setText(orderId);
    Lab_JE->setText(amount);
    paymentKind_ = paymentKind;
}

void TF_QRKP::showEvent(QShowEvent *event) {
    // Switched off while the dialog is up; closeEvent switches it on again, so the two calls must
    // stay paired.
    host_.SetBringToFrontRunning(false);
    FormActivate();
    InvoiceQrDialog::showEvent(event);
}

void TF_QRKP::closeEvent(QCloseEvent *event) {
    // The dialog is reused, so whatever is left here would go into the next order's invoice.
    paymentKind_.clear();
    FPBZ_MEMO->clear();
    host_.SetBringToFrontRunning(true);
    InvoiceQrDialog::closeEvent(event);
}

void TF_QRKP::FormActivate() {
    const bool remarkShown = Settings().ShowInvoiceRemark == QStringLiteral("1");
    RemarkCaption->setVisible(remarkShown);
    FPBZ_MEMO->setVisible(remarkShown);
    const InvoiceTypeGroup types = DecideInvoiceTypes(Session().fp_info);
    Radio_KPLX->setVisible(types.visible);
    typeIds_.clear();
    // The ids are kept in the order of the names, because the selected index is later used to look
    // up the id. An empty list selects nothing (-1). Three types take 20 + 10 + 3 × 40 = 150
    // pixels, or 105 when the remark box is shown.
    if (types.visible) {
        Radio_KPLX->SetItems(types.names, 1);
        Radio_KPLX->SetItemIndex(types.names.isEmpty() ? -1 : 0);
        typeIds_ = types.ids;
        // Less room per item when the remark box takes its share of the dialog; the group's
        // caption has a row of its own above the items.
        Radio_KPLX->resize(kInner, kCaptionRow + 10 + static_cast<int>(types.names.size()) * (remarkShown ? 25 : 40));
    }
    arrange();
}

// Stacks the visible parts downwards from y = 92 and fits the dialog's height to them. With a
// group 105 high and the remark box, the buttons land at 92 + 113 + 104 = 309 and the dialog is
// 369 high; with both hidden it is 152.
void TF_QRKP::arrange() {
    int y = 92;
    // isHidden looks at the group's own flag, so the answer also holds while the dialog itself is
    // not on screen yet.
    if (!Radio_KPLX->isHidden()) {
        Radio_KPLX->setGeometry(kLeft, y, kInner, std::max(Radio_KPLX->height(), 10));
        y += Radio_KPLX->height() + 8;
    }
    if (!FPBZ_MEMO->isHidden()) {
        RemarkCaption->setGeometry(kLeft, y, kInner, 24);
        FPBZ_MEMO->setGeometry(kLeft, y + 26, kInner, 70);
        y += 104;
    }
    Lab_CNT->setGeometry(kLeft, y + 10, 80, 24);
    SpeedButton1->setGeometry(kWidth - kLeft - 240, y, 110, 44);
    spd_2->setGeometry(kWidth - kLeft - 110, y, 110, 44);
    setFixedSize(kWidth, y + 60);
}

void TF_QRKP::SpeedButton1Click() {
    const int index = Radio_KPLX->isHidden() ? -1 : Radio_KPLX->ItemIndex();
    // A hidden group, no selection or an index past the list gives an empty type id instead of an
    // access outside the list.
    const QString typeId = index >= 0 && index < typeIds_.size() ? typeIds_[index] : QString();
    // Looked up at each click, so the registration variant follows whether the entry exists at
    // that moment.
    const bool serviceGet = host_.Folder().Has(QStringLiteral("G.kvx"));
    const InvoiceIssue issue{BILLNO->text(),
                             Lab_JE->text(),
                             InvoiceKindText(paymentKind_, typeId),
                             InvoiceRemarkText(Settings().DefaultInvoiceRemark, FPBZ_MEMO->toPlainText()),
                             serviceGet ? RegistrationVariant::ServiceGet : RegistrationVariant::Post,
                             Redirects::Keep};
    // Without a printed ticket the dialog stays open with its remark and type, and the cashier can
    // press the button again.
    if (IssueInvoiceQr(issue, SpeedButton1, true)) close();
}

void TF_QRKP::spd_2Click() { close(); }
