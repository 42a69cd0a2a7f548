#pragma once
// What each way's reply handler decides: the message, whether the customer still has to
// confirm, and the receipt values of a paid order. The handlers of the cashier page show and
// print what is decided here.
#include <QString>

#include "request/exchange/Notices.h"
#include "request/exchange/PrepareReply.h"
#include "cashier/printing/ReceiptValues.h"

namespace tovan {

enum class ReplyOutcome { Failed, Paid, Waiting };

struct ReplyDecision {
    ReplyOutcome outcome = ReplyOutcome::Failed;
    Notice notice;                    // empty text: nothing to show
    PaymentReceiptValues receipt;     // when paid
    bool logReply = false;            // a WeChat reply without `return_code` is kept in a .log file
    QString tradeNumber;              // fkfspay: `trade_no` and `total_amount` for the invoice QR
    QString totalAmount;
};

// A text member of a reply; empty when it is missing.
QString TextMember(const nlohmann::ordered_json &reply, const char *name);

// A money member in fen: WeChat and member replies carry integers; a numeric text counts the same,
// and a missing member counts as 0. Nothing when the member is no amount: not a number, not
// finite, negative or beyond kMaxFen. Such a reply is unreadable and never gives a receipt.
std::optional<long long> FenMember(const nlohmann::ordered_json &reply, const char *name);

// A yuan text member (Alipay, fkfspay) in fen, read as the amounts the terminal sends are; the same
// rules as FenMember.
std::optional<long long> YuanMember(const nlohmann::ordered_json &reply, const char *name);

// Whether the amounts of a paid reply are amounts: WeChat `total_fee` and `cash_fee` (the cash
// within the total), Alipay `total_amount`, `receipt_amount` and `buyer_pay_amount` (each within
// the one before). A paid reply without them is unreadable: its outcome is still to be found out.
bool WeChatAmountsReadable(const nlohmann::ordered_json &reply);
bool AlipayAmountsReadable(const nlohmann::ordered_json &reply);

// Settings the handlers read: setup.ini "支付成功弹框时间" (seconds of the success notice).
int SuccessNoticeSeconds(const QString &setting);

ReplyDecision DecideWeChatReply(const QString &reply, int successSeconds);
ReplyDecision DecideAlipayReply(const QString &reply, int successSeconds);
ReplyDecision DecideCardReply(const QString &reply, int successSeconds);
ReplyDecision DecidePaymentTypeReply(const QString &reply, const QString &methodId);

// The payment name of a payment-type button: "现金" for "1", "银行卡" otherwise.
QString PaymentTypeName(const QString &methodId);

}  // namespace tovan
