#pragma once
// The recharge and its void: the preset buttons and the amount fields' enabled state, the
// amounts in fen, the service's message as the windows show it, and the recharge receipt.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

#include "cashier/printing/ReceiptValues.h"
#include "members/MemberOperation.h"

namespace tovan {

inline const QString kRechargeAmountText = QStringLiteral("请输入的正确的充值金额和赠送金额！");
inline const QString kRechargeBelowZeroText = QStringLiteral("充值金额不能小于0！");
inline const QString kGiftBelowZeroText = QStringLiteral("赠送金额不能小于0！");
inline const QString kRechargeNoMemberText = QStringLiteral("请先获取会员资料！！");
inline const QString kRechargeCaption = QStringLiteral("正在给会员充值...");
inline const QString kVoidCaption = QStringLiteral("正在给作废充值订单...");
inline const QString kVoidNoOrderText = QStringLiteral("请先获取订单信息！！");
inline const QString kRechargeDoneText = QStringLiteral("会员充值成功！！");
inline const QString kVoidDoneText = QStringLiteral("充值订单作废操作成功！！");
inline const QString kRechargeCardDeletedText = QStringLiteral("会员卡已经被客户删除，无法进行充值！");
inline const QString kVoidCardDeletedText = QStringLiteral("会员卡已经被客户删除，无法进行操作！");
inline const QString kPaymentTypes[] = {QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("刷卡"),
                                        QStringLiteral("现金"), QStringLiteral("其他")};

inline constexpr int kPresetSlots = 6;

// The six preset buttons: a slot's caption is its preset text, empty for a hidden slot.
struct PresetLayout {
    std::array<QString, kPresetSlots> captions;
    bool panelShown = false;
    // Only presets can be recharged once all six slots hold one.
    bool amountsEnabled = true;
};
PresetLayout ArrangePresets(const QStringList &presets);

// A preset "a" fills the recharge amount a and the gift "0"; "a-b" fills a and b.
struct PresetAmounts {
    QString recharge;
    QString gift;
};
PresetAmounts PresetClick(const QString &preset);

// The two amounts in fen (yuan rounded to 2 decimals, half to even), or the window's refusal.
// Empty fields count as "0".
struct RechargeAmounts {
    std::int64_t rechargeFen = 0;
    std::int64_t giftFen = 0;
    QString refusal;   // empty when the amounts are taken
};
RechargeAmounts ReadRechargeAmounts(const QString &recharge, const QString &gift);

// The service's `msg`, cut to its first 80 characters, or `cardDeleted` when the card is gone.
QString ServiceMessageText(const QString &msg, const QString &cardDeleted);

// The journal's own number of a void: the recharge's number the void acts on, marked as its void,
// so the recharge's own record in the journal stays as it is.
QString VoidJournalNumber(const QString &rechargeNumber);

OperationOutcome DecideRechargeReply(const QString &text);
OperationOutcome DecideVoidReply(const QString &text);

// What the receipt of a recharge prints.
struct RechargeReceiptInput {
    QString orderNumber;
    QString phone;
    QString memberName;
    QString previousBalanceYuan;   // from the lookup
    std::int64_t rechargeFen = 0;
    std::int64_t giftFen = 0;
    QString paymentType;
};
RechargeReceiptValues RechargeReceipt(const RechargeReceiptInput &input,
                                      const QDateTime &now = QDateTime::currentDateTime());

// The refund receipt copies setting when it is 1 or more, else one copy.
int RechargeReceiptCopies(const QString &refundCopies);

}  // namespace tovan
