/*
 * Runs the member lookup that comes before an operation. The code typed in Edit_CODE is checked
 * and sent under the type chosen by CheckBox1, and LookupReply stores the member and fills the
 * labels from it. A non-empty Lab_OPENID is the state that counts as a loaded member and decides
 * whether ConfirmOrLookup confirms or looks up. The keypad works beside this by sending keys to
 * the focused widget.
 */
#include "members/MemberLookupDialog.h"

#include <QApplication>

#include "cashier/Controls.h"
#include "cashier/Keypad.h"
#include "members/MemberExchange.h"
#include "members/MemberOperation.h"
#include "session/SessionInfo.h"

namespace tovan {

MemberLookupDialog::MemberLookupDialog(MainContext &host, const QString &name, const QString &caption,
                                       LookupTexts texts, QWidget *parent)
    : MemberDialog(host, name, caption, parent), texts_(std::move(texts)) {
    Label2 = Label(this, QStringLiteral("Label2"), texts_.phonePrompt, QRect(20, 10, 300, 26));
    Edit_CODE = Edit(this, QStringLiteral("Edit_CODE"), QRect(20, 38, 310, 40));
    CheckBox1 = new QCheckBox(QStringLiteral("手机号"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(345, 44, 110, 30);
    CheckBox1->setChecked(true);
    connect(CheckBox1, &QCheckBox::clicked, this, &MemberLookupDialog::CheckBox1Click);
    Label1 = Label(this, QStringLiteral("Label1"), QString(), QRect(20, 86, 437, 96));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setStyleSheet(QStringLiteral("background:#f7f9fc;border:1px solid #d0d8e2;font-size:15px;"));
    btn_close = FlatButton(this, QStringLiteral("btn_close"), QString());
    btn_close->hide();
    connect(btn_close, &QToolButton::clicked, this, &MemberLookupDialog::btn_closeClick);

    for (int digit = 0; digit < 10; ++digit) {
        QToolButton *b = KeypadDigit[static_cast<size_t>(digit)] =
            FlatButton(this, QStringLiteral("KeypadDigit%1").arg(digit), QString::number(digit));
        // The tooltip carries the virtual key code, which KeypadKeyClick reads back; changing it
        // to a readable hint would break the key.
        b->setToolTip(QString::number(kVirtualKeyNumpad0 + digit));
        connect(b, &QToolButton::clicked, this, &MemberLookupDialog::KeypadKeyClick);
    }
    KeypadBackspace = FlatButton(this, QStringLiteral("KeypadBackspace"), QStringLiteral("←"));
    KeypadBackspace->setToolTip(QString::number(kVirtualKeyBackspace));
    connect(KeypadBackspace, &QToolButton::clicked, this, &MemberLookupDialog::KeypadKeyClick);
    // Shown as on the other keypads, without a function.
    KeypadPoint = FlatButton(this, QStringLiteral("KeypadPoint"), QStringLiteral("."));
}

// columns must be at least 1, since it is a divisor.
void MemberLookupDialog::PlaceKeypad(const QRect &area, int columns) {
    constexpr int gap = 6;
    const QList<QToolButton *> order = {KeypadDigit[1], KeypadDigit[2], KeypadDigit[3], KeypadDigit[4],
                                        KeypadDigit[5], KeypadDigit[6], KeypadDigit[7], KeypadDigit[8],
                                        KeypadDigit[9], KeypadDigit[0], KeypadPoint,    KeypadBackspace};
    // Rounded up so that a partly filled last row counts: 5 columns give (12 + 4) / 5 = 3 rows.
    const int rows = static_cast<int>((order.size() + columns - 1) / columns);
    // The gaps lie only between buttons: 300 pixels in 3 columns leave 300 - 12 = 288, so 96 for
    // each button.
    const int width = (area.width() - (columns - 1) * gap) / columns;
    const int height = (area.height() - (rows - 1) * gap) / rows;
    for (int i = 0; i < order.size(); ++i)
        order[i]->setGeometry(area.left() + (i % columns) * (width + gap), area.top() + (i / columns) * (height + gap),
                              width, height);
}

void MemberLookupDialog::KeypadKeyClick() {
    auto *button = qobject_cast<QToolButton *>(sender());
    // The key goes wherever the focus is, so this works only while a click on the keypad leaves
    // the focus in the field.
    QWidget *target = QApplication::focusWidget();
    if (!button || !target) return;
    const KeypadKey key = KeyForVirtualKey(button->toolTip().toInt());
    TypeKey(target, key.key, key.keypad ? Qt::KeypadModifier : Qt::NoModifier, key.text);
}

void MemberLookupDialog::ShowPrompt() { Label2->setText(CheckBox1->isChecked() ? texts_.phonePrompt : texts_.codePrompt); }

void MemberLookupDialog::CheckBox1Click() {
    ShowPrompt();
    Edit_CODE->setFocus();
}

void MemberLookupDialog::btn_closeClick() {
    const LookupType type = CheckBox1->isChecked() ? LookupType::Phone : LookupType::CardCode;
    const QString code = Edit_CODE->text();
    // A refused code stays in the field for correction, and no request starts.
    if (!LookupCodeAccepted(code)) {
        Say(type == LookupType::Phone ? texts_.wrongPhone : texts_.wrongCode);
        Edit_CODE->setFocus();
        return;
    }
    StartRequest(kLookupKind, kLookupCaption, MemberInfoBody(Session(), code, type, texts_.method));
}

void MemberLookupDialog::ConfirmOrLookup() {
    if (MemberLoaded())
        SpeedButton13Click();
    else
        btn_closeClick();
}

void MemberLookupDialog::CodeEnter() {
    if (!Edit_CODE->text().isEmpty())
        btn_closeClick();
    else
        ConfirmOrLookup();
}

void MemberLookupDialog::LookupReply(const QString &text) {
    const LookupOutcome outcome = DecideLookupReply(text, texts_.failurePrefix);
    if (outcome.member) {
        member_ = *outcome.member;
        // A member without an openid leaves this label empty and so does not count as loaded.
        Lab_OPENID->setText(member_.openid);
        Lab_OPENID->setToolTip(member_.cardcode);
        Label1->setText(MemberSummary(member_));
        if (QWidget *field = FirstOperationField()) field->setFocus();
        // Runs after the member and labels are set but before the code field is emptied, so an
        // override can use both.
        LookupSucceeded(text);
    } else {
        // An earlier member stays loaded here, as neither member_ nor Lab_OPENID is touched.
        Say(outcome.message);
    }
    // Emptied on failure too, so the next Enter in a window using CodeEnter does not resend the
    // old code.
    Edit_CODE->clear();
}

void MemberLookupDialog::FormActivate() {
    ShowPrompt();
    Edit_CODE->setFocus();
}

void MemberLookupDialog::FormClose() {
    MemberDialog::FormClose();
    ClearOperationFields();
    Edit_CODE->clear();
}

}  // namespace tovan
