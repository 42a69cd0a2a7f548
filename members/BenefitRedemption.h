#pragma once
// The benefit redemption: the voucher query at the member-card pages ("exchange/showQrCode",
// guarded by a token made of the member account and the exchange key), the redemption "qyhx" at
// the member exchange, what each reply shows, and the redemption voucher's values.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "cashier/printing/ReceiptValues.h"
#include "request/exchange/Exchange.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kBenefitCaption = QStringLiteral("正在获取权益信息");
inline const QString kBenefitNoCodeText = QStringLiteral("请先输入凭证码！");
inline const QString kBenefitNotQueriedText = QStringLiteral("请先查询权益!");
inline const QString kBenefitNoAppIdText = QStringLiteral("请先配置appid");
inline const QString kBenefitDoneText = QStringLiteral("顾客权益核销完成！！");
inline constexpr int kBenefitDoneSeconds = 2;

// MD5 (lower-case hex) of the member account followed by the deployment's exchange key.
QString BenefitQueryToken(const QString &appid, const QString &exchangeKey);

// "sub_appid", "changeId", "token", in this order.
QByteArray BenefitQueryBody(const QString &appid, const QString &voucherCode, const QString &exchangeKey);
// The POST to the member-card pages under `vipCardBase`.
ExchangeRequest BenefitQueryRequest(const QString &vipCardBase, QByteArray body);

// "qyhx" of a voucher: the shop and cashier as "username", the shop name as "storename".
QByteArray BenefitRedeemBody(const SessionInfo &session, const QString &voucherCode);

// A query reply: the result line, or the message shown instead.
struct BenefitQueryOutcome {
    QString resultLine;   // "兑换权益:" + prize + the state; empty when `message` is set
    QString message;
};
BenefitQueryOutcome DecideBenefitQueryReply(const QString &text);

// A redemption reply.
struct BenefitRedeemOutcome {
    enum class Kind { Unreadable, Failed, Refused, Done };
    Kind kind = Kind::Unreadable;
    QString message;   // what the window shows (for Done the notice)
    QString prize;     // Done: what the voucher prints as the benefit
};
BenefitRedeemOutcome DecideBenefitRedeemReply(const QString &text);

// The printed voucher: the queried code, the redeemed prize, the shop, the local date and time.
BenefitVoucherValues BenefitVoucher(const QString &voucherCode, const QString &prize, const QString &shopName,
                                    const QDateTime &now = QDateTime::currentDateTime());

}  // namespace tovan
