/*
 * Looks a member up and shows a summary with three record lists, one of them on view at a time.
 * The number goes into the hidden Edit_CODE, CheckBox1 tells whether it is a phone number, and the
 * inherited btn_closeClick starts the lookup. LookupSucceeded then fills the summary and all three
 * grids from the same reply, so switching lists needs no new request.
 */
#include "members/Tf_CXHY.h"

#include "cashier/Controls.h"
#include "members/MemberBill.h"
#include "members/MemberPageGrids.h"
#include "session/SessionInfo.h"

using namespace tovan;

namespace {

// The three lists share the area from 200 to 520, and the export panel at 330 falls inside it.
constexpr int kListTop = 200, kListHeight = 320;

TExtStringGrid *makeList(QWidget *parent, const QString &name, const QStringList &titles) {
    TExtStringGrid *grid = MakeMemberGrid(parent, name, titles, QRect(10, kListTop, 745, kListHeight));
    grid->Columns()[0].SetWidth(35);
    for (int c = 1; c < titles.size(); ++c) grid->Columns()[c].SetWidth(110);
    return grid;
}

QString summary(const MemberRecord &m) {
    return QStringLiteral(" 卡号:") + m.cardcode + m.infoLine + QStringLiteral(" 会员类型:") + m.levelName +
           QStringLiteral(" 折扣:") + m.discount + QStringLiteral("\r\n 当前余额:") + m.balanceYuan +
           QStringLiteral(" 当前积分:") + m.points;
}

}  // namespace

Tf_CXHY::Tf_CXHY(MainContext &host, QWidget *parent)
    : MemberLookupDialog(host, QStringLiteral("Tf_CXHY"), QStringLiteral("会员信息查询"),
                         {QStringLiteral("查询卡号:"), QStringLiteral("请输入正确的手机号！！！"),
                          QStringLiteral("请输入正确的会员码！！"), QStringLiteral("获取会员资料出错！！"),
                          QStringLiteral("info_list"), QStringLiteral("手机号:")},
                         parent) {
    setFixedSize(765, 572);
    // Edit_CODE and CheckBox1 are hidden but stay in use: they carry the number and its kind into
    // the lookup.
    for (QWidget *w : {static_cast<QWidget *>(Edit_CODE), static_cast<QWidget *>(CheckBox1),
                       static_cast<QWidget *>(KeypadBackspace),
                       static_cast<QWidget *>(KeypadPoint)})
        w->hide();
    for (QToolButton *digit : KeypadDigit) digit->hide();
    Label(this, QStringLiteral("Label3"), QStringLiteral("请输入要查询的手机号:"), QRect(20, 10, 200, 30));
    Edit1 = Edit(this, QStringLiteral("Edit1"), QRect(220, 6, 260, 38));
    // This is the inherited confirm button itself, so both pointers change the same widget.
    SPD_CX = SpeedButton13;
    SPD_CX->setObjectName(QStringLiteral("SPD_CX"));
    SPD_CX->setText(QStringLiteral("查询"));
    SPD_CX->setGeometry(490, 6, 90, 38);
    SpeedButton12->setGeometry(655, 6, 90, 38);
    // click() does nothing on a disabled button, so Enter obeys the button's enabled state too.
    connect(Edit1, &QLineEdit::returnPressed, SPD_CX, &QToolButton::click);
    Label1->setGeometry(20, 52, 725, 70);
    LAB_SHOW1->setGeometry(20, 126, 300, 22);
    Lab_TIM->setGeometry(330, 126, 60, 22);
    // The lookup's type: "手机号:" for a query by phone, "查询卡号:" for a row's card number.
    Label2->setGeometry(400, 126, 345, 22);
    RadioVIP = new TRadioGroup(QStringLiteral("类型"), QStringLiteral("RadioVIP"), this);
    RadioVIP->SetItems({QStringLiteral("消费"), QStringLiteral("充值"), QStringLiteral("核销")}, 3);
    RadioVIP->SetItemIndex(0);
    RadioVIP->setGeometry(20, 146, 300, 50);
    connect(RadioVIP, &TRadioGroup::Click, this, &Tf_CXHY::RadioVIPClick);
    spd_DC = FlatButton(this, QStringLiteral("spd_DC"), QStringLiteral("导出"));
    spd_DC->setGeometry(655, 152, 90, 38);
    connect(spd_DC, &QToolButton::clicked, this, &Tf_CXHY::spd_DCClick);
    CXGrid3 = makeList(this, QStringLiteral("CXGrid3"), kConsumptionTitles);
    CXGrid2 = makeList(this, QStringLiteral("CXGrid2"), kRechargeTitles);
    CXGrid1 = makeList(this, QStringLiteral("CXGrid1"), kRedemptionTitles);
    TransPanel1 = MakeExportPanel(this, QRect(230, kListTop + 130, 300, 40));
    // The index was set before Click was connected, so this call makes the first choice of list.
    RadioVIPClick();
}

// The grids are numbered against the radio order: index 0 shows CXGrid3 and index 2 shows CXGrid1.
void Tf_CXHY::RadioVIPClick() {
    const int index = RadioVIP->ItemIndex();
    CXGrid3->setVisible(index == 0);
    CXGrid2->setVisible(index == 1);
    CXGrid1->setVisible(index == 2);
}

void Tf_CXHY::ClearOperationFields() {
    Label1->clear();
    for (TExtStringGrid *grid : {CXGrid1, CXGrid2, CXGrid3}) FillMemberGrid(*grid, {});
}

// Drops the previous member before a new lookup, so a failed one leaves no old data on view. The
// checkbox is set before ShowPrompt, so the prompt is refreshed with the new kind in place.
void Tf_CXHY::startOver(bool byPhone) {
    ClearOperationFields();
    RadioVIP->SetItemIndex(0);
    RadioVIPClick();
    CheckBox1->setChecked(byPhone);
    ShowPrompt();
    Lab_OPENID->clear();
}

void Tf_CXHY::FormActivate() {
    startOver(false);
    Edit1->setFocus();
    if (!memberCode_.isEmpty()) {
        Edit_CODE->setText(memberCode_);
        btn_closeClick();
    }
}

// The old result goes even when the field is empty. startOver leaves Edit1 alone, so the number
// can still be read after it.
void Tf_CXHY::SpeedButton13Click() {
    startOver(true);
    const QString code = Edit1->text();
    Edit1->clear();
    if (code.isEmpty()) {
        Say(QStringLiteral("请输入正确的手机号！！"));
        return;
    }
    Edit_CODE->setText(code);
    btn_closeClick();
}

void Tf_CXHY::LookupSucceeded(const QString &replyText) {
    Label1->setText(summary(Member()));
    const MemberRecordLists lists = MemberRecordRows(replyText);
    FillMemberGrid(*CXGrid3, lists.consumption);
    FillMemberGrid(*CXGrid2, lists.recharges);
    FillMemberGrid(*CXGrid1, lists.redemptions);
}

// Forgetting the code keeps the next opening from looking up the same card by itself.
void Tf_CXHY::FormClose() {
    RadioVIP->SetItemIndex(0);
    RadioVIPClick();
    memberCode_.clear();
    MemberLookupDialog::FormClose();
}

// RadioVIPClick shows one grid at most, so the order of these tests does not matter; CXGrid3 is
// the fallback.
void Tf_CXHY::spd_DCClick() {
    const TExtStringGrid &shown = CXGrid1->isVisible() ? *CXGrid1 : CXGrid2->isVisible() ? *CXGrid2 : *CXGrid3;
    ExportMemberGrid(shown, TransPanel1, *this);
}
