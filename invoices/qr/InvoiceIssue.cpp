#include "invoices/qr/InvoiceIssue.h"

#include "request/Signing.h"
#include "request/exchange/JsonBody.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

bool InvoiceAmountValid(const QString &amount) {
    bool ok = false;
    const double value = amount.trimmed().toDouble(&ok);
    // Text that is empty or not a number leaves `ok` false and is refused just like "0.00".
    return ok && value != 0;
}

std::optional<Notice> ListedOrderRefusal(const SelectedOrder &order, bool pointsRecords) {
    if (pointsRecords) return Notice{QStringLiteral("积分打印记录无法进行操作！！"), 1, 1};
    if (order.IsEmpty()) return Notice{QStringLiteral("请选择需要开票的订单！！"), 1, 1};
    if (order.state == QStringLiteral("退款")) return Notice{QStringLiteral("该订单已经退款,无法开票！！"), 1, 1};
    // The checks above use 1 as the last value, the seconds of the notice; the 0 here keeps this
    // one up until it is dismissed.
    if (!InvoiceAmountValid(order.amount)) return Notice{kInvoiceAmountInvalid, 1, 0};
    return std::nullopt;
}

QString InvoiceKindText(const QString &paymentKind, const QString &typeId) {
    return typeId.isEmpty() ? paymentKind : paymentKind + QLatin1Char('~') + typeId;
}

QString InvoiceRemarkText(const QString &defaultRemark, const QString &boxText) {
    QString box = boxText;
    box.remove(QStringLiteral("\r\n"));
    // A plain text box hands over its lines with LF alone.
    box.remove(QLatin1Char('\n'));
    if (box.isEmpty()) return defaultRemark;
    // Default "A" with box text "B", a line break and "C" gives "A;BC".
    return defaultRemark.isEmpty() ? box : defaultRemark + QLatin1Char(';') + box;
}

bool InvoiceRemarkAccepted(const QString &remark) {
    return !remark.contains(QLatin1Char('&')) && !remark.contains(QLatin1Char('='));
}

// The order of the tests matters. With bounds 8 and 12, a length of 8 is accepted, 9 to 12 ask, 7
// and 13 are refused. When the minimum is not below the maximum, as with 8 and 0, the minimum is
// the one length allowed, so that case must be settled before the maximum is compared.
RelatedNumberCheck CheckRelatedNumber(int length, int minimum, int maximum) {
    using V = RelatedNumberCheck::Verdict;
    if (length == minimum) return {V::Accepted, {}};
    if (minimum >= maximum) return {V::Refused, QStringLiteral("请输入%1位的关联单号！").arg(minimum)};
    if (length > maximum) return {V::Refused, QStringLiteral("关联单号不允许超过%1位！").arg(maximum)};
    if (length < minimum) return {V::Refused, QStringLiteral("关联单号不允许小于%1位！").arg(minimum)};
    return {V::Ask, QStringLiteral("关联单号超过%1位，确定单号无误？").arg(minimum)};
}

QString RelatedNumberPrefill(const QString &partnerStoreNo, const QDate &today) {
    if (partnerStoreNo.isEmpty()) return {};
    // The date is zero-padded to eight digits, so prefix "A1" gives a number of ten characters,
    // which then counts against the length bounds.
    const QString date = today.toString(QStringLiteral("yyyyMMdd"));
    return partnerStoreNo == QStringLiteral("N") ? date : partnerStoreNo + date;
}

QString NewModeOrderId(const QString &companyId, const QString &shopId, const QString &relatedNumber) {
    return companyId + shopId + QLatin1Char('S') + relatedNumber;
}

ExchangeRequest RegistrationRequest(RegistrationVariant variant, const QString &invoicePage,
                                    const QString &serviceBase, const std::string &rsg, const QString &operatorId) {
    const QString value = QString::fromStdString(rsg);
    const auto page = [&](const char *file) {
        QString url = invoicePage;
        return url.replace(QStringLiteral("gotoFP.php"), QLatin1String(file));
    };
    switch (variant) {
    case RegistrationVariant::ServiceGet:
        return ExchangeRequest::Get(serviceBase + QStringLiteral("/zfmod/FPprint.php?rsg=") +
                                    QString::fromStdString(PercentEncode(rsg)));
    case RegistrationVariant::NewModePost:
        return ExchangeRequest::Post(page("FPprintNew.php"), Body({{"rsg", value}, {"userid", operatorId}}));
    case RegistrationVariant::Post:
        break;
    }
    return ExchangeRequest::Post(page("FPprint.php"), Body({{"rsg", value}}));
}

std::optional<Notice> RegistrationRefusal(const QString &reply, bool newMode) {
    // Anything under six characters counts as no reply, even valid JSON such as "{}", and is not
    // parsed.
    if (reply.size() < 6) return Notice{kInvoiceNoReply, 1, 0};
    const auto json = PrepareReply(reply);
    if (!json || !json->is_object()) return Notice{kNoReplyData + reply, 1, 0};
    const auto code = MemberText(*json, "code");
    if (!code) return Notice{QStringLiteral("响应数据有误:") + QString::fromStdString(json->dump()), 1, 0};
    // "0" is the refusal here; any other code counts as accepted. A missing code was already
    // reported above together with the whole reply.
    if (*code != QStringLiteral("0")) return std::nullopt;
    if (newMode) return Notice{MemberText(*json, "msg").value_or(QString()), 1, 0};
    return Notice{QStringLiteral("请求出错:") + *code, 1, 0};
}

QString InvoiceDateText(const QDate &date) { return date.toString(QStringLiteral("yyyy/M/d")); }

QStringList InvoiceTicketLines(const QString &days, const QString &tip, const QDate &today) {
    QStringList lines;
    bool whole = false;
    // toInt fails on empty text or "3.5" and leaves `whole` false; both validity lines are then
    // omitted, but the tips still follow. With "30" the expiry line shows today plus 30 days.
    const int n = days.trimmed().toInt(&whole);
    if (whole && n > 0) {
        lines << QStringLiteral("开票有效期:%1天,请尽快开票！").arg(n)
              << QStringLiteral("失效日期:") + InvoiceDateText(today.addDays(n));
    }
    // "A##B##" splits into "A", "B" and an empty piece, giving two lines; a tip without "##" gives
    // none.
    const QStringList pieces = tip.split(QStringLiteral("##"));
    // The piece after the last "##" ends no line.
    for (int i = 0; i + 1 < pieces.size(); ++i) lines << pieces[i];
    return lines;
}

}  // namespace tovan
