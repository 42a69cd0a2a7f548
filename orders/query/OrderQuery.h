#pragma once
// The order query of one WeChat or Alipay order: its request, and what each reply means in
// words (the status line, the message, a paid order's reprint values), table by table.
#include <QString>

#include <optional>

#include "cashier/printing/ReceiptValues.h"
#include "request/Signing.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kQueryNumbersMissing = QStringLiteral("商家单号或交易单号必须至少有一个不为空");
inline const QString kQueryNoData = QStringLiteral("查询失败，获取不到数据");
// A paid order whose amounts cannot be read is still paid: only its reprint is left out.
inline const QString kReprintSkipped = QStringLiteral("订单金额数据有误，无法打印补单小票，响应数据已保存到日志文件");

struct OrderQueryInput {
    QString orderNumber;         // E_BILL
    QString transactionNumber;   // E_WXBILL
    bool alipay = false;         // CheckBox1
};

// Nothing when both numbers are empty; one of them may be.
std::optional<ExchangeRequest> OrderQueryRequest(const OrderQueryInput &input, const SessionInfo &session,
                                                 const AppSettings &settings, const SigningContext &signing);

struct QueryOutcome {
    std::optional<QString> status;   // the status line, when the outcome writes it
    Notice notice;                   // empty text: no message
    bool paid = false;               // reprint, then the dialog closes
    bool logReply = false;           // kept in the query log file
    PaymentReceiptValues receipt;    // when paid: the reprint's values
    std::optional<Notice> reprintSkipped;   // paid, but its amounts cannot be read: no reprint, and why
};

// The reply text as it arrived (possibly empty), by route.
QueryOutcome DecideAlipayQuery(const QString &reply);
QueryOutcome DecideWeChatQuery(const QString &reply);

}  // namespace tovan
