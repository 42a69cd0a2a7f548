#pragma once

#include <QString>

namespace tovan {

// The order a cashier clicked last in a list (transactions or member page), as the list shows it.
// It is what a list hands the refund and the reprint; an empty number means nothing is selected.
struct SelectedOrder {
    QString number;     // 商户订单号
    QString tradeTime;  // 交易时间, "YYYY-MM-DD hh:mm:ss"
    QString amount;     // 订单金额, as the list shows it
    QString state;      // 交易状态; "退款" marks a refunded order
    QString shopInfo;   // 门店信息
    QString remark;     // 备注

    bool IsEmpty() const { return number.isEmpty(); }
};

}  // namespace tovan
