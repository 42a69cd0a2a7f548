#pragma once
// The designed layouts, line by line: names, captions, positions and fonts. The rules that
// run while they print are attached by PrintLayouts.
#include <memory>

#include "cashier/printing/Report.h"

namespace tovan {

std::unique_ptr<Report> DesignPaymentReceipt80();   // QuickRep1
std::unique_ptr<Report> DesignPaymentReceipt58();   // QuickRep58
std::unique_ptr<Report> DesignRefundReceipt80();    // QuickRep_TK1
std::unique_ptr<Report> DesignRefundReceipt58();    // QuickRep_TK2
std::unique_ptr<Report> DesignQrSlip();             // QuickRepEwm
std::unique_ptr<Report> DesignRechargeReceipt();    // QuickRep_CZ
std::unique_ptr<Report> DesignBenefitVoucher();     // QuickRep_DH

inline const QString kPaymentTitle = QStringLiteral("付款回执单");
inline const QString kPaymentReprintTitle = QStringLiteral("付款回执单(补单)");
inline const QString kRefundTitle = QStringLiteral("退款回执单");
inline const QString kRefundReprintTitle = QStringLiteral("退款回执单(补单)");
inline const QString kRechargeTitle = QStringLiteral("充值小票");
inline const QString kRechargeReprintTitle = QStringLiteral("充值小票(补单)");
inline const QString kInvoiceSlipTitle = QStringLiteral("发票二维码");
inline const QString kPointsSlipTitle = QStringLiteral("积分二维码");

}  // namespace tovan
