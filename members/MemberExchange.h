#pragma once
// The member exchange: every member operation is one POST of a small JSON object to the
// payment service's "zfmod/getmember.php", the operation named by its "method" key. Bodies keep
// their keys in the service's fixed order, every value a JSON string in UTF-8, so a quote or a
// backslash in a shop name or remark stays inside its value. Replies are read whole (nothing
// before the first "{" is cut off) and count only when they are a JSON object.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "request/exchange/Exchange.h"
#include "session/SessionInfo.h"

namespace tovan {

// How a lookup names the member: by the phone number or by the member code.
enum class LookupType { Phone, CardCode };

// "info" (and the member page's "info_list"): the member record of a phone number or member code.
QByteArray MemberInfoBody(const SessionInfo &session, const QString &code, LookupType type,
                          const QString &method = QStringLiteral("info"));

// "cardpay": takes `fen` off the member's stored value.
QByteArray CardPayBody(const SessionInfo &session, const QString &openid, const QString &orderNumber,
                       std::int64_t fen);

// Manual points: credits `points` (sent as points × 100); this body has no "method" key.
QByteArray ManualPointsBody(const SessionInfo &session, const QString &openid, const QString &orderNumber,
                            std::int64_t points);

// What a recharge sends beyond the session.
struct RechargeRequest {
    QString openid;
    QString orderNumber;
    QString relatedNumber;   // "transaction_id": the payment's serial number, or empty
    std::int64_t rechargeFen = 0;
    std::int64_t giftFen = 0;
    QString phone;
    QString memberName;
    QString paymentType;     // "fkfs"
    QString store;           // "shop"
    QString remark;          // "beiz"
};

// "vipcz"; "pos" is the site information and is left out when that is empty.
QByteArray RechargeBody(const SessionInfo &session, const RechargeRequest &recharge, const QString &station);

// "vipczqx": voids the recharge `orderNumber` of the member.
QByteArray RechargeVoidBody(const SessionInfo &session, const QString &openid, const QString &orderNumber);

// "qytk": refunds the boss card payment `orderNumber`; its reply carries `return_code`,
// `return_msg` and `out_trade_no` instead of `code` and `msg`.
QByteArray BossCardRefundBody(const SessionInfo &session, const QString &orderNumber, const QString &openid);

// The POST of a body to the member exchange under `serviceBase`; a redirect reply is kept as the
// answer (redirects are never followed), and the client's default limits apply.
ExchangeRequest MemberRequest(const QString &serviceBase, QByteArray body);

// The two fields every member reply carries; `code` "0" is success, anything else a failure
// whose text is `msg` (numbers read as their text, missing fields as empty).
struct MemberReply {
    QString code;
    QString msg;
    bool Succeeded() const { return code == QStringLiteral("0"); }
};

// Nothing when the reply text is not a JSON object.
std::optional<MemberReply> ReadMemberReply(const QString &text);

}  // namespace tovan
