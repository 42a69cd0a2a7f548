/*
 * Declares the functions that turn a service call's arguments into a signed URL, together with the
 * defaults for an empty body or product id. Nearly all parameters have the same string_view type,
 * so swapped arguments compile without complaint. The order also varies between neighbours:
 * GetPayUrlstr takes the merchant before the order number, GetPaycodeUrlstr the reverse. Check
 * each call against its own declaration.
 */
#pragma once
// One builder per method of the payment service. Each takes the signing context, the
// service base (empty: the context's fallback base) and the method's arguments in the
// catalogue's order, and returns the signed URL. Builders with a "fen" amount throw
// InvalidAmount when it is not a decimal number.
#include <string>
#include <string_view>

#include "request/Signing.h"

namespace tovan {

using Arg = std::string_view;

// Replaces an empty body in GetPayUrlstr, GetPaycodeUrlstr and GetPaycodeadrUrlstr only; other
// builders pass an empty body on. The text is not ASCII, so its bytes depend on the character set
// the program is compiled with.
inline constexpr std::string_view kDefaultPayBody = "商家微信支付";
// Used by the two PayCode-based builders when no product id is given, so all such requests carry
// the same id.
inline constexpr std::string_view kDefaultProductId = "123456789";

// route "zfmod/"
std::string GetPayUrlstr(const SigningContext &c, Arg base, Arg authCode, Arg body, Arg total, Arg merchantId,
                         Arg orderNo, Arg shopId, Arg goodsTag);
std::string GetQueryUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId);
// The full amount comes first and the part to refund second, both as yuan text. Swapping them
// raises no error here.
std::string GetRefundUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId,
                            Arg total, Arg refundAmount, Arg shopId, Arg userId);
std::string GetVipRefundUrlstr(const SigningContext &c, Arg base, Arg orderNo, Arg merchantId, Arg shopId,
                               Arg userId);
std::string GetPaycodeUrlstr(const SigningContext &c, Arg base, Arg productId, Arg body, Arg total, Arg orderNo,
                             Arg merchantId, Arg shopId, Arg goodsTag);
// The shop serves twice, as a parameter of its own and as the first part of the body.
std::string GetShopcodeUrlstr(const SigningContext &c, Arg base, Arg payUrl, Arg subAppId, Arg shop,
                              Arg merchantKey, Arg merchantNumber);
std::string GetBillUrlstr(const SigningContext &c, Arg base, Arg date, Arg type, Arg merchantId, Arg shopId);
std::string GetBillstrUrlstr(const SigningContext &c, Arg base, Arg date, Arg type, Arg merchantId, Arg shopId);
std::string GetpayBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId, Arg operatorId, Arg flag);
// Takes an app id where GetpayBillUrlstr takes an operator, at the same position.
std::string GetVipbillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId, Arg appId, Arg flag);
std::string UpdateBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId);
std::string UpdateAllBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                                Arg merchantId, Arg shopId);
std::string Getloginusers(const SigningContext &c, Arg base, Arg userId, Arg password, Arg flag);
// The old password precedes the new one.
std::string GetChangeusers(const SigningContext &c, Arg base, Arg userId, Arg oldPassword, Arg newPassword,
                           Arg flag);
std::string GetUpdateusers(const SigningContext &c, Arg base, Arg userId, Arg password, Arg userName, Arg level,
                           Arg companyId, Arg shopId, Arg contactTel, Arg flag);
std::string Getversion(const SigningContext &c, Arg base, Arg edition);
std::string GetReverseUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId);
// Takes no transaction id, unlike the query and reverse builders.
std::string GetCloseUrlstr(const SigningContext &c, Arg base, Arg orderNo, Arg merchantId);
std::string GetPaycodeadrUrlstr(const SigningContext &c, Arg base, Arg productId, Arg body, Arg total,
                                Arg orderNo, Arg merchantId, Arg shopId, Arg goodsTag);
// The total is yuan text and must come to at least 1 fen, or InvalidAmount is thrown.
std::string GetFkfspay(const SigningContext &c, Arg base, Arg body, Arg orderNo, Arg userId, Arg shopId,
                       Arg companyId, Arg total, Arg paymentMethodId);
// The payment method comes directly after the type, ahead of company and shop.
std::string GetFkfsBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                              Arg paymentMethodId, Arg companyId, Arg shopId, Arg operatorId, Arg flag);
std::string GetNewJB(const SigningContext &c, Arg base, Arg companyId, Arg shopId, Arg operatorId, Arg userName,
                     Arg remark);
// The amount and count are free text to this function and cannot cause InvalidAmount.
std::string GetSaveJB(const SigningContext &c, Arg base, Arg companyId, Arg shopId, Arg handoverId, Arg remark,
                      Arg handoverDate, Arg totalAmount, Arg totalCount);

// route "f2fpay/" (amounts in yuan, sent as given)
std::string GetAlibarpay(const SigningContext &c, Arg base, Arg orderNo, Arg authCode, Arg total,
                         Arg secondAmount, Arg shopId, Arg storeId, Arg userId, Arg appId, Arg partnerId,
                         Arg subject, Arg body, Arg goods, Arg appAuthToken);
// The trade number comes before the merchant's own order number, and each is sent under its own
// key.
std::string GetAliQuery(const SigningContext &c, Arg base, Arg tradeNo, Arg merchantOrderNo, Arg merchantId,
                        Arg appAuthToken);
// The refund amount is yuan text, rounded to whole fen and written with two decimals: "0.5" goes
// out as "0.50", while "0" throws InvalidAmount.
std::string GetAlirefund(const SigningContext &c, Arg base, Arg tradeNo, Arg merchantOrderNo, Arg refundAmount,
                         Arg merchantId, Arg operatorId, Arg appAuthToken);
// Takes its arguments in the same order as GetpayBillUrlstr, so calls to the two look alike and
// only the name selects the route.
std::string GetAlipayBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                                Arg merchantId, Arg shopId, Arg operatorId, Arg flag);

}  // namespace tovan
