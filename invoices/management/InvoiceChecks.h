#pragma once
// What the invoice page checks before a record action: the current selection and the refusal,
// question or go-ahead of each action for the selection's state.
#include <QString>

namespace tovan::invoices {

// The record the page's actions act on: the last clicked row of either grid.
struct InvoiceSelection {
    QString order;    // 订单号
    QString amount;   // 含税金额
    QString type;     // 类型 text
    QString kind;     // 方式 text
    // An order number of nine characters or fewer is no selection.
    bool Selected() const { return order.size() > 9; }
};

enum class InvoiceAction { RedReversal, Download, Reprint, Push, View, Extend, Void, Email };

struct ActionCheck {
    enum class Verdict { Go, Refuse, Ask };
    Verdict verdict = Verdict::Go;
    QString text;
    int seconds = 0;   // how long the refusal stays (0: until dismissed); questions answer no after it
};

inline constexpr int kRefusalSeconds = 1;
inline constexpr int kQuestionSeconds = 4;

// The checks in their order, the first that fails decides. The red reversal's password is asked
// before these.
ActionCheck CheckAction(InvoiceAction action, const InvoiceSelection &selection);

inline const QString kOperationPasswordPrompt = QStringLiteral("请输入操作密码:");
inline const QString kWrongOperationPassword = QStringLiteral("操作密码错误！！");

}  // namespace tovan::invoices
