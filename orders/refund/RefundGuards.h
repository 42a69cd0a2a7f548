#pragma once
// The local guards in front of a refund: the refund permission, the store's refund time window,
// and the reprint of an order that is already refunded.
#include <QString>
#include <QStringList>

#include "cashier/MainSwitches.h"
#include "cashier/printing/ReceiptValues.h"
#include "orders/SelectedOrder.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/RequestPattern.h"

#include <functional>
#include <optional>

namespace tovan {

inline const QString kPointsListRefused = QStringLiteral("积分打印记录无法进行操作！！");
inline const QString kRefundPasswordPrompt = QStringLiteral("请输入退款密码:");
inline const QString kRefundPasswordWrong = QStringLiteral("密码错误,请重新输入！");
inline const QString kAlreadyRefundedQuestion = QStringLiteral("该订单已经退款！是否需要补单？");
inline const QString kOutsideRefundWindow = QStringLiteral("已经过了门店退款的时间，请联系总部操作！！");
inline const QString kRefundNotEnabled = QStringLiteral("退款功能需要开通，需要开通请联系服务商！！");
inline const QString kNoOrderSelected = QStringLiteral("请选择需要退款的订单！！");
inline const QString kRefundedState = QStringLiteral("退款");

// The list a transactions page query showed, by its payment type index.
enum class PaymentList { Cash = 0, WeChat = 1, Alipay = 2, Fourth = 3 };

// The name a transactions list gives its payment type: 现金, 微信, 支付宝, or the fourth entry
// (积分 with the points file, else the first custom payment type).
QString ListedPaymentTypeName(int paymentTypeIndex, bool pointsFile, const QStringList &customTypes);

// The time service's question for the cut-off of a window of `hours`.
ExchangeRequest CutoffRequest(const QString &timeHost, int hours);

// Whether the time service's answer is a cut-off at all: a time text "YYYY-MM-DD hh:mm:ss". Any
// other answer is unreadable; compared byte by byte it would close or open the window at random.
bool IsCutoffTime(const QString &answer);

// The ticks the time question may take under the request progress: less than a list query.
inline constexpr int kCutoffTimeoutTicks = 60;

// The time question of the deployment's time service for the settings' window: `cutoff` takes an
// answer that is a time; any other answer is told through `unreadable`. Without a cut-off the
// window cannot be checked, so the refund or void it guards is refused (a transport error is
// shown by the request pattern).
BlockingCall CutoffCall(std::optional<QString> &cutoff, std::function<void()> unreadable);

// The window is closed for an order whose trade time text is lower than the cut-off text (both
// "YYYY-MM-DD hh:mm:ss", compared byte by byte); an order at the cut-off itself may be refunded.
bool OutsideRefundWindow(const QString &tradeTime, const QString &cutoff);

// The reprint of a refunded order: from the transactions page with the name of the listed
// payment type; from the member page as a stored-value card refund, the listed amount's sign
// inverted.
RefundReceiptValues TransactionsReprint(const SelectedOrder &order, const QString &paymentTypeName);
RefundReceiptValues MembersReprint(const SelectedOrder &order);

}  // namespace tovan
