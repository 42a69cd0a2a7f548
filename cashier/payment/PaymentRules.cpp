/*
 * Holds the rules for what the cashier enters and for the numbers sent out: which amounts and
 * codes are accepted, which way a code takes, and how a bill number is composed. RouteKey cuts a
 * code down to a short key and WayForRoute maps that key to a way. Bill numbers put a prefix from
 * the session before the order number.
 */
#include "cashier/payment/PaymentRules.h"

#include <cstdlib>

#include "request/Money.h"
#include "session/OrderNumbers.h"

namespace tovan {

namespace {

bool isSet(const QString &value) {
    return !value.isEmpty() && value != QStringLiteral("null");
}

bool shopBillPrefix(const SessionInfo &session) {
    return isSet(session.shopid);
}

}  // namespace

// Runs the same trimming and conversion as SentAmount, so a text accepted here does not throw
// there.
bool AmountAccepted(const QString &amount) {
    try {
        PaymentFen(amount.trimmed().toStdString());
        return true;
    } catch (const InvalidAmount &) {
        return false;
    }
}

QString SentAmount(const QString &amount) {
    return QString::fromStdString(FenToYuanText(PaymentFen(amount.trimmed().toStdString())));
}

bool PaymentCodeAccepted(const QString &code) {
    if (code.isEmpty()) return false;
    for (const QChar c : code) {
        const char16_t u = c.unicode();
        // Compared with ASCII ranges because QChar::isLetterOrDigit would also accept full-width
        // digits and Chinese characters.
        const bool letterOrDigit = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!letterOrDigit) return false;
    }
    return true;
}

QString RouteKey(const QString &code) {
    // The last character wins over the first two: a code that starts with 28 and ends in "l" or
    // "L" goes to the card route, not to Alipay.
    const QString last = code.right(1).toUpper();
    if (last == QStringLiteral("L") || last == QStringLiteral("G")) return last;
    return code.left(2);
}

PaymentWay WayForRoute(const QString &routeKey) {
    if (routeKey == QStringLiteral("L") || routeKey == QStringLiteral("G")) return PaymentWay::Card;
    static const QStringList alipay = {QStringLiteral("25"), QStringLiteral("26"), QStringLiteral("27"),
                                       QStringLiteral("28"), QStringLiteral("29"), QStringLiteral("30")};
    // Any key outside 25 to 30 falls to WeChat, including one from a code shorter than two
    // characters.
    return alipay.contains(routeKey) ? PaymentWay::Alipay : PaymentWay::WeChat;
}

QString UndiscountedAmount(const QString &text) {
    try {
        const std::int64_t fen = YuanToFen(text.trimmed().toStdString());
        if (fen >= 0) return QString::fromStdString(FenToYuanText(fen));
    } catch (const InvalidAmount &) {
    }
    // Reached for a text that is no amount and for a negative one, so "-5" gives "0" and no
    // exception leaves.
    return QStringLiteral("0");
}

QString NextOrderNumber(const LinkTables &tables, const QDateTime &now) {
    // The text has second precision, so two orders within one second start from the same 14
    // digits.
    return UniqueInSecond(now.toString(QStringLiteral("yyyyMMddhhmmss")), tables, now);
}

QString PaymentDescription(const SessionInfo &session, const QString &orderNumber) {
    return session.shopname + QStringLiteral(";账单号:") + orderNumber;
}

QString OperatorId(const SessionInfo &session, const QString &station) {
    return station.isEmpty() ? session.LoginName : session.LoginName + QLatin1Char('~') + station;
}

QString WeChatBillNumber(const SessionInfo &session, const QString &orderNumber) {
    if (shopBillPrefix(session)) return PaymentTypeBillNumber(session, orderNumber);
    return session.mchid_wx + orderNumber;
}

QString AlipayBillNumber(const SessionInfo &session, const QString &orderNumber) {
    if (shopBillPrefix(session)) return PaymentTypeBillNumber(session, orderNumber);
    // Only the last eight characters are used: an id ending in 11112222 gives that as the prefix.
    if (isSet(session.appid_zfb)) return session.appid_zfb.right(8) + orderNumber;
    return session.appsecret_zfb.right(8) + orderNumber;
}

QString PaymentTypeBillNumber(const SessionInfo &session, const QString &orderNumber) {
    // Company 12, shop 3 and order 456 give "123S456".
    return session.companyid + session.shopid + QLatin1Char('S') + orderNumber;
}

QString FenText(long long fen) { return QString::fromStdString(ShortestYuan(fen)); }

}  // namespace tovan
