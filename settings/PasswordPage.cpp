/*
 * Builds the three password fields and their button, and sends one change at a time through the
 * host. A press first compares the new password with its confirmation, then is turned away while
 * an earlier change is open, and only then hands the host a call with three callbacks. The
 * changing_ flag ties these together: prepare sets it, and the reply or the failure clears it.
 */
#include "settings/PasswordPage.h"

#include <QLabel>

#include "cashier/Controls.h"
#include "request/exchange/RequestPattern.h"
#include "session/SessionInfo.h"
#include "settings/PasswordChange.h"

namespace tovan {

namespace {

constexpr int kBusyNoticeSeconds = 4;

}  // namespace

PasswordPage::PasswordPage(MainContext &host, QWidget *parent) : MainPage(QStringLiteral("Pan_XGMM"), parent), host_(host) {
    setStyleSheet(QStringLiteral("QLineEdit{font-size:20px;} QLabel{font-size:17px;}"
                                 " #BitBtn1{background:#1f6fb2;color:white;font-size:20px;border-radius:4px;}"));
    GroupBox1 = new QGroupBox(QStringLiteral("修改密码"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(330, 80, 440, 300);
    // Rows are 60 pixels apart: tops at 40, 100 and 160, so the last one ends at 200, above the
    // button at 225.
    const auto row = [this](int index, const QString &name, const QString &caption) {
        const int top = 40 + index * 60;
        QLabel *label = Label(GroupBox1, QStringLiteral("Lab_") + name, caption, QRect(20, top, 110, 40));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit *edit = Edit(GroupBox1, name, QRect(140, top, 260, 40));
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kPasswordLength);
        return edit;
    };
    e_oldpass = row(0, QStringLiteral("e_oldpass"), QStringLiteral("原密码："));
    e_newpass = row(1, QStringLiteral("e_newpass"), QStringLiteral("新密码："));
    e_passok = row(2, QStringLiteral("e_passok"), QStringLiteral("确认密码："));
    e_newpass->setToolTip(QStringLiteral("最大六位"));
    e_newpass->setPlaceholderText(QStringLiteral("最大六位"));
    BitBtn1 = new QPushButton(QStringLiteral("确定"), GroupBox1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(140, 225, 260, 50);
    connect(BitBtn1, &QPushButton::clicked, this, &PasswordPage::BitBtn1Click);
}

void PasswordPage::PageEnter() {
    if (e_oldpass->isVisible() && e_oldpass->isEnabled()) e_oldpass->setFocus();
}

void PasswordPage::BitBtn1Click() {
    // What the page can tell by itself comes before any busy notice.
    if (const auto refusal = PasswordChangeRefusal(e_newpass->text(), e_passok->text())) {
        host_.Notify(*refusal);
        return;
    }
    if (changing_) {
        host_.Notify({kBusyNoticeText, 1, kBusyNoticeSeconds});
        return;
    }
    BlockingCall call;
    // The fields are read when the host asks for the request, not at the press, and the flag is
    // set in the same step: a call the host never prepares leaves the page free.
    call.prepare = [this]() -> std::optional<ExchangeRequest> {
        changing_ = true;
        return PasswordChangeRequest(Settings(), Session(), e_oldpass->text(), e_newpass->text());
    };
    call.replied = [this](const QString &reply) {
        const PasswordChangeOutcome outcome = PasswordChangeReply(reply);
        // Cleared before the notice, so a press handled while it is up is not turned away as busy.
        changing_ = false;
        host_.Notify(outcome.notice);
        if (outcome.clearFields) {
            e_oldpass->clear();
            e_newpass->clear();
            e_passok->clear();
        }
    };
    call.failed = [this](const QString &error) {
        // The typed passwords stay, so the cashier can press again without retyping.
        changing_ = false;
        host_.Notify(BlockingFailureNotice(error));
    };
    // The background requests have clients of their own: one under way neither turns the change
    // away nor is stopped by it.
    host_.PaymentRequest(kPasswordChangeCaption, call, MainContext::BusyScope::FrameExchange);
}

}  // namespace tovan
