#pragma once
// What issuing an invoice QR decides without a window: the remark and kind texts, the
// related-number rules of the new invoice mode, the registration request of each variant and the
// judgement of its reply, and the validity and tip lines of the printed ticket.
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "orders/SelectedOrder.h"

namespace tovan {

inline const QString kInvoiceAmountInvalid = QStringLiteral("订单金额异常！");
inline const QString kInvoiceQrOff = QStringLiteral("没有配置发票二维码");
inline const QString kInvoiceOrderMissing = QStringLiteral("商家单号不能为空");
inline const QString kInvoiceNoReply = QStringLiteral("请求出错,获取不到数据");
inline const QString kInvoicePasswordPrompt = QStringLiteral("请输入开票密码:");
inline const QString kInvoicePasswordWrong = QStringLiteral("开票密码输入错误！");
inline const QString kInvoiceCashAmountInvalid = QStringLiteral("请输入有效的金额");
inline const QString kInvoiceRemarkRefused = QStringLiteral("发票备注不能含有“&”或“=”，请修改发票备注！");
inline const QString kInvoiceRemarkMisread = QStringLiteral("发票备注中有会被读成“&”或“=”的字符，请修改发票备注！");

// The amount as a number that is not zero; a negative one passes.
bool InvoiceAmountValid(const QString &amount);

// The checks of the list pages' 发票 before the confirmation dialog opens, in their order;
// `pointsRecords`: the list on show holds points records (JF.kvx and payment type "2").
std::optional<Notice> ListedOrderRefusal(const SelectedOrder &order, bool pointsRecords);

// The payment kind, then "~" and the invoice type id when a type is chosen.
QString InvoiceKindText(const QString &paymentKind, const QString &typeId);

// The default remark; the box's text without its CR LF pairs is appended, after ";" when the
// default is not empty.
QString InvoiceRemarkText(const QString &defaultRemark, const QString &boxText);

// The remark travels inside `rsg` as UTF-8 text, where "&" and "=" would start fields of their
// own: a remark holding either is refused before anything is made or sent.
bool InvoiceRemarkAccepted(const QString &remark);

// The related number of the new invoice mode against its bounds: accepted at once, accepted
// after the question, or refused with the message.
struct RelatedNumberCheck {
    enum class Verdict { Accepted, Ask, Refused } verdict = Verdict::Accepted;
    QString message;   // the refusal, or the question without the number
};
RelatedNumberCheck CheckRelatedNumber(int length, int minimum, int maximum);

// The related number the new-mode dialog starts with: empty, today's date ("N"), or the prefix
// followed by today's date.
QString RelatedNumberPrefill(const QString &partnerStoreNo, const QDate &today);

// The order id of the new invoice mode: company, shop, "S" and the related number.
QString NewModeOrderId(const QString &companyId, const QString &shopId, const QString &relatedNumber);

enum class RegistrationVariant {
    Post,         // the invoice link page's FPprint.php
    ServiceGet,   // G.kvx: the payment service's FPprint.php with rsg in the address
    NewModePost,  // FPprintNew.php with the operator id
};

// The registration of `rsg`. The address variant percent-encodes `rsg`, so the value cannot add
// parameters of its own.
ExchangeRequest RegistrationRequest(RegistrationVariant variant, const QString &invoicePage,
                                    const QString &serviceBase, const std::string &rsg, const QString &operatorId);

// The reply of a registration: nothing when the service accepted it, else the message that
// stays until dismissed. The new mode shows the service's own `msg` for a refusal.
std::optional<Notice> RegistrationRefusal(const QString &reply, bool newMode);

// The text lines of the ticket: validity and expiry when the days are above 0, then the tips
// (each piece before a "##").
QStringList InvoiceTicketLines(const QString &days, const QString &tip, const QDate &today);

// The workstation's date form of the expiry line and the link's "&m=" part.
QString InvoiceDateText(const QDate &date);

}  // namespace tovan
