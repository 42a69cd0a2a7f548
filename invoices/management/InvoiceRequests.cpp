#include "invoices/management/InvoiceRequests.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include "request/JsonLimits.h"
#include "request/exchange/JsonBody.h"

namespace tovan::invoices {

namespace {

// Drops one trailing slash, so that a host entered with or without it gives the same address once
// a path starting with a slash is added.
QString base(const QString &host) { return host.endsWith(QLatin1Char('/')) ? host.chopped(1) : host; }

// Keeps reserved characters from splitting the query: "A&1" becomes "A%261".
QString encoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// `code` and `msg` as text whatever their JSON type.
QString member(const nlohmann::json &reply, const char *key) {
    // A missing or null member gives an empty string. The number 0 is dumped as "0" and so equals
    // the string "0", which lets JudgeActionReply compare codes as text.
    const auto it = reply.find(key);
    if (it == reply.end() || it->is_null()) return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

}  // namespace

SearchTerms ChooseSearchTerms(const QString &order, const QString &amount, bool related) {
    if (order.isEmpty() && amount.isEmpty()) return {{}, {}, kNoSearchTerms, false};
    // An order number wins even when an amount is filled in too: order "123" with amount "5"
    // searches for "123" under js1, or js3 with related set.
    if (!order.isEmpty()) return {related ? QStringLiteral("js3") : QStringLiteral("js1"), order, {}, false};
    bool number = false;
    // Spaces around the number are tolerated, but an amount of spaces alone is rejected as no
    // number.
    amount.trimmed().toDouble(&number);
    if (!number) return {{}, {}, kBadSearchAmount, true};
    return {related ? QStringLiteral("js4") : QStringLiteral("js2"), amount, {}, false};
}

QByteArray ActionBody(InvoiceDialog dialog, const QString &companyid, const QString &order, const QString &third) {
    return Body({{"C", companyid}, {"B", order}, {dialog == InvoiceDialog::Email ? "email" : "M", third}});
}

QString ActionUrl(InvoiceDialog dialog, const QString &invoiceHost, const QString &invoicePage) {
    switch (dialog) {
    // Works on a copy, since replace changes the string in place. A page address without
    // "gotoFP.php" comes back unchanged.
    case InvoiceDialog::RedReversal: return QString(invoicePage).replace(QStringLiteral("gotoFP.php"), QStringLiteral("api/"));
    case InvoiceDialog::Push: return base(invoiceHost) + QStringLiteral("/WxFoods/zfmod/sendfpB.php");
    case InvoiceDialog::Extend: return base(invoiceHost) + QStringLiteral("/invoice/fp/FPdelay.php");
    case InvoiceDialog::Email: break;
    }
    return base(invoiceHost) + QStringLiteral("/invoice/fp/FPemail.php");
}

std::optional<DialogVerdict> JudgeActionReply(InvoiceDialog dialog, const QString &reply) {
    // An empty reply gives no verdict at all, which callers must tell apart from a failure.
    if (reply.isEmpty()) return std::nullopt;
    // Skips any text in front of the first brace; with no brace the null value below fails the
    // object test.
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    const nlohmann::json parsed =
        open < 0 ? nlohmann::json() : ParseOutsideJson<nlohmann::json>(reply.mid(open).toStdString());
    if (!parsed.is_object()) return DialogVerdict{false, QStringLiteral("获取不到响应数据")};
    if (!parsed.contains("code")) return DialogVerdict{false, QStringLiteral("获取响应数据格式有问题")};
    const QString code = member(parsed, "code"), msg = member(parsed, "msg");
    // The e-mail service reports success as 1, the others as 0.
    const bool success = code == (dialog == InvoiceDialog::Email ? QStringLiteral("1") : QStringLiteral("0"));
    switch (dialog) {
    case InvoiceDialog::RedReversal:
        return success ? DialogVerdict{true, QStringLiteral("订单红冲成功!请重新查询刷新订单状态")}
                       : DialogVerdict{false, QStringLiteral("订单红冲失败!") + msg};
    case InvoiceDialog::Push:
        return success ? DialogVerdict{true, QStringLiteral("订单发票推送成功!")}
                       : DialogVerdict{false, QStringLiteral("订单发票推送失败!") + msg};
    case InvoiceDialog::Extend:
        // Shows the service's own message, as this kind covers both extension and void.
        return success ? DialogVerdict{true, msg} : DialogVerdict{false, QStringLiteral("订单发票延期失败!") + msg};
    case InvoiceDialog::Email: break;
    }
    return success ? DialogVerdict{true, QStringLiteral("邮件发送成功!")}
                   : DialogVerdict{false, QStringLiteral("邮件发送失败!") + msg};
}

// The order goes under "bill" here but under "B" in ViewerUrl, so the two are not interchangeable.
QString DownloadUrl(const QString &invoiceHost, const QString &companyid, const QString &order) {
    return base(invoiceHost) + QStringLiteral("/invoice/fp/downfpget.php?sjid=") + encoded(companyid) +
           QStringLiteral("&bill=") + encoded(order);
}

QString ViewerUrl(const QString &invoiceHost, const QString &companyid, const QString &order) {
    return base(invoiceHost) + QStringLiteral("/invoice/fp/api/getpdf.php?sjid=") + encoded(companyid) +
           QStringLiteral("&B=") + encoded(order);
}

}  // namespace tovan::invoices
