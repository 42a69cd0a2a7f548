#include "members/Recharge.h"

#include "members/MemberExchange.h"
#include "request/Money.h"

#include <optional>

namespace tovan {

namespace {

constexpr int kServiceMessageLength = 80;
const QString kCardDeletedMarker = QStringLiteral("invalid user-card status");

std::optional<std::int64_t> Fen(const QString &yuan) { return ReadYuan(yuan.trimmed().toStdString()); }

QString Yuan(std::int64_t fen) { return QString::fromStdString(ShortestYuan(fen)); }

// The unreadable case has to come first, because the later lines dereference the reply. The
// cardDeleted text can appear only in a refusal.
OperationOutcome Decide(const QString &text, const QString &done, const QString &cardDeleted) {
    const auto reply = ReadMemberReply(text);
    if (!reply) return {OperationOutcome::Kind::Unreadable, kMemberNoReplyText};
    if (!reply->Succeeded()) return {OperationOutcome::Kind::Refused, ServiceMessageText(reply->msg, cardDeleted)};
    return {OperationOutcome::Kind::Done, done};
}

}  // namespace

PresetLayout ArrangePresets(const QStringList &presets) {
    PresetLayout layout;
    int filled = 0;
    // Presets beyond the sixth are ignored. A blank preset keeps its slot but is not counted:
    // "100", "", "200-20" gives filled = 2, so the panel shows and the amount fields stay enabled.
    for (int i = 0; i < kPresetSlots && i < presets.size(); ++i) {
        layout.captions[static_cast<size_t>(i)] = presets[i].trimmed();
        if (!layout.captions[static_cast<size_t>(i)].isEmpty()) ++filled;
    }
    layout.panelShown = filled > 0;
    layout.amountsEnabled = filled < kPresetSlots;
    return layout;
}

PresetAmounts PresetClick(const QString &preset) {
    // The split is at the first dash, so "100-20-5" gives "100" and "20-5". Nothing is checked
    // here; the parts are validated by ReadRechargeAmounts on confirming.
    const qsizetype dash = preset.indexOf(QLatin1Char('-'));
    if (dash < 0) return {preset, QStringLiteral("0")};
    return {preset.left(dash), preset.mid(dash + 1)};
}

RechargeAmounts ReadRechargeAmounts(const QString &recharge, const QString &gift) {
    RechargeAmounts out;
    const auto rechargeFen = Fen(recharge.trimmed().isEmpty() ? QStringLiteral("0") : recharge);
    const auto giftFen = Fen(gift.trimmed().isEmpty() ? QStringLiteral("0") : gift);
    // Unreadable amounts are ruled out first, since the branches below dereference both optionals.
    // If both are negative, the recharge message wins.
    if (!rechargeFen || !giftFen) {
        out.refusal = kRechargeAmountText;
    } else if (*rechargeFen < 0) {
        out.refusal = kRechargeBelowZeroText;
    } else if (*giftFen < 0) {
        out.refusal = kGiftBelowZeroText;
    } else {
        out.rechargeFen = *rechargeFen;
        out.giftFen = *giftFen;
    }
    return out;
}

QString ServiceMessageText(const QString &msg, const QString &cardDeleted) {
    if (msg.contains(kCardDeletedMarker)) return cardDeleted;
    return msg.left(kServiceMessageLength);
}

QString VoidJournalNumber(const QString &rechargeNumber) { return rechargeNumber + QStringLiteral("-ZF"); }

OperationOutcome DecideRechargeReply(const QString &text) {
    return Decide(text, kRechargeDoneText, kRechargeCardDeletedText);
}

OperationOutcome DecideVoidReply(const QString &text) { return Decide(text, kVoidDoneText, kVoidCardDeletedText); }

RechargeReceiptValues RechargeReceipt(const RechargeReceiptInput &input, const QDateTime &now) {
    RechargeReceiptValues v;
    v.tradeTime = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    v.rechargeOrderNumber = input.orderNumber;
    v.phone = input.phone;
    v.memberName = input.memberName;
    v.previousBalance = input.previousBalanceYuan;
    v.rechargeAmount = Yuan(input.rechargeFen);
    v.giftAmount = Yuan(input.giftFen);
    const auto before = Fen(input.previousBalanceYuan);
    v.currentBalance = before ? Yuan(*before + input.rechargeFen + input.giftFen) : QStringLiteral("0");
    v.paymentWay = input.paymentType;
    return v;
}

int RechargeReceiptCopies(const QString &refundCopies) {
    bool ok = false;
    const int copies = refundCopies.trimmed().toInt(&ok);
    // "3" gives 3, while "0", "-2", an empty setting or plain words give 1, so a receipt is not
    // lost to a bad setting.
    return ok && copies >= 1 ? copies : 1;
}

}  // namespace tovan
