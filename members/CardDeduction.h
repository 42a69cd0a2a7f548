#pragma once
// The card deduction's amount and reply: the typed yuan as whole fen and what the window shows.
#include <QString>

#include <cstdint>
#include <optional>

#include "members/MemberOperation.h"

namespace tovan {

inline const QString kDeductionAmountText = QStringLiteral("请输入的正确的扣款金额！！");
inline const QString kDeductionCaption = QStringLiteral("正在对会员卡进行扣款！");

// The typed yuan in fen, any fraction of a fen dropped on the decimal digits (0.29 -> 29,
// 12.345 -> 1234, 0.009 -> 0). Nothing unless the text is a plain decimal number: digits with at
// most one point, no sign and no exponent, within the range of the money conversions.
std::optional<std::int64_t> DeductionFen(const QString &amount);

// A deduction takes at least one fen off the card: zero and negative charges are never sent.
bool DeductionAccepted(const std::optional<std::int64_t> &fen);

// "扣款成功！本次金额:" + the amount as a plain decimal number + " 单号:" + the order number.
QString DeductionDoneText(const QString &amount, const QString &orderNumber);

// "扣款成功！本次金额:" with the amount as a plain decimal number, " 单号:" and the order number;
// a refusal shows the service's `msg`.
OperationOutcome DecideDeductionReply(const QString &text, const QString &amount, const QString &orderNumber);

}  // namespace tovan
