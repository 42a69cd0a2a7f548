/*
 * Collects the amount, related number, payment kind and remark for an invoice that has no listed
 * order, and builds the order id from the related number. Prepare fills the reused dialog,
 * showEvent fits it to the remark setting, and SpeedButton1Click checks the input and passes it to
 * the base class's issue. The dialog closes itself only after a printed ticket, so that after a
 * failure the cashier can press again with the input still there. closeEvent clears the remark for
 * the next order.
 */
#include "invoices/qr/TF_QRKP_NEW.h"

#include "cashier/Controls.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

using namespace tovan;

namespace {

constexpr int kWidth = 460, kLeft = 20, kInner = kWidth - 2 * kLeft;
constexpr int kQuestionSeconds = 4;
constexpr int kNoAnswer = 2;

}  // namespace

TF_QRKP_NEW::TF_QRKP_NEW(MainContext &host, QWidget *parent)
    : InvoiceQrDialog(host, QStringLiteral("TF_QRKP_NEW"), parent) {
    setStyleSheet(QStringLiteral("QToolButton{background:#ffffff;border:1px solid #b8c4d0;border-radius:4px;"
                                 "font-size:18px;} #SpeedButton1{background:#27a243;color:white;}"));
    Lab_JE = Label(this, QStringLiteral("Lab_JE"), QString(), QRect(kLeft, 16, kInner, 36));
    Lab_JE->setStyleSheet(QStringLiteral("font-size:26px;color:#d03030;"));
    Label(this, QStringLiteral("BillCaption"), QStringLiteral("关联单号"), QRect(kLeft, 62, 80, 32));
    BILLNO = Edit(this, QStringLiteral("BILLNO"), QRect(kLeft + 80, 60, kInner - 80, 36));
    Radio_KPLX = new TRadioGroup(QStringLiteral("开票类型"), QStringLiteral("Radio_KPLX"), this);
    Radio_KPLX->SetItems({QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("现金"),
                          QStringLiteral("银行卡"), QStringLiteral("会员卡"), QStringLiteral("其他")},
                         3);
    Radio_KPLX->setGeometry(kLeft, 104, kInner, 90);
    RemarkCaption = Label(this, QStringLiteral("RemarkCaption"), QStringLiteral("发票备注"), QRect(kLeft, 200, kInner, 24));
    FPBZ_MEMO = new QPlainTextEdit(this);
    FPBZ_MEMO->setObjectName(QStringLiteral("FPBZ_MEMO"));
    FPBZ_MEMO->setGeometry(kLeft, 226, kInner, 70);
    SpeedButton1 = FlatButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("开票"));
    spd_2 = FlatButton(this, QStringLiteral("spd_2"), QStringLiteral("取消"));
    // A provisional layout; showEvent arranges the dialog again once the remark setting is read.
    arrange(false);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_QRKP_NEW::SpeedButton1Click);
    connect(spd_2, &QToolButton::clicked, this, &TF_QRKP_NEW::spd_2Click);
}

void TF_QRKP_NEW::Prepare(const QString &amount, const QString &relatedNumber, const QString &invoiceTypeId) {
    Lab_JE->setText(amount);
    BILLNO->setText(relatedNumber);
    Radio_KPLX->SetItemIndex(0);
    // The tooltip doubles as storage for the invoice type id, which SpeedButton1Click reads back.
    // Changing the tooltip text would change the registered invoice kind.
    Radio_KPLX->setToolTip(invoiceTypeId);
}

void TF_QRKP_NEW::showEvent(QShowEvent *event) {
    host_.SetBringToFrontRunning(false);
    // Read at every showing, so a changed setting applies the next time the dialog appears. This
    // also runs when the dialog returns after the question about the related number.
    const bool remarkShown = Settings().ShowInvoiceRemark == QStringLiteral("1");
    RemarkCaption->setVisible(remarkShown);
    FPBZ_MEMO->setVisible(remarkShown);
    arrange(remarkShown);
    InvoiceQrDialog::showEvent(event);
}

void TF_QRKP_NEW::arrange(bool remarkShown) {
    // The remark box ends at 226 + 70 = 296, so the buttons start at 306 and the dialog is 366
    // high. Without the box they move up to 206, below the group that ends at 194, and the height
    // is 266.
    const int y = remarkShown ? 306 : 206;
    Lab_CNT->setGeometry(kLeft, y + 10, 80, 24);
    SpeedButton1->setGeometry(kWidth - kLeft - 240, y, 110, 44);
    spd_2->setGeometry(kWidth - kLeft - 110, y, 110, 44);
    setFixedSize(kWidth, y + 60);
}

void TF_QRKP_NEW::closeEvent(QCloseEvent *event) {
    // The dialog is reused, so a remark left here would end up on the next order's invoice. A
    // plain hide() doesn't come through here, which is why the text survives the question in
    // SpeedButton1Click.
    FPBZ_MEMO->clear();
    host_.SetBringToFrontRunning(true);
    InvoiceQrDialog::closeEvent(event);
}

void TF_QRKP_NEW::SpeedButton1Click() {
    const QString amount = Lab_JE->text();
    // The base class checks the amount again, but testing it here spares the cashier a question
    // about the related number when the amount is already unusable.
    if (!InvoiceAmountValid(amount)) {
        message(kInvoiceAmountInvalid);
        return;
    }
    const AppSettings &settings = Settings();
    const QString related = BILLNO->text();
    // The check is given only the length, counted in UTF-16 units of the text as typed, spaces
    // included.
    const RelatedNumberCheck check = CheckRelatedNumber(static_cast<int>(related.size()), settings.RelatedNoMin,
                                                        settings.RelatedNoMax);
    if (check.verdict == RelatedNumberCheck::Verdict::Refused) {
        message(check.message);
        return;
    }
    if (check.verdict == RelatedNumberCheck::Verdict::Ask) {
        // This dialog stays on top and could cover the message box, so it is hidden while the
        // question is open. ShowOnTop brings it back before the answer is examined, so a declined
        // question leads back to the input.
        hide();
        const int answer = ShowMessageBox(check.message + QStringLiteral("\r\n") + related, 2, kQuestionSeconds,
                                          &host_.Window());
        ShowOnTop();
        // Only this one value stops the issue; any other result of the message box goes on to
        // register.
        if (answer == kNoAnswer) return;
    }
    const int index = Radio_KPLX->ItemIndex();
    // With no kind selected the index is negative, and an empty kind is passed on instead of
    // reading outside the list.
    const QString kind = index >= 0 ? Radio_KPLX->Items()[index] : QString();
    const SessionInfo &session = Session();
    const InvoiceIssue issue{NewModeOrderId(session.companyid, session.shopid, related),
                             amount,
                             InvoiceKindText(kind, Radio_KPLX->toolTip()),
                             InvoiceRemarkText(settings.DefaultInvoiceRemark, FPBZ_MEMO->toPlainText()),
                             RegistrationVariant::NewModePost,
                             Redirects::Follow};
    if (IssueInvoiceQr(issue, SpeedButton1, true)) close();
}

void TF_QRKP_NEW::spd_2Click() { close(); }
