/*
 * Credits points by hand to a member who was looked up first. The lookup leaves the member's
 * openid in Lab_OPENID; the confirm button checks the fields, then hands a journal entry and the
 * request body to StartOperation. The reply comes back through OperationReply, which resets the
 * window before it shows the result.
 */
#include "members/Tf_SMJF.h"

#include "cashier/Controls.h"
#include "members/ManualPoints.h"
#include "members/MemberExchange.h"
#include "members/MemberOrderNumber.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

using namespace tovan;

Tf_SMJF::Tf_SMJF(MainContext &host, QWidget *parent)
    : MemberLookupDialog(host, QStringLiteral("Tf_SMJF"), QStringLiteral("手动扫码积分"),
                         {QStringLiteral("请输入需积分会员码:"), QStringLiteral("请输入正确的手机号！！！"),
                          QStringLiteral("请输入正确的会员码！！")},
                         parent) {
    setFixedSize(477, 532);
    Label(this, QStringLiteral("Label3"), QStringLiteral("输入账单流水号:"), QRect(20, 188, 200, 24));
    Edit1 = Edit(this, QStringLiteral("Edit1"), QRect(20, 212, 310, 38));
    Label(this, QStringLiteral("Label4"), QStringLiteral("输入需累计积分:"), QRect(20, 254, 200, 24));
    Edit2 = Edit(this, QStringLiteral("Edit2"), QRect(20, 278, 310, 38));
    SpeedButton13->setGeometry(345, 212, 112, 38);
    SpeedButton12->setGeometry(345, 278, 112, 38);
    LAB_SHOW1->setGeometry(20, 322, 300, 22);
    Lab_TIM->setGeometry(330, 322, 60, 22);
    PlaceKeypad(QRect(20, 350, 437, 170), 4);
    connect(Edit_CODE, &QLineEdit::returnPressed, this, &Tf_SMJF::CodeEnter);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tf_SMJF::ConfirmOrLookup);
    // Enter leads from the serial number to the points, and from there to ConfirmOrLookup.
    connect(Edit1, &QLineEdit::returnPressed, Edit2, [this] { Edit2->setFocus(); });
}

void Tf_SMJF::ClearOperationFields() {
    Edit1->clear();
    Edit2->clear();
    Label1->clear();
}

// The checks run in the order serial number, points, member. A refusal returns before
// StartOperation and leaves the typed text for correction.
void Tf_SMJF::SpeedButton13Click() {
    const QString serial = Edit1->text();
    if (serial.isEmpty()) {
        Say(kPointsSerialText);
        return;
    }
    const auto points = PointsValue(Edit2->text());
    if (!points) {
        Say(kPointsValueText);
        return;
    }
    const QString openid = Lab_OPENID->text();
    const QString orderNumber = PointsOrderNumber(Session(), serial, Settings().Deploy.links);
    if (openid.isEmpty()) {
        Say(kMemberNotLoadedText);
        return;
    }
    JournalEntry entry;
    entry.kind = JournalKind::ManualPoints;
    entry.billNumber = orderNumber;
    // The journal's amount is in hundredths: 25 points are entered as 2500, while the request
    // below gets the plain 25.
    entry.fen = *points * 100;
    entry.subject = openid;
    entry.detail = serial;
    StartOperation(entry, kPointsCaption, ManualPointsBody(Session(), openid, orderNumber, *points));
}

// OperationUnknown serves here as the common reset, whether the points were credited or refused.
// The focus is set again because Tell runs after that reset.
void Tf_SMJF::OperationReply(const QString &text) {
    OperationUnknown();
    Tell(DecidePointsReply(text));
    Edit_CODE->setFocus();
}

// Whatever became of it, the next points need a fresh lookup.
void Tf_SMJF::OperationUnknown() {
    // With the openid gone, a second confirm cannot reach the same member, even if a serial number
    // and points are typed again.
    Lab_OPENID->clear();
    ClearOperationFields();
    Edit_CODE->clear();
    Edit_CODE->setFocus();
}
