#pragma once
// The wait window's judgement of each order query and of the close that ends a wait.
// No widgets here.
#include <QString>

#include <optional>

#include "cashier/printing/ReceiptValues.h"

namespace tovan {

inline constexpr int kPollLimit = 300;
inline constexpr int kLastPollCounter = 299;     // the query button: one more poll, then time-out
inline constexpr int kCancelCounter = 310;       // the cancel button: the next tick closes the order
inline constexpr int kCancelledCounter = 311;

inline const QString kWaitingForPassword = QStringLiteral("用户正在输入支付密码...");
inline const QString kOrderExpired = QStringLiteral("订单已过期，请重新发起支付");
inline const QString kOrderClosedByCashier = QStringLiteral("订单已关闭");
inline const QString kAskToQuery = QStringLiteral("请点击查询按钮确认订单是否支付！！");
inline const QString kAlreadyPolling = QStringLiteral("后台已经正在查询订单状态！无需手动查询");
inline const QString kConfirmCancel = QStringLiteral("正在等待用户输入密码，确定取消订单？");
inline const QString kUnreadablePaidState = QStringLiteral("响应数据有误,") + kAskToQuery;

// Stop: the order ended on the service. Unreadable: a paid answer whose amounts are none; the
// polling stops, and the order's outcome is left to the cashier's query and the journal's follow-up.
enum class PollOutcome { Continue, Paid, Stop, Close, Unreadable };

struct PollDecision {
    PollOutcome outcome = PollOutcome::Continue;
    std::optional<QString> status;   // the new text of the status line, if it changes
    QString closeReason;             // Close: the message shown once the order is closed
    QString transactionId;           // Paid
    PaymentReceiptValues receipt;    // Paid
};

// One "wxorderquery" reply (not empty), judged in the table's order.
PollDecision decidePoll(const QString &reply);

// The countdown shown before a tick counts: "等待:" followed by the polls left.
QString CountdownText(int counter);

// What a tick does after counting: poll while within the limit and a bill is set, else close
// the order with the reason of the counter.
bool PollDue(int counter, const QString &billNumber);
QString GiveUpReason(int counter);

enum class CloseOutcome { Closed, OrderPaid, AskToQuery, Nothing };

// The "wxclose" reply: closed, paid just before the close, refused, or unreadable/empty.
CloseOutcome decideClose(const QString &reply);

}  // namespace tovan
