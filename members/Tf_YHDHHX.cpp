/*
 * Looks up a benefit voucher and redeems it from one window with its own touch keyboard. A query
 * remembers the code as voucherCode_, and redemption sends that remembered code instead of the
 * field's text, so a query has to come first. Both requests go out through requests_, and
 * MemberMessage takes the answers with their kind. A lookup answer leads to a label or a message,
 * while a redemption is entered in journal_ before it is sent and its entry is settled from the
 * answer. Closing the window forgets the code but keeps its copy in Lab_odno, which the printed
 * voucher still needs.
 */
#include "members/Tf_YHDHHX.h"

#include <QApplication>
#include <QHideEvent>
#include <QShowEvent>

#include <algorithm>

#include "cashier/Controls.h"
#include "cashier/Keypad.h"
#include "members/BenefitRedemption.h"
#include "members/MemberExchange.h"
#include "request/exchange/ConnectAhead.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"
#include "session/tF_dialogbox.h"

using namespace tovan;

namespace {

// Keys repeat every 54 pixels: column 9 runs from 20 + 9 * 54 = 506 to 556 in the 580 wide window,
// and row 3 ends at 378, above the close button at 392.
constexpr int kKeySize = 50, kKeyGap = 4, kKeyboardLeft = 20, kKeyboardTop = 166;
// The rows hold 10 + 10 + 9 + 7 = 36 characters. That must equal the size of Keys, since
// buildKeyboard stores one button per character.
const QString kKeyRows[] = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"),
                            QStringLiteral("ZXCVBNM")};

QToolButton *key(QWidget *parent, const QString &name, const QString &caption, const QRect &place) {
    QToolButton *b = FlatButton(parent, name, caption);
    b->setGeometry(place);
    return b;
}

// A wide key also covers the gaps it spans: Enter with span 2 is 2 * 50 + 4 = 104 wide, so from
// column 8 it ends at 556, level with column 9 of the rows above.
QRect keyPlace(int row, int column, int span = 1) {
    return QRect(kKeyboardLeft + column * (kKeySize + kKeyGap), kKeyboardTop + row * (kKeySize + kKeyGap),
                 span * kKeySize + (span - 1) * kKeyGap, kKeySize);
}

}  // namespace

Tf_YHDHHX::Tf_YHDHHX(MainContext &host, QWidget *parent)
    : QDialog(parent ? parent : &host.Window(), Qt::Dialog | Qt::WindowStaysOnTopHint), host_(host), journal_(host, *this) {
    setObjectName(QStringLiteral("Tf_YHDHHX"));
    // The addresses are read inside the lambda, so a later call asks Settings() again. Lookups use
    // VipCardBase and redemptions use ServiceBase.
    ConnectAheadWhileTyping(this, [] { return QStringList{Settings().VipCardBase, Settings().ServiceBase}; });
    setWindowTitle(QStringLiteral("会员权益兑换核销"));
    setFixedSize(580, 450);
    setStyleSheet(QStringLiteral("#Tf_YHDHHX{background:#87ceeb;} QToolButton{font-size:18px;background:#f2f8fc;"
                                 "border:1px solid #6a9bbf;border-radius:4px;} #spd_CX,#btn_close{background:#1f6fb2;"
                                 "color:white;} #Edit_CODE{color:#c0392b;font-weight:bold;font-size:22px;}"
                                 " #LAB_SHOW1,#Lab_TIM{color:#c0392b;} #Lab_QYXX{font-size:17px;}"));
    Label1 = Label(this, QStringLiteral("Label1"), QStringLiteral("请扫码获取权益信息"), QRect(20, 8, 540, 30));
    Label1->setStyleSheet(QStringLiteral("font-size:20px;font-weight:bold;"));
    Label2 = Label(this, QStringLiteral("Label2"), QStringLiteral("凭证码:"), QRect(20, 50, 80, 36));
    Label2->setStyleSheet(QStringLiteral("font-size:18px;"));
    Edit_CODE = Edit(this, QStringLiteral("Edit_CODE"), QRect(100, 46, 270, 44));
    // Scanned characters must arrive as typed, never through an input method.
    Edit_CODE->setAttribute(Qt::WA_InputMethodEnabled, false);
    // A scanner that ends the code with Return starts the query without a click.
    connect(Edit_CODE, &QLineEdit::returnPressed, this, &Tf_YHDHHX::spd_CXClick);
    spd_CX = key(this, QStringLiteral("spd_CX"), QStringLiteral("查询"), QRect(380, 46, 85, 44));
    // Despite its name this button redeems the voucher; SpeedButton12 closes the window.
    btn_close = key(this, QStringLiteral("btn_close"), QStringLiteral("核销"), QRect(475, 46, 85, 44));
    connect(spd_CX, &QToolButton::clicked, this, &Tf_YHDHHX::spd_CXClick);
    connect(btn_close, &QToolButton::clicked, this, &Tf_YHDHHX::btn_closeClick);
    Lab_QYXX = Label(this, QStringLiteral("Lab_QYXX"), QString(), QRect(20, 98, 540, 30));
    // Stays hidden: it keeps the queried code for printVoucher after closing has emptied
    // voucherCode_.
    Lab_odno = Label(this, QStringLiteral("Lab_odno"), QString(), QRect());
    Lab_odno->hide();
    LAB_SHOW1 = Label(this, QStringLiteral("LAB_SHOW1"), QString(), QRect(20, 132, 300, 26));
    Lab_TIM = Label(this, QStringLiteral("Lab_TIM"), QString(), QRect(330, 132, 60, 26));
    buildKeyboard();
    SpeedButton12 = key(this, QStringLiteral("SpeedButton12"), QStringLiteral("关闭"), QRect(440, 392, 120, 44));
    connect(SpeedButton12, &QToolButton::clicked, this, &Tf_YHDHHX::SpeedButton12Click);
    // Created only now because it takes references to LAB_SHOW1 and Lab_TIM, which must exist by
    // then.
    requests_ = new MemberRequests(*this, *LAB_SHOW1, *Lab_TIM, [this](int kind, const QString &text) { MemberMessage(kind, text); },
                                   [this](const QString &text) { say(text); });
    Timer1 = requests_->Timer();
}

void Tf_YHDHHX::buildKeyboard() {
    size_t next = 0;
    const auto place = [&](const QString &characters, int row) {
        for (int column = 0; column < characters.size(); ++column) {
            const QString character = characters.mid(column, 1);
            QToolButton *b = key(this, QStringLiteral("Key_") + character, character, keyPlace(row, column));
            b->setToolTip(character);
            connect(b, &QToolButton::clicked, this, &Tf_YHDHHX::KeyClick);
            Keys[next++] = b;
        }
    };
    for (int row = 0; row < 4; ++row) place(kKeyRows[row], row);
    // Sorting reorders the pointers only; the buttons stay where they were placed. "0" is laid out
    // last in its row but becomes Keys[0], and "A" becomes Keys[10]. The comparison reads the
    // first tool tip character, so each entry must hold a button with a tool tip.
    std::sort(Keys.begin(), Keys.end(), [](QToolButton *a, QToolButton *b) {
        const QChar x = a->toolTip().at(0), y = b->toolTip().at(0);
        return x.isDigit() != y.isDigit() ? x.isDigit() : x < y;
    });
    // The three special keys fill what the letter rows leave free: row 2 has nine letters, so
    // column 9 is open, and row 3 has seven, so columns 7 to 9 are.
    KeyBackspace = key(this, QStringLiteral("KeyBackspace"), QStringLiteral("←"), keyPlace(2, 9));
    KeyBackspace->setToolTip(QString::number(kVirtualKeyBackspace));
    KeyClear = key(this, QStringLiteral("KeyClear"), QStringLiteral("清空"), keyPlace(3, 7));
    KeyEnter = key(this, QStringLiteral("KeyEnter"), QStringLiteral("确定"), keyPlace(3, 8, 2));
    KeyEnter->setToolTip(QString::number(kVirtualKeyEnter));
    connect(KeyBackspace, &QToolButton::clicked, this, &Tf_YHDHHX::KeyClick);
    connect(KeyEnter, &QToolButton::clicked, this, &Tf_YHDHHX::KeyClick);
    connect(KeyClear, &QToolButton::clicked, this, &Tf_YHDHHX::KeyClearClick);
}

// On a window that is already visible, show() sends no show event, so FormActivate does not run;
// the two calls after it still bring the window forward.
void Tf_YHDHHX::Open() {
    show();
    raise();
    activateWindow();
}

void Tf_YHDHHX::KeyClick() {
    auto *button = qobject_cast<QToolButton *>(sender());
    // There is no sender when the slot is called directly and not through a signal.
    if (!button) return;
    int qtKey = 0;
    QString text;
    // These two are told apart by pointer, because their tool tips hold a key number and not a
    // character to type.
    if (button == KeyBackspace || button == KeyEnter) {
        // Backspace and Enter act on the code field whatever had the focus.
        Edit_CODE->setFocus();
        qtKey = button == KeyEnter ? Qt::Key_Return : Qt::Key_Backspace;
        text = button == KeyEnter ? QStringLiteral("\r") : QStringLiteral("\b");
    } else {
        // A character key types the character it shows.
        text = button->toolTip().left(1);
        // Qt's key codes for digits and capital letters equal their Unicode values, so "A" gives
        // 0x41, which is Qt::Key_A.
        qtKey = text.at(0).unicode();
    }
    // Read after the setFocus above. A character key types into whichever widget has the focus,
    // and into the code field when none has it.
    QWidget *target = QApplication::focusWidget();
    if (!target) target = Edit_CODE;
    TypeKey(target, qtKey, Qt::NoModifier, text);
}

void Tf_YHDHHX::KeyClearClick() { Edit_CODE->clear(); }

void Tf_YHDHHX::Timer1Timer() { requests_->Tick(); }

void Tf_YHDHHX::say(const QString &text, int seconds) {
    // After a successful redemption the window is already closed when the message comes, so the
    // box then belongs to the main window.
    ShowMessageBox(text, 1, seconds, isVisible() ? static_cast<QWidget *>(this) : &host_.Window());
}

// Returns true when the caller must stop. btn_closeClick asks before it begins a journal entry, so
// a redemption that cannot be sent leaves no record.
bool Tf_YHDHHX::noAppId() {
    if (!Session().appid_wx.isEmpty()) return false;
    MemberMessage(kTransportFailureKind, kBenefitNoAppIdText);
    return true;
}

bool Tf_YHDHHX::start(int kind, QByteArray body) {
    const AppSettings &settings = Settings();
    // The lambda owns the body and copies of both addresses, so it needs neither this window nor
    // the settings when the request is built.
    return requests_->Start(kind, kBenefitCaption,
                            [kind, body = std::move(body), vipCard = settings.VipCardBase, service = settings.ServiceBase] {
                                return kind == kLookupKind ? BenefitQueryRequest(vipCard, body) : MemberRequest(service, body);
                            });
}

void Tf_YHDHHX::spd_CXClick() {
    if (Busy()) {
        say(kBusyNoticeText);
        return;
    }
    const QString code = Edit_CODE->text();
    if (code.isEmpty()) {
        say(kBenefitNoCodeText);
        return;
    }
    // Kept before the answer arrives, because MemberMessage empties the field with every answer
    // and redemption needs the code afterwards.
    voucherCode_ = code;
    Lab_odno->setText(code);
    if (noAppId()) return;
    start(kLookupKind, BenefitQueryBody(Session().appid_wx, code,
                                        QString::fromStdString(Settings().Deploy.keys.exchangeKey)));
}

void Tf_YHDHHX::btn_closeClick() {
    if (Busy()) {
        say(kBusyNoticeText);
        return;
    }
    if (voucherCode_.isEmpty()) {
        say(kBenefitNotQueriedText);
        return;
    }
    if (noAppId()) return;
    JournalEntry entry;
    entry.kind = JournalKind::BenefitRedemption;
    entry.billNumber = voucherCode_;
    entry.subject = voucherCode_;
    // The entry comes before the request, so that a redemption whose answer is lost still has a
    // record; if it cannot be begun, nothing is sent.
    if (!journal_.Begin(entry)) return;
    start(kOperationKind, BenefitRedeemBody(Session(), voucherCode_));
}

void Tf_YHDHHX::MemberMessage(int kind, const QString &text) {
    // With an entry open, the failed request was a redemption that may still have reached the
    // service, so its outcome is unknown. Without one, a message is enough.
    if (kind == kTransportFailureKind && journal_.Open())
        journal_.Unknown(kRequestFailedPrefix + text);
    else if (kind == kTransportFailureKind)
        say(kRequestFailedPrefix + text);
    else
        reply(kind, text);
    // Emptied after answers and failures alike, so the next scan does not append to the old code.
    Edit_CODE->clear();
}

void Tf_YHDHHX::reply(int kind, const QString &text) {
    if (kind == kLookupKind) {
        const BenefitQueryOutcome outcome = DecideBenefitQueryReply(text);
        // A message replaces the result line: Lab_QYXX then keeps what it showed before.
        if (!outcome.message.isEmpty())
            say(outcome.message);
        else
            Lab_QYXX->setText(outcome.resultLine);
        return;
    }
    using Kind = BenefitRedeemOutcome::Kind;
    const BenefitRedeemOutcome outcome = DecideBenefitRedeemReply(text);
    // An unreadable answer does not tell whether the voucher was redeemed. Returning here keeps
    // the entry from being marked as not done below.
    if (outcome.kind == Kind::Unreadable && journal_.Open()) {
        journal_.Unknown(outcome.message);
        return;
    }
    if (outcome.kind == Kind::Done)
        journal_.Done();
    else
        journal_.NotDone(outcome.message);
    switch (outcome.kind) {
    case Kind::Done:
        // Closing runs FormClose through hideEvent, so voucherCode_ is already empty when the
        // voucher is printed.
        close();
        say(outcome.message, kBenefitDoneSeconds);
        if (Session().printmod != QStringLiteral("0")) printVoucher(outcome.prize);
        voucherCode_.clear();
        return;
    case Kind::Refused:
        // Shown before closing, so the box still belongs to this window. A Failed reply leaves
        // window and code in place, and redemption can be pressed again.
        say(outcome.message);
        close();
        return;
    case Kind::Failed:
    case Kind::Unreadable: say(outcome.message); return;
    }
}

void Tf_YHDHHX::printVoucher(const QString &prize) {
    PrintLayouts &layouts = host_.Layouts();
    layouts.FillBenefitVoucher(BenefitVoucher(Lab_odno->text(), prize, Session().shopname));
    // The voucher goes to the system's default printer, not the receipt printer of the settings;
    // one that does not print is not worth a message: the redemption itself is done.
    layouts.PrintOnDefault(*layouts.QuickRep_DH, QStringLiteral("QuickRep_DH"));
}

void Tf_YHDHHX::SpeedButton12Click() { close(); }

void Tf_YHDHHX::FormActivate() {
    raise();
    activateWindow();
    Edit_CODE->setFocus();
}

// Lab_odno is left alone on purpose of the order in reply(), which closes first and prints
// afterwards.
void Tf_YHDHHX::FormClose() {
    requests_->Stop();
    Lab_QYXX->clear();
    voucherCode_.clear();
}

void Tf_YHDHHX::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not count as an opening.
    if (!event->spontaneous()) FormActivate();
}

void Tf_YHDHHX::hideEvent(QHideEvent *event) {
    // Minimising must not count as closing, or the queried code would be lost.
    if (!event->spontaneous()) FormClose();
    QDialog::hideEvent(event);
}
