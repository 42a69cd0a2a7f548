/*
 * Decides from the selected record's type text whether an action may run, is refused, or needs a
 * question first. Each case tests for a selection, then compares the type with the status texts
 * below, and the first hit returns. Nothing is shown or changed here: InvoicePage::passes turns
 * the verdict into a notice or a question.
 */
#include "invoices/management/InvoiceChecks.h"

#include "invoices/qr/InvoiceIssue.h"

namespace tovan::invoices {

namespace {

// Compared as whole strings with the text of the grid's type column, so they must match what the
// rows show character for character.
const QString kBlue = QStringLiteral("蓝票");
const QString kReversed = QStringLiteral("已红冲");
const QString kFailed = QStringLiteral("失败");
const QString kVoided = QStringLiteral("已作废");

ActionCheck refuse(const QString &text, int seconds = kRefusalSeconds) {
    return {ActionCheck::Verdict::Refuse, text, seconds};
}
ActionCheck ask(const QString &text) { return {ActionCheck::Verdict::Ask, text, kQuestionSeconds}; }

}  // namespace

ActionCheck CheckAction(InvoiceAction action, const InvoiceSelection &s) {
    const QString &t = s.type;
    switch (action) {
    case InvoiceAction::RedReversal:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要红冲的订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！"));
        if (t == kFailed) return refuse(QStringLiteral("订单失败无法红冲！！"));
        break;
    case InvoiceAction::Download:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要下载的订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了,无法下载！！"));
        if (t == kFailed) return refuse(QStringLiteral("订单失败无法下载！！"));
        break;
    case InvoiceAction::Reprint:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要重新打票的订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！无法重打"));
        if (t == kBlue) return refuse(QStringLiteral("订单已经开过票了！！无法重打"));
        // Zero seconds keeps this refusal up until it is dismissed, unlike the others, which go
        // after one second.
        if (!InvoiceAmountValid(s.amount)) return refuse(kInvoiceAmountInvalid, 0);
        break;
    case InvoiceAction::Push:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要推送的订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！无法推送"));
        if (t == kBlue) return ask(QStringLiteral("订单已经开过票了！！确定重新推送？"));
        break;
    case InvoiceAction::View:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要查看的订单！！"));
        // The only case that lists the allowed types: failed, voided and unknown ones are all
        // refused.
        if (t != kBlue && t != kReversed) return refuse(QStringLiteral("当前状态无法查看！！"));
        break;
    case InvoiceAction::Extend:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要延长有效期的发票订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！无法延期"));
        if (t == kBlue) return refuse(QStringLiteral("订单已经开过票了！！无需延期"));
        if (t == kVoided) return ask(QStringLiteral("订单已经被作废！延票将重新激活发票，确定延票？"));
        break;
    case InvoiceAction::Void:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要作废的发票订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！无法作废"));
        if (t == kBlue) return refuse(QStringLiteral("订单已经开过票了！！无需作废"));
        if (t == kVoided) return refuse(QStringLiteral("订单已作废了！！无需重复操作"));
        break;
    case InvoiceAction::Email:
        if (!s.Selected()) return refuse(QStringLiteral("请选择需要发送的订单！！"));
        if (t == kReversed) return refuse(QStringLiteral("订单已经红冲过了！！无法发送"));
        break;
    }
    // Reached when no check hit; the default verdict is Go, so a type not named in a case passes
    // it.
    return {};
}

}  // namespace tovan::invoices
