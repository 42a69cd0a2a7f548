/*
 * Takes an amount off a looked-up member's card. The confirm button turns the typed yuan into fen,
 * checks it and the openid from the lookup, and passes a journal entry and the request body to
 * StartOperation. What the success message needs is kept in two fields, because the reset before
 * the message empties the input.
 */
#include "members/Tf_SMKK.h"

#include "cashier/Controls.h"
#include "members/CardDeduction.h"
#include "members/MemberExchange.h"
#include "members/MemberOrderNumber.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

using namespace tovan;

Tf_SMKK::Tf_SMKK(MainContext &host, QWidget *parent)
    : MemberLookupDialog(host, QStringLiteral("Tf_SMKK"), QStringLiteral("手动会员扣款"),
                         {QStringLiteral("请先输入会员码:"), QStringLiteral("请输入正确的手机号！！！"),
                          QStringLiteral("请输入正确的会员码！！")},
                         parent) {
    setFixedSize(477, 511);
    Label(this, QStringLiteral("Label3"), QStringLiteral("输入需扣款金额:"), QRect(20, 190, 200, 26));
    Edit2 = Edit(this, QStringLiteral("Edit2"), QRect(20, 218, 310, 40));
    SpeedButton13->setGeometry(345, 190, 112, 32);
    SpeedButton12->setGeometry(345, 228, 112, 32);
    LAB_SHOW1->setGeometry(20, 264, 300, 22);
    Lab_TIM->setGeometry(330, 264, 60, 22);
    PlaceKeypad(QRect(20, 292, 437, 205), 4);
    connect(Edit_CODE, &QLineEdit::returnPressed, this, &Tf_SMKK::CodeEnter);
    connect(Edit2, &QLineEdit::returnPressed, this, &Tf_SMKK::ConfirmOrLookup);
}

void Tf_SMKK::ClearOperationFields() {
    Edit2->clear();
    Label1->clear();
}

void Tf_SMKK::SpeedButton13Click() {
    // A deduction is a positive charge of at least one fen: anything else is refused before a
    // request, so a zero or negative amount never reaches the card.
    const auto fen = DeductionFen(Edit2->text());
    // The optional is dereferenced further down, so DeductionAccepted has to refuse an empty one
    // as well as an amount out of range.
    if (!DeductionAccepted(fen)) {
        Say(kDeductionAmountText);
        return;
    }
    const QString openid = Lab_OPENID->text();
    const QString orderNumber = DeductionOrderNumber(Session(), Settings().Deploy.links);
    if (openid.isEmpty()) {
        Say(kMemberNotLoadedText);
        return;
    }
    JournalEntry entry;
    entry.kind = JournalKind::CardDeduction;
    // The journal and the request carry the same order number and the same fen, so 12.50 yuan is
    // 1250 in both.
    entry.billNumber = orderNumber;
    entry.fen = *fen;
    entry.subject = openid;
    // The fields change only when the operation really started. OperationReply reads them, so they
    // must be set before the reply is handled.
    if (StartOperation(entry, kDeductionCaption, CardPayBody(Session(), openid, orderNumber, *fen))) {
        amount_ = Edit2->text();
        orderNumber_ = orderNumber;
    }
}

// The reset empties Edit2, so the message is built from amount_, which holds the amount as it was
// typed.
void Tf_SMKK::OperationReply(const QString &text) {
    OperationUnknown();
    Tell(DecideDeductionReply(text, amount_, orderNumber_));
    Edit_CODE->setFocus();
}

// Whatever became of it, the next deduction starts with a fresh lookup.
void Tf_SMKK::OperationUnknown() {
    Lab_OPENID->clear();
    ClearOperationFields();
    Edit_CODE->clear();
    Edit_CODE->setFocus();
}
