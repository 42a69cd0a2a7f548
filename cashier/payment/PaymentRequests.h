#pragma once
// The request of each way of payment, built from the inputs, the session and the settings.
// The builders of the request library sign them; amounts in fen are converted there and a
// text that is not a number raises InvalidAmount.
#include <QString>

#include "session/AppSettings.h"
#include "request/exchange/Exchange.h"
#include "cashier/payment/PaymentRules.h"
#include "session/SessionInfo.h"
#include "request/Signing.h"

namespace tovan {

// What the cashier gave for one code payment.
struct CodePaymentInput {
    QString amount;
    QString code;
    QString undiscountedAmount = QStringLiteral("0");   // "0" while its panel is hidden
    QString goodsTag;
    QString goodsList;
    QString orderNumber;
};

struct PaymentRequest {
    PaymentWay way = PaymentWay::WeChat;
    QString billNumber;          // empty on the card route
    ExchangeRequest request;
};

// Card route: the session must carry the member account (`appid_wx`); the caller checks that.
PaymentRequest BuildCodePayment(const CodePaymentInput &input, const SessionInfo &session,
                                const AppSettings &settings, const SigningContext &signing);

// The member exchange body of a boss or gift card, members in their fixed order.
QByteArray CardPaymentBody(const CodePaymentInput &input, const SessionInfo &session);

// "fkfspay" for the payment-type buttons; `methodId` is "1" (cash) or "2" (bank card).
PaymentRequest BuildPaymentTypePayment(const QString &amount, const QString &methodId, const QString &orderNumber,
                                       const SessionInfo &session, const AppSettings &settings,
                                       const SigningContext &signing);

// The points payment: "fkfspay" with method id "2" and the remark after the signed query,
// percent-encoded as UTF-8 so that it cannot add parameters.
PaymentRequest BuildPointsPayment(const QString &amount, const QString &remark, const QString &orderNumber,
                                  const SessionInfo &session, const AppSettings &settings,
                                  const SigningContext &signing);

// What the points and invoice QR links need from the session, the settings and the program folder.
LinkContext PaymentLinkContext(const AppSettings &settings, const SessionInfo &session, const QString &folder);

}  // namespace tovan
