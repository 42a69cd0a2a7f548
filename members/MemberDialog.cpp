#include "members/MemberDialog.h"

#include <QHideEvent>
#include <QShowEvent>

#include "cashier/Controls.h"
#include "members/MemberExchange.h"
#include "request/exchange/ConnectAhead.h"
#include "request/exchange/Notices.h"
#include "session/AppSettings.h"
#include "session/tF_dialogbox.h"

namespace tovan {

MemberDialog::MemberDialog(MainContext &host, const QString &name, const QString &caption, QWidget *parent)
    // A dialog rather than a tool window: the program's bring-to-front raises its dialogs back
    // above the main window, so without a window manager the window never falls under it.
    : QDialog(parent ? parent : &host.Window(), Qt::Dialog | Qt::WindowStaysOnTopHint), host_(host), journal_(host, *this) {
    setObjectName(name);
    ConnectAheadWhileTyping(this, [] { return QStringList{Settings().ServiceBase}; });
    setWindowTitle(caption);
    setStyleSheet(QStringLiteral("QLineEdit{font-size:20px;} QToolButton{font-size:18px;background:#e8eef5;"
                                 "border:1px solid #b8c4d2;} #SpeedButton13{background:#1f6fb2;color:white;}"
                                 " #LAB_SHOW1,#Lab_TIM{color:#b03a2e;}"));
    Lab_OPENID = Label(this, QStringLiteral("Lab_OPENID"), QString(), QRect(0, 0, 0, 0));
    Lab_OPENID->hide();
    LAB_SHOW1 = Label(this, QStringLiteral("LAB_SHOW1"), QString(), QRect());
    Lab_TIM = Label(this, QStringLiteral("Lab_TIM"), QString(), QRect());
    SpeedButton13 = FlatButton(this, QStringLiteral("SpeedButton13"), QStringLiteral("确定"));
    SpeedButton12 = FlatButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("关闭"));
    connect(SpeedButton13, &QToolButton::clicked, this, &MemberDialog::SpeedButton13Click);
    connect(SpeedButton12, &QToolButton::clicked, this, &MemberDialog::SpeedButton12Click);
    requests_ = new MemberRequests(*this, *LAB_SHOW1, *Lab_TIM, [this](int kind, const QString &text) { MemberMessage(kind, text); },
                                   [this](const QString &text) { Say(text); });
    Timer1 = requests_->Timer();
}

void MemberDialog::Timer1Timer() { requests_->Tick(); }

void MemberDialog::MemberMessage(int kind, const QString &text) {
    if (kind == kTransportFailureKind && journal_.Open()) {
        journal_.Unknown(kRequestFailedPrefix + text);
        OperationUnknown();
    } else if (kind == kTransportFailureKind)
        Say(kRequestFailedPrefix + text);
    else if (kind == kOperationKind)
        OperationReply(text);
    else
        LookupReply(text);
}

void MemberDialog::SpeedButton12Click() { close(); }

void MemberDialog::Tell(const OperationOutcome &outcome) {
    if (outcome.kind == OperationOutcome::Kind::Unreadable && journal_.Open()) {
        journal_.Unknown(outcome.message);
        return;
    }
    if (outcome.kind == OperationOutcome::Kind::Done)
        journal_.Done();
    else
        journal_.NotDone(outcome.message);
    Say(outcome.message);
}

bool MemberDialog::StartRequest(int kind, const QString &caption, QByteArray body) {
    // The worker builds its request from copies: the window's fields may change meanwhile.
    return requests_->Start(kind, caption, [base = Settings().ServiceBase, body = std::move(body)] { return MemberRequest(base, body); });
}

bool MemberDialog::StartOperation(JournalEntry entry, const QString &caption, QByteArray body) {
    if (Busy()) {
        Say(kBusyNoticeText);
        return false;
    }
    if (!journal_.Begin(std::move(entry))) return false;
    return StartRequest(kOperationKind, caption, std::move(body));
}

void MemberDialog::FormClose() {
    requests_->Stop();
    Lab_OPENID->clear();
    Lab_OPENID->setToolTip(QString());
}

// A hidden window cannot carry a visible message, so the main window stands in.
void MemberDialog::Say(const QString &text) { ShowMessageBox(text, 1, 0, isVisible() ? this : &host_.Window()); }

void MemberDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window, and must not reset what has been typed.
    if (!event->spontaneous()) FormActivate();
}

void MemberDialog::hideEvent(QHideEvent *event) {
    // The close button and Escape both end in a hide, so clearing here covers either way out.
    if (!event->spontaneous()) FormClose();
    QDialog::hideEvent(event);
}

}  // namespace tovan
