/*
 * Builds the request for each way of payment from the cashier's input, the session and the
 * settings. BuildCodePayment lets the payment code choose the route: a POST to the card exchange,
 * or a signed GET for Alipay or WeChat. The payment-type and points payments share one builder.
 * Outside the card route, the result carries the same bill number that went into the request.
 * Amounts pass through SentAmount, which throws InvalidAmount, so the text should be checked with
 * AmountAccepted first or the exception caught.
 */
#include "cashier/payment/PaymentRequests.h"

#include "request/RequestCatalogue.h"

#include <nlohmann/json.hpp>

namespace tovan {

namespace {

std::string s(const QString &text) {
    return text.toStdString();
}

// The session can hold the literal text "null" for an absent value, so it counts as not set, just
// like an empty one.
bool isSet(const QString &value) {
    return !value.isEmpty() && value != QStringLiteral("null");
}

}  // namespace

QByteArray CardPaymentBody(const CodePaymentInput &input, const SessionInfo &session) {
    // ordered_json writes members in the order they are added, so moving a line here changes the
    // body that is sent.
    nlohmann::ordered_json body;
    body["appid"] = s(session.appid_wx);
    body["companyid"] = s(session.companyid);
    body["openid"] = s(input.code);
    body["username"] = s(session.shopid + QLatin1Char(';') + session.LoginName);
    body["storename"] = s(session.shopname);
    body["method"] = "qyhx";
    body["boss_money"] = s(SentAmount(input.amount));
    return QByteArray::fromStdString(body.dump());
}

PaymentRequest BuildCodePayment(const CodePaymentInput &input, const SessionInfo &session,
                                const AppSettings &settings, const SigningContext &signing) {
    PaymentRequest out;
    out.way = WayForRoute(RouteKey(input.code));
    // Converted before the switch, so a bad amount throws before a request is built on any route.
    const std::string amount = s(SentAmount(input.amount));
    const QString description = PaymentDescription(session, input.orderNumber);
    switch (out.way) {
    case PaymentWay::Card:
        // The member exchange keeps a redirect reply as its answer.
        out.request = ExchangeRequest::Post(settings.ServiceBase + QStringLiteral("zfmod/getmember.php"),
                                            CardPaymentBody(input, session), Redirects::Keep);
        break;
    case PaymentWay::Alipay: {
        out.billNumber = AlipayBillNumber(session, input.orderNumber);
        // Partner id and store id go out as a pair. If either is missing, both are sent empty,
        // never one without the other.
        const bool partnerKnown = isSet(session.mainid_zfb) && !session.alipayStoreId.isEmpty();
        out.request = ExchangeRequest::Get(QString::fromStdString(GetAlibarpay(
            signing, s(settings.AlipayBase), s(out.billNumber), s(input.code), amount,
            s(input.undiscountedAmount), s(session.companyid + session.shopid),
            partnerKnown ? s(session.alipayStoreId) : std::string(), s(settings.Station), s(session.appid_zfb),
            partnerKnown ? s(session.mainid_zfb) : std::string(), s(description), s(description), s(input.goodsList),
            s(session.appsecret_zfb))));
        break;
    }
    case PaymentWay::WeChat:
    // WayForRoute returns only Card, Alipay or WeChat, so PaymentType is listed just to cover the
    // enum, and the next line would turn it into WeChat.
    case PaymentWay::PaymentType: {
        out.way = PaymentWay::WeChat;
        out.billNumber = WeChatBillNumber(session, input.orderNumber);
        // The station is added after a tilde, so station 2 makes the description end in "~2";
        // without a station no tilde is added.
        const QString body =
            settings.Station.isEmpty() ? description : description + QLatin1Char('~') + settings.Station;
        out.request = ExchangeRequest::Get(QString::fromStdString(
            GetPayUrlstr(signing, s(settings.ServiceBase), s(input.code), s(body), amount,
                         s(session.mchid_wx), s(out.billNumber), s(session.shopname), s(input.goodsTag))));
        break;
    }
    }
    return out;
}

PaymentRequest BuildPaymentTypePayment(const QString &amount, const QString &methodId, const QString &orderNumber,
                                       const SessionInfo &session, const AppSettings &settings,
                                       const SigningContext &signing) {
    PaymentRequest out;
    out.way = PaymentWay::PaymentType;
    // Uses the company and shop form in every case, without the fallbacks of the WeChat and Alipay
    // numbers.
    out.billNumber = PaymentTypeBillNumber(session, orderNumber);
    out.request = ExchangeRequest::Get(QString::fromStdString(
        GetFkfspay(signing, s(settings.ServiceBase), s(session.shopname), s(out.billNumber),
                   s(OperatorId(session, settings.Station)), s(session.shopid), s(session.companyid), s(SentAmount(amount)),
                   s(methodId))));
    return out;
}

PaymentRequest BuildPointsPayment(const QString &amount, const QString &remark, const QString &orderNumber,
                                  const SessionInfo &session, const AppSettings &settings,
                                  const SigningContext &signing) {
    PaymentRequest out = BuildPaymentTypePayment(amount, QStringLiteral("2"), orderNumber, session, settings, signing);
    // The builder has already finished and signed the query, so the remark can only go at the end
    // of the url. Way and bill number stay those of a payment-type payment.
    out.request.url += QStringLiteral("&beiz=") + QString::fromStdString(PercentEncode(s(remark)));
    return out;
}

LinkContext PaymentLinkContext(const AppSettings &settings, const SessionInfo &session, const QString &folder) {
    LinkContext link;
    // This points into the caller's settings, so they must outlive the link context; the text
    // fields are copies.
    link.tables = &settings.Deploy.links;
    link.companyId = s(session.companyid);
    link.shopId = s(session.shopid);
    link.invoiceQrDays = s(settings.InvoiceQrDays);
    link.invoicePage = s(settings.InvoicePage);
    link.pointsPage = s(settings.PointsPage);
    // The slash is added here, so the folder is expected without one at its end.
    link.programFolder = s(folder + QLatin1Char('/'));
    return link;
}

}  // namespace tovan
