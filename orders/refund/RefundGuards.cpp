/*
 * Supplies what stands in front of a refund: the cut-off time asked of the time service, its
 * comparison with the trade time, and the receipt values for printing a refunded order again.
 * CutoffCall lets an answer through only after IsCutoffTime accepts its form, and the plain text
 * comparison in OutsideRefundWindow relies on that. The two reprint builders share their base
 * values and differ in payment way, order amount and reason.
 */
#include "orders/refund/RefundGuards.h"

#include "session/AppSettings.h"

#include <QDateTime>
#include <QRegularExpression>

namespace tovan {

namespace {

QString withoutTrailingSlash(QString host) {
    while (host.endsWith(u'/')) host.chop(1);
    return host;
}

// Works on the text, so the decimals stay as listed: "-12.50" gives "12.50", "12.50" gives
// "-12.50", and empty stays empty.
QString invertedSign(const QString &amount) {
    const QString text = amount.trimmed();
    if (text.startsWith(u'-')) return text.mid(1);
    if (text.startsWith(u'+')) return QLatin1Char('-') + text.mid(1);
    return text.isEmpty() ? text : QLatin1Char('-') + text;
}

QString absolute(const QString &amount) {
    const QString text = amount.trimmed();
    return text.startsWith(u'-') || text.startsWith(u'+') ? text.mid(1) : text;
}

RefundReceiptValues reprintOf(const SelectedOrder &order) {
    RefundReceiptValues v;
    v.reprint = true;
    v.refundTime = order.tradeTime;
    v.merchantOrderNumber = order.number;
    v.refundNumber = order.number;
    v.refundAmount = order.amount;
    return v;
}

}  // namespace

QString ListedPaymentTypeName(int paymentTypeIndex, bool pointsFile, const QStringList &customTypes) {
    switch (paymentTypeIndex) {
    case 0:
        return QStringLiteral("现金");
    case 1:
        return QStringLiteral("微信");
    case 2:
        return QStringLiteral("支付宝");
    default:
        if (pointsFile) return QStringLiteral("积分");
        return customTypes.isEmpty() ? QString() : customTypes.first();
    }
}

ExchangeRequest CutoffRequest(const QString &timeHost, int hours) {
    return ExchangeRequest::Get(withoutTrailingSlash(timeHost) + QStringLiteral("/time.php?H=") + QString::number(hours));
}

bool IsCutoffTime(const QString &answer) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    // The pattern fixes digits and widths; the parse then rejects well-formed but impossible times
    // such as "2024-13-40 10:00:00".
    return form.match(answer).hasMatch() &&
           QDateTime::fromString(answer, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid();
}

BlockingCall CutoffCall(std::optional<QString> &cutoff, std::function<void()> unreadable) {
    BlockingCall call;
    call.prepare = [] {
        const AppSettings &settings = Settings();
        return std::optional(CutoffRequest(QString::fromStdString(settings.Deploy.service.timeHost),
                                           settings.RefundWindowHours));
    };
    // Holds a reference to the caller's `cutoff`, which must outlive the call.
    call.replied = [&cutoff, unreadable = std::move(unreadable)](const QString &reply) {
        if (IsCutoffTime(reply.trimmed()))
            cutoff = reply.trimmed();
        else
            unreadable();
    };
    return call;
}

bool OutsideRefundWindow(const QString &tradeTime, const QString &cutoff) {
    // Fixed-width fields, largest unit first, make text order equal time order. With cut-off
    // "2024-05-01 12:00:00", "2024-05-01 11:59:59" is outside.
    return tradeTime.toUtf8() < cutoff.toUtf8();
}

RefundReceiptValues TransactionsReprint(const SelectedOrder &order, const QString &paymentTypeName) {
    RefundReceiptValues v = reprintOf(order);
    v.paymentWay = paymentTypeName;
    // Only the order amount loses its sign; a listed "-8.00" gives order amount "8.00" and refund
    // amount "-8.00".
    v.orderAmount = absolute(order.amount);
    v.reason = order.remark;
    return v;
}

RefundReceiptValues MembersReprint(const SelectedOrder &order) {
    RefundReceiptValues v = reprintOf(order);
    v.paymentWay = QStringLiteral("储值卡");
    v.orderAmount = invertedSign(order.amount);
    return v;
}

}  // namespace tovan
