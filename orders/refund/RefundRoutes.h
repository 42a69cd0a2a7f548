#pragma once
// The refund dialog's four routes: which one an order takes, its request, and what its reply
// means (the message, whether the dialog closes, the refund receipt's values).
#include <QString>

#include "cashier/printing/ReceiptValues.h"
#include "request/Signing.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kRefundNumberMissing = QStringLiteral("商家单号不能为空");
inline const QString kNoMemberAccountForBossCard = QStringLiteral("没有配置会员账号,无法退老总卡！");
inline const QString kStoredValueCard = QStringLiteral("储值卡");
inline const QString kBossCard = QStringLiteral("老总卡");

enum class RefundRoute { BossCard, StoredValue, Alipay, WeChat };

// What the dialog shows of the order and the cashier's choices.
struct RefundInput {
    QString orderNumber;   // E_BILL
    QString amount;        // TKJE, yuan as listed
    QString shopInfo;      // Lab_info
    QString cardKind;      // LabVip's text when it is shown
    QString reason;        // empty without a reason list (always in the variant)
    bool cardRefund = false;   // LabVip shown
    bool alipay = false;       // CheckBox1 checked
    bool variant = false;      // TF_DDTK_twn
};

// The first that holds: a boss card (variant only), a stored-value card, Alipay, WeChat.
RefundRoute ChooseRefundRoute(const RefundInput &input);

// The request of the route: the member exchange's "qytk" for a boss card; on the signed routes
// the reason goes behind the signed URL percent-encoded as UTF-8, so that it stays one
// parameter's text. Throws InvalidAmount for a WeChat amount that is no number.
ExchangeRequest RefundRequest(RefundRoute route, const RefundInput &input, const SessionInfo &session,
                              const AppSettings &settings, const SigningContext &signing);

// The address with "&reason=" and the encoded reason; unchanged for an empty reason.
QString WithReason(const QString &url, const QString &reason);

struct RefundOutcome {
    Notice notice;
    bool close = false;        // the dialog closes before the message
    bool logReply = false;     // kept in the refund log file
    bool printReceipt = false;
    RefundReceiptValues receipt;
};

// `now` is the refund time of the card and WeChat receipts ("yyyy-MM-dd hh:mm:ss").
RefundOutcome DecideRefundReply(RefundRoute route, const QString &reply, const RefundInput &input, const QString &now);

}  // namespace tovan
