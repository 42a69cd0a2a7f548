/*
 * Recharges a looked-up member's card and prints the receipt. On activation the settings decide
 * which presets and stores are shown, and arrange then closes the gaps left by hidden rows.
 * Confirming reads the two amounts, builds one request and journals it through StartOperation. The
 * request and the balance before it are kept, since the receipt is printed from them after the
 * reply, when the window has already been closed.
 */
#include "members/Tf_WXCZ.h"

#include "cashier/Controls.h"
#include "members/MemberExchange.h"
#include "members/MemberOrderNumber.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

using namespace tovan;

namespace {
constexpr int kWidth = 479;
constexpr int kLeft = 20;
// The usable width between the margins: 479 - 2 * 20 = 439.
constexpr int kInner = kWidth - 2 * kLeft;
constexpr int kRow = 34;
constexpr int kGap = 8;
constexpr int kCaption = 96;
}  // namespace

Tf_WXCZ::Tf_WXCZ(MainContext &host, QWidget *parent)
    : MemberLookupDialog(host, QStringLiteral("Tf_WXCZ"), QStringLiteral("微信充值"),
                         {QStringLiteral("请输入要充值的会员码:"), QStringLiteral("请输入正确的手机号！！"),
                          QStringLiteral("请输入正确的会员码！！"), QStringLiteral("获取会员资料出错！")},
                         parent) {
    // The empty rectangles are placeholders; arrange gives these controls their places at the end
    // of the constructor and again on activation.
    captionAmount_ = Label(this, QStringLiteral("Label3"), QStringLiteral("充值金额:"), QRect());
    Edit_CZJE = Edit(this, QStringLiteral("Edit_CZJE"), QRect());
    captionGift_ = Label(this, QStringLiteral("Label4"), QStringLiteral("赠送金额:"), QRect());
    Edit_ZSJE = Edit(this, QStringLiteral("Edit_ZSJE"), QRect());
    Pan_2 = Panel(this, QStringLiteral("Pan_2"), QRect());
    for (int i = 0; i < kPresetSlots; ++i) {
        // The buttons start without a caption; FormActivate fills them from the settings and hides
        // the empty ones.
        QToolButton *b = PCZ[static_cast<size_t>(i)] = FlatButton(Pan_2, QStringLiteral("PCZ%1").arg(i + 1), QString());
        connect(b, &QToolButton::clicked, this, &Tf_WXCZ::PCZClick);
    }
    captionRemark_ = Label(this, QStringLiteral("Label5"), QStringLiteral("备注信息:"), QRect());
    E_BEIZ = Edit(this, QStringLiteral("E_BEIZ"), QRect());
    captionRelated_ = Label(this, QStringLiteral("Label7"), QStringLiteral("关联流水号:"), QRect());
    Edit_ODNO = Edit(this, QStringLiteral("Edit_ODNO"), QRect());
    Label6 = Label(this, QStringLiteral("Label6"), QStringLiteral("充值门店:"), QRect());
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    RadioGroup1 = new TRadioGroup(QStringLiteral("付款方式"), QStringLiteral("RadioGroup1"), this);
    RadioGroup1->SetItems({std::begin(kPaymentTypes), std::end(kPaymentTypes)}, 5);
    RadioGroup1->SetItemIndex(0);

    connect(Edit_CODE, &QLineEdit::returnPressed, this, &Tf_WXCZ::btn_closeClick);
    // When presets lock the amounts, the gift field is disabled and the focus stays where it is.
    connect(Edit_CZJE, &QLineEdit::returnPressed, this, [this] {
        if (Edit_ZSJE->isEnabled()) Edit_ZSJE->setFocus();
    });
    connect(Edit_ZSJE, &QLineEdit::returnPressed, this, [this] { Edit_ODNO->setFocus(); });
    connect(E_BEIZ, &QLineEdit::returnPressed, this, [this] { Edit_ODNO->setFocus(); });
    connect(Edit_ODNO, &QLineEdit::returnPressed, this, &Tf_WXCZ::ConfirmOrLookup);
    arrange();
}

// y is the top of the next row, and each shown row moves it down by its own height and a gap. The
// tests use isHidden because isVisible is false for every child until the window itself is shown.
void Tf_WXCZ::arrange() {
    int y = 190;
    const auto pair = [&](QLabel *caption, QWidget *field) {
        caption->setGeometry(kLeft, y, kCaption, kRow);
        field->setGeometry(kLeft + kCaption, y, kInner - kCaption, kRow);
        y += kRow + kGap;
    };
    const int half = kInner / 2;
    // The amounts share one row of two halves of 219. The recharge field ends at 239, the gift
    // caption starts at 247, and the gift field ends at 458, just inside the right edge at 459.
    captionAmount_->setGeometry(kLeft, y, kCaption - 16, kRow);
    Edit_CZJE->setGeometry(kLeft + kCaption - 16, y, half - kCaption + 16, kRow);
    captionGift_->setGeometry(kLeft + half + 8, y, kCaption - 16, kRow);
    Edit_ZSJE->setGeometry(kLeft + half + kCaption - 8, y, half - kCaption + 8, kRow);
    y += kRow + kGap;
    if (!Pan_2->isHidden()) {
        Pan_2->setGeometry(kLeft, y, kInner, 44);
        int x = 0;
        // Six buttons with five gaps of 6 give (439 - 30) / 6 = 68, so a full row ends at 438. The
        // width stays the same when fewer are shown; those move up to the left.
        const int width = (kInner - (kPresetSlots - 1) * 6) / kPresetSlots;
        for (QToolButton *b : PCZ) {
            if (b->isHidden()) continue;
            b->setGeometry(x, 0, width, 44);
            x += width + 6;
        }
        y += 44 + kGap;
    }
    pair(captionRemark_, E_BEIZ);
    pair(captionRelated_, Edit_ODNO);
    if (!ComboBox1->isHidden()) pair(Label6, ComboBox1);
    RadioGroup1->setGeometry(kLeft, y, kInner, 58);
    y += 58 + kGap;
    LAB_SHOW1->setGeometry(kLeft, y + 8, 220, 22);
    Lab_TIM->setGeometry(kLeft + 224, y + 8, 40, 22);
    SpeedButton13->setGeometry(kWidth - kLeft - 230, y, 112, 38);
    SpeedButton12->setGeometry(kWidth - kLeft - 112, y, 112, 38);
    y += 38 + kGap;
    PlaceKeypad(QRect(kLeft, y, kInner, 2 * 44 + 6), 6);
    y += 2 * 44 + 6 + 12;
    // The height follows the shown rows: 628 with the presets and the store, 534 without both.
    setFixedSize(kWidth, y);
}

// The settings are read at each activation, so changed presets or stores need no new window.
// Visibility must be settled before arrange, which skips hidden rows. The bring-to-front switch
// turned off here is turned on again in FormClose.
void Tf_WXCZ::FormActivate() {
    host_.SetBringToFrontRunning(false);
    const AppSettings &settings = Settings();
    const PresetLayout presets = ArrangePresets(settings.RechargePresets);
    Pan_2->setVisible(presets.panelShown);
    for (int i = 0; i < kPresetSlots; ++i) {
        QToolButton *b = PCZ[static_cast<size_t>(i)];
        b->setText(presets.captions[static_cast<size_t>(i)]);
        b->setVisible(!b->text().isEmpty());
    }
    Edit_CZJE->setEnabled(presets.amountsEnabled);
    Edit_ZSJE->setEnabled(presets.amountsEnabled);
    ComboBox1->clear();
    ComboBox1->addItems(settings.RechargeStores);
    ComboBox1->setCurrentIndex(settings.RechargeStores.isEmpty() ? -1 : 0);
    ComboBox1->setVisible(!settings.RechargeStores.isEmpty());
    Label6->setVisible(!settings.RechargeStores.isEmpty());
    arrange();
    MemberLookupDialog::FormActivate();
}

void Tf_WXCZ::FormClose() {
    MemberLookupDialog::FormClose();
    host_.SetBringToFrontRunning(true);
}

void Tf_WXCZ::ClearOperationFields() {
    Label1->clear();
    Edit_CZJE->clear();
    Edit_ZSJE->clear();
    Edit_ODNO->clear();
}

// With the amounts locked by presets, the remark is the first field that can take input.
QWidget *Tf_WXCZ::FirstOperationField() { return Edit_CZJE->isEnabled() ? Edit_CZJE : E_BEIZ; }

// The caption is the data: "100-20" fills 100 and 20, and "100" fills 100 and a gift of 0. setText
// also works on disabled fields, so presets still fill locked amounts.
void Tf_WXCZ::PCZClick() {
    auto *button = qobject_cast<QToolButton *>(sender());
    if (!button) return;
    const PresetAmounts amounts = PresetClick(button->text());
    Edit_CZJE->setText(amounts.recharge);
    Edit_ZSJE->setText(amounts.gift);
}

void Tf_WXCZ::SpeedButton13Click() {
    // The zero is written back into the field, so the cashier sees the amount that is going to be
    // used.
    if (Edit_CZJE->text().isEmpty()) Edit_CZJE->setText(QStringLiteral("0"));
    if (Edit_ZSJE->text().isEmpty()) Edit_ZSJE->setText(QStringLiteral("0"));
    const RechargeAmounts amounts = ReadRechargeAmounts(Edit_CZJE->text(), Edit_ZSJE->text());
    if (!amounts.refusal.isEmpty()) {
        Say(amounts.refusal);
        return;
    }
    const QString openid = Lab_OPENID->text();
    if (openid.isEmpty()) {
        Say(kRechargeNoMemberText);
        return;
    }
    RechargeRequest r;
    r.openid = openid;
    r.rechargeFen = amounts.rechargeFen;
    r.giftFen = amounts.giftFen;
    r.orderNumber = RechargeOrderNumber(Session(), Settings().Deploy.links);
    r.relatedNumber = Edit_ODNO->text();
    const int way = RadioGroup1->ItemIndex();
    // An index of -1 means no choice and gives an empty payment type.
    r.paymentType = way >= 0 ? RadioGroup1->Items().value(way) : QString();
    // A hidden store box means the settings name no stores, so the request carries an empty one.
    r.store = ComboBox1->isHidden() ? QString() : ComboBox1->currentText();
    r.remark = E_BEIZ->text();
    // The phone and the name are copied now, so the receipt does not depend on the member record
    // still being loaded later.
    r.phone = Member().phone;
    r.memberName = Member().name;
    JournalEntry entry;
    entry.kind = JournalKind::Recharge;
    entry.billNumber = r.orderNumber;
    // The journal's amount is the recharge alone and the gift goes into the detail as text: 100
    // yuan with a gift of 20 gives 10000 and "2000".
    entry.fen = r.rechargeFen;
    entry.subject = openid;
    entry.detail = QString::number(r.giftFen);
    if (StartOperation(entry, kRechargeCaption, RechargeBody(Session(), r, Settings().Station))) {
        // Kept only for a started operation, so a refused start does not replace the data for the
        // receipt. The balance is the one from the lookup, before this recharge.
        recharge_ = r;
        previousBalance_ = Member().balanceYuan;
    }
}

void Tf_WXCZ::OperationReply(const QString &text) {
    const OperationOutcome outcome = DecideRechargeReply(text);
    Tell(outcome);
    // Any other outcome leaves the window open with its input. After close the object is still
    // used for printing, so closing must not delete it at once.
    if (outcome.kind != OperationOutcome::Kind::Done) return;
    close();
    // Only "0" turns the receipt off; an empty setting prints.
    if (Session().printmod != QStringLiteral("0")) printReceipt();
}

// The layout is filled once and printed for each copy. The first print error ends the loop and is
// shown; the recharge is already done by then and is not touched.
void Tf_WXCZ::printReceipt() {
    PrintLayouts &layouts = host_.Layouts();
    layouts.FillRechargeReceipt(RechargeReceipt({recharge_.orderNumber, recharge_.phone, recharge_.memberName,
                                                 previousBalance_, recharge_.rechargeFen, recharge_.giftFen,
                                                 recharge_.paymentType}));
    const int copies = RechargeReceiptCopies(Settings().RefundCopies);
    for (int copy = 0; copy < copies; ++copy) {
        const QString error = layouts.Print(*layouts.QuickRep_CZ);
        if (!error.isEmpty()) {
            Say(QStringLiteral("PRINT:") + error);
            return;
        }
    }
}
