/*
 * Asks for confirmation and voids one recharge order. The caller must hand the order over with
 * SetOrder first; the labels then hold it, and the confirm button reads it back from them. The
 * void is journalled and sent through StartOperation, and OperationReply closes the window once it
 * is done.
 */
#include "members/Tf_WXCZQX.h"

#include <QKeyEvent>

#include "cashier/Controls.h"
#include "members/MemberExchange.h"
#include "members/Recharge.h"
#include "request/Money.h"
#include "session/SessionInfo.h"

using namespace tovan;

Tf_WXCZQX::Tf_WXCZQX(MainContext &host, QWidget *parent)
    : MemberDialog(host, QStringLiteral("Tf_WXCZQX"), QStringLiteral("微信充值订单作废"), parent) {
    setFixedSize(445, 220);
    Label(this, QStringLiteral("Label1"), QStringLiteral("充值订单号:"), QRect(20, 16, 100, 28));
    Lab_ODNO = Label(this, QStringLiteral("Lab_ODNO"), QString(), QRect(120, 16, 305, 28));
    Label(this, QStringLiteral("Label2"), QStringLiteral("订单金额:"), QRect(20, 50, 100, 28));
    Lab_ddje = Label(this, QStringLiteral("Lab_ddje"), QString(), QRect(120, 50, 305, 28));
    QLabel *question = Label(this, QStringLiteral("Label3"), QStringLiteral("确定作废该订单吗？"), QRect(20, 88, 405, 32));
    question->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    LAB_SHOW1->setGeometry(20, 126, 300, 22);
    Lab_TIM->setGeometry(330, 126, 60, 22);
    SpeedButton13->setGeometry(100, 158, 112, 44);
    SpeedButton12->setGeometry(232, 158, 112, 44);
}

// The labels are the only store of the order here, so their text must stay exactly as given: it
// goes into the journal and the request.
void Tf_WXCZQX::SetOrder(const QString &orderNumber, const QString &amount, const QString &openid) {
    Lab_ODNO->setText(orderNumber);
    Lab_ddje->setText(amount);
    Lab_OPENID->setText(openid);
}

void Tf_WXCZQX::SpeedButton13Click() {
    const QString orderNumber = Lab_ODNO->text();
    const QString openid = Lab_OPENID->text();
    if (openid.isEmpty()) {
        Say(kVoidNoOrderText);
        // There is no field to correct in this window, so without an order it closes.
        close();
        return;
    }
    JournalEntry entry;
    entry.kind = JournalKind::RechargeVoid;
    // The journal gets the void's own number, while the subject and the request keep the
    // recharge's real one.
    entry.billNumber = VoidJournalNumber(orderNumber);
    // An unreadable amount is journalled as 0 and does not stop the void, since the request is
    // built without the amount.
    entry.fen = ReadYuan(Lab_ddje->text().toStdString()).value_or(0);
    entry.subject = orderNumber;
    entry.detail = openid;
    StartOperation(entry, kVoidCaption, RechargeVoidBody(Session(), openid, orderNumber));
}

void Tf_WXCZQX::OperationReply(const QString &text) {
    const OperationOutcome outcome = DecideVoidReply(text);
    Tell(outcome);
    // After any other outcome the order stays on view and can be confirmed again.
    if (outcome.kind == OperationOutcome::Kind::Done) close();
}

void Tf_WXCZQX::keyPressEvent(QKeyEvent *event) {
    // Key_Return is the main key and Key_Enter the one on the numeric keypad. Both confirm and are
    // not passed on to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SpeedButton13Click();
        return;
    }
    MemberDialog::keyPressEvent(event);
}
