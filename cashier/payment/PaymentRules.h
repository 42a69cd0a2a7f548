#pragma once
// The decisions of a code payment before anything is sent: which inputs are taken, which way
// the money goes, and the numbers and texts the request carries. No widgets here.
#include <QDateTime>
#include <QString>

#include "request/LinkCodes.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kInvalidAmountText = QStringLiteral("请输入有效的金额");
inline const QString kSwipeCodeText = QStringLiteral("请刷客人的付款码！！");
inline const QString kNoMemberAccountText = QStringLiteral("没有配置会员账号,无法核销券码！");
inline const QString kPaymentInterruptedText = QStringLiteral("支付过程被断开,请确认订单是否已支付！");
inline const QString kPaymentCaption = QStringLiteral("正在请求付款");

// Boss card and gift card share the member exchange; fkfspay takes cash and bank card.
enum class PaymentWay { WeChat, Alipay, Card, PaymentType };

// A payment is a decimal number of yuan worth at least 1 fen (PaymentFen): a negative charge, a
// fraction of a fen or a text that is no finite number is never a payment.
bool AmountAccepted(const QString &amount);

// The amount a payment request carries: the yuan text of its fen value ("12.345" -> "12.34"), so
// every way sends the same fen value. Throws InvalidAmount where AmountAccepted refuses.
QString SentAmount(const QString &amount);

// The code goes unencoded into the signed query, so only letters and digits are taken.
bool PaymentCodeAccepted(const QString &code);

// The last character upper-cased when it is "L" or "G", else the first two characters.
QString RouteKey(const QString &code);
PaymentWay WayForRoute(const QString &routeKey);

// The non-discountable amount as sent, as the yuan text of its fen value: empty, not a finite
// number or negative counts as "0".
QString UndiscountedAmount(const QString &text);

// Local time as 14 digits followed by the unique suffix. No two numbers made by this program in
// one second are equal: a suffix already given out in that second is drawn again.
QString NextOrderNumber(const LinkTables &tables, const QDateTime &now = QDateTime::currentDateTime());

QString PaymentDescription(const SessionInfo &session, const QString &orderNumber);
// The cashier's name, followed by "~" and the station when one is set.
QString OperatorId(const SessionInfo &session, const QString &station);

QString WeChatBillNumber(const SessionInfo &session, const QString &orderNumber);
QString AlipayBillNumber(const SessionInfo &session, const QString &orderNumber);
QString PaymentTypeBillNumber(const SessionInfo &session, const QString &orderNumber);

// Money in the shortest decimal form: 1230 fen as "12.3", 100 fen as "1".
QString FenText(long long fen);

}  // namespace tovan
