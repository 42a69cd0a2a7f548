/*
 * Keeps a member's invoice mark in step with the member service, on top of MemberLookupDialog,
 * which does the lookup and the request handling. A successful lookup presets the radio group from
 * the member's present state, confirm sends the chosen index with the openid held in Lab_OPENID,
 * and the reply is shown and closes the window when it is done. A member must be loaded first,
 * since an empty Lab_OPENID stops the confirm.
 */
#include "members/Tf_WXHYFP.h"

#include "cashier/Controls.h"
#include "members/InvoiceMark.h"
#include "session/SessionInfo.h"

using namespace tovan;

namespace {
const QString kInvoicePrompt = QStringLiteral("请输入要查询的手机号:");
}

Tf_WXHYFP::Tf_WXHYFP(MainContext &host, QWidget *parent)
    : MemberLookupDialog(host, QStringLiteral("Tf_WXHYFP"), QStringLiteral("会员发票状态标记"),
                         {QStringLiteral("请先输入会员码:"), QStringLiteral("请输入正确的手机号！！"),
                          QStringLiteral("请输入正确的会员码！！"), QStringLiteral("获取会员资料出错！")},
                         parent) {
    setFixedSize(479, 518);
    // Always by phone number.
    CheckBox1->setChecked(true);
    CheckBox1->hide();
    Label1->setGeometry(20, 84, 437, 122);
    RadioGroup1 = new TRadioGroup(QStringLiteral("开票状态"), QStringLiteral("RadioGroup1"), this);
    RadioGroup1->SetItems({QStringLiteral("未开票"), QStringLiteral("已开票")}, 2);
    RadioGroup1->SetItemIndex(0);
    RadioGroup1->setGeometry(20, 210, 310, 56);
    SpeedButton13->setGeometry(345, 212, 112, 26);
    SpeedButton12->setGeometry(345, 242, 112, 26);
    LAB_SHOW1->setGeometry(20, 272, 300, 22);
    Lab_TIM->setGeometry(330, 272, 60, 22);
    PlaceKeypad(QRect(20, 300, 437, 205), 4);
    connect(Edit_CODE, &QLineEdit::returnPressed, this, &Tf_WXHYFP::btn_closeClick);
}

void Tf_WXHYFP::ClearOperationFields() { Label1->clear(); }

void Tf_WXHYFP::LookupSucceeded(const QString &) {
    RadioGroup1->SetItemIndex(Member().invoiced ? 1 : 0);
    Label1->setText(InvoiceMarkSummary(Member()));
}

void Tf_WXHYFP::SpeedButton13Click() {
    const QString openid = Lab_OPENID->text();
    if (openid.isEmpty()) {
        Say(kInvoiceMarkNoMemberText);
        return;
    }
    // No selection, a negative index, is sent as "0", the same as 未开票; 已开票 is "1". This and
    // LookupSucceeded both depend on the order given to SetItems.
    const QString mark = QString::number(std::max(RadioGroup1->ItemIndex(), 0));
    StartRequest(kOperationKind, kInvoiceMarkCaption, InvoiceMarkBody(Session(), openid, mark));
}

void Tf_WXHYFP::OperationReply(const QString &text) {
    const OperationOutcome outcome = DecideInvoiceMarkReply(text);
    Say(outcome.message);
    // Any other outcome leaves the window open for another try.
    if (outcome.kind == OperationOutcome::Kind::Done) close();
}

void Tf_WXHYFP::FormActivate() {
    // The program is not brought to the front over this window while it is open.
    host_.SetBringToFrontRunning(false);
    MemberLookupDialog::FormActivate();
    // Set after the base's activation, so that this prompt is the one left in Label2.
    Label2->setText(kInvoicePrompt);
}

void Tf_WXHYFP::FormClose() {
    // The base's closing runs between this copy and the restore below, so the openid and the card
    // code in the tool tip outlast whatever it does to the label.
    const QString openid = Lab_OPENID->text();
    const QString cardcode = Lab_OPENID->toolTip();
    MemberLookupDialog::FormClose();
    Lab_OPENID->setText(openid);
    Lab_OPENID->setToolTip(cardcode);
    host_.SetBringToFrontRunning(true);
}
