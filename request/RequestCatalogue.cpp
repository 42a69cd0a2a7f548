/*
 * Maps each payment-service call to its method name and its list of keys, then has the URL signed.
 * The builders hand their pairs to Sign, which writes them as "key-value" and passes them to
 * BuildSignedUrl together with the body, route and goods text. BillOne, BillRange and PayCode hold
 * the key lists that several methods share. Payment and refund amounts are converted through
 * PaymentFen while the pairs are being built, so a bad amount throws InvalidAmount before anything
 * is signed. The functions keep no state and send nothing.
 */
#include "request/RequestCatalogue.h"

#include <initializer_list>
#include <utility>

#include "request/Money.h"

namespace tovan {

namespace {

using Pairs = std::initializer_list<std::pair<std::string_view, std::string>>;

// Parameters go out in the order the pairs are written, and an empty value still yields an entry
// such as "bill_date2-". The pair list refers to temporaries of the calling expression, so it may
// be read here but not stored. Builders that name no route get kRouteZfmod.
std::string Sign(const SigningContext &c, Arg base, std::string_view method, Arg body, Pairs pairs,
                 std::string_view route = kRouteZfmod, Arg goods = {}) {
    RequestParams params;
    params.reserve(pairs.size() + 2);
    for (const auto &[key, value] : pairs) {
        params.push_back(std::string(key) + "-" + value);
    }
    return BuildSignedUrl(params, c, base, body, method, route, goods);
}

// The pair values are owned strings, and a string_view does not convert to one implicitly.
std::string S(Arg text) { return std::string(text); }
// Payments and refunds: at least 1 fen. The Alipay side carries the same fen value as yuan text.
std::string PayFen(Arg yuan) { return std::to_string(PaymentFen(yuan)); }
// Going through fen settles rounding and form: "5" becomes "5.00" and "12.345" becomes 1234 fen,
// then "12.34". Anything that rounds below 1 fen throws.
std::string PayYuan(Arg yuan) { return FenToYuanText(PaymentFen(yuan)); }
// Only empty text takes the fallback; a single space is kept. The result is a view of one of the
// arguments, so that argument must outlive its use.
Arg OrDefault(Arg text, Arg fallback) { return text.empty() ? fallback : text; }

// One-date statements keep the second date key but leave it empty, so the key list equals that of
// BillRange. Type "1" is sent as "SUCCESS"; a type StatementType does not know goes out unchanged.
std::string BillOne(const SigningContext &c, Arg base, std::string_view method, Arg date, Arg type, Arg merchantId,
                    Arg shopId) {
    return Sign(c, base, method, {},
                {{"bill_date1", S(date)}, {"bill_date2", ""}, {"bill_type", StatementType(type)},
                 {"sjid", S(merchantId)}, {"shopid", S(shopId)}});
}

// Both dates are passed on as given; their format and order are not checked here.
std::string BillRange(const SigningContext &c, Arg base, std::string_view method, Arg fromDate, Arg toDate,
                      Arg type, Arg merchantId, Arg shopId) {
    return Sign(c, base, method, {},
                {{"bill_date1", S(fromDate)}, {"bill_date2", S(toDate)}, {"bill_type", StatementType(type)},
                 {"sjid", S(merchantId)}, {"shopid", S(shopId)}});
}

// GetPaycodeUrlstr and GetPaycodeadrUrlstr differ only in the method name they pass, so a key
// changed here changes both.
std::string PayCode(const SigningContext &c, Arg base, std::string_view method, Arg productId, Arg body, Arg total,
                    Arg orderNo, Arg merchantId, Arg shopId, Arg goodsTag) {
    return Sign(c, base, method, OrDefault(body, kDefaultPayBody),
                {{"product_id", S(OrDefault(productId, kDefaultProductId))}, {"shopid", S(shopId)},
                 {"goods_tag", S(goodsTag)}, {"total", PayFen(total)}, {"sjid", S(merchantId)}, {"bill", S(orderNo)}});
}

}  // namespace

// The total arrives as yuan text and leaves as fen, so "12.30" is sent as "total-1230". An empty
// body is replaced by kDefaultPayBody.
std::string GetPayUrlstr(const SigningContext &c, Arg base, Arg authCode, Arg body, Arg total, Arg merchantId,
                         Arg orderNo, Arg shopId, Arg goodsTag) {
    return Sign(c, base, "wxfkpay", OrDefault(body, kDefaultPayBody),
                {{"auth_code", S(authCode)}, {"shopid", S(shopId)}, {"total", PayFen(total)}, {"sjid", S(merchantId)},
                 {"goods_tag", S(goodsTag)}, {"bill", S(orderNo)}});
}

// Both identifiers are sent even when one is empty; the function does not require either.
std::string GetQueryUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId) {
    return Sign(c, base, "wxorderquery", {},
                {{"transaction_id", S(transactionId)}, {"bill", S(orderNo)}, {"sjid", S(merchantId)}});
}

// Both amounts go through PayFen on their own, so each must be at least 1 fen: "10" and "2.50"
// become 1000 and 250. The two are not compared with each other.
std::string GetRefundUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId,
                            Arg total, Arg refundAmount, Arg shopId, Arg userId) {
    return Sign(c, base, "wxrefund", {},
                {{"transaction_id", S(transactionId)}, {"bill", S(orderNo)}, {"total", PayFen(total)},
                 {"refund", PayFen(refundAmount)}, {"sjid", S(merchantId)}, {"shopid", S(shopId)},
                 {"user_id", S(userId)}});
}

// Carries no amount, so unlike GetRefundUrlstr it has no conversion that could throw
// InvalidAmount.
std::string GetVipRefundUrlstr(const SigningContext &c, Arg base, Arg orderNo, Arg merchantId, Arg shopId,
                               Arg userId) {
    return Sign(c, base, "viprefund", {},
                {{"bill", S(orderNo)}, {"sjid", S(merchantId)}, {"shopid", S(shopId)}, {"user_id", S(userId)}});
}

std::string GetPaycodeUrlstr(const SigningContext &c, Arg base, Arg productId, Arg body, Arg total, Arg orderNo,
                             Arg merchantId, Arg shopId, Arg goodsTag) {
    return PayCode(c, base, "wxnative2", productId, body, total, orderNo, merchantId, shopId, goodsTag);
}

std::string GetShopcodeUrlstr(const SigningContext &c, Arg base, Arg payUrl, Arg subAppId, Arg shop,
                              Arg merchantKey, Arg merchantNumber) {
    // Three values are packed into the body, each followed by "@", the last one included: "7", "k"
    // and "9" give "7@k@9@". The shop is also sent separately as "shopid".
    const std::string body = S(shop) + "@" + S(merchantKey) + "@" + S(merchantNumber) + "@";
    return Sign(c, base, "wxewm", body, {{"payurl", S(payUrl)}, {"subappid", S(subAppId)}, {"shopid", S(shop)}});
}

// Differs from GetBillstrUrlstr in the method name alone.
std::string GetBillUrlstr(const SigningContext &c, Arg base, Arg date, Arg type, Arg merchantId, Arg shopId) {
    return BillOne(c, base, "wxbillone", date, type, merchantId, shopId);
}

std::string GetBillstrUrlstr(const SigningContext &c, Arg base, Arg date, Arg type, Arg merchantId, Arg shopId) {
    return BillOne(c, base, "wxbillstr", date, type, merchantId, shopId);
}

// Has the BillRange keys plus "operator" and "flag", and therefore lists them itself.
std::string GetpayBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId, Arg operatorId, Arg flag) {
    return Sign(c, base, "zfmodbill", {},
                {{"bill_date1", S(fromDate)}, {"bill_date2", S(toDate)}, {"bill_type", StatementType(type)},
                 {"sjid", S(merchantId)}, {"shopid", S(shopId)}, {"operator", S(operatorId)}, {"flag", S(flag)}});
}

// The type is sent as given here, without StatementType, so "1" stays "1" instead of becoming
// "SUCCESS".
std::string GetVipbillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId, Arg appId, Arg flag) {
    return Sign(c, base, "vipbill", {},
                {{"bill_date1", S(fromDate)}, {"bill_date2", S(toDate)}, {"bill_type", S(type)},
                 {"sjid", S(merchantId)}, {"appid", S(appId)}, {"shopid", S(shopId)}, {"flag", S(flag)}});
}

// Shares its key list with UpdateAllBillUrlstr; only the method name tells the two requests apart.
std::string UpdateBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                             Arg merchantId, Arg shopId) {
    return BillRange(c, base, "wxgetpaybill", fromDate, toDate, type, merchantId, shopId);
}

std::string UpdateAllBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                                Arg merchantId, Arg shopId) {
    return BillRange(c, base, "wxAllpaybill", fromDate, toDate, type, merchantId, shopId);
}

// Three builders use the method "loginusers". They differ in the keys they send and in the flag,
// which the caller has to choose to suit the request.
std::string Getloginusers(const SigningContext &c, Arg base, Arg userId, Arg password, Arg flag) {
    return Sign(c, base, "loginusers", {}, {{"user_id", S(userId)}, {"password", S(password)}, {"flag", S(flag)}});
}

// The old password travels under "password", the same key Getloginusers uses, and the new one
// under "newpassword".
std::string GetChangeusers(const SigningContext &c, Arg base, Arg userId, Arg oldPassword, Arg newPassword,
                           Arg flag) {
    return Sign(c, base, "loginusers", {},
                {{"user_id", S(userId)}, {"password", S(oldPassword)}, {"newpassword", S(newPassword)},
                 {"flag", S(flag)}});
}

// Every field is sent, empty ones included, so a caller cannot leave one out by passing empty
// text.
std::string GetUpdateusers(const SigningContext &c, Arg base, Arg userId, Arg password, Arg userName, Arg level,
                           Arg companyId, Arg shopId, Arg contactTel, Arg flag) {
    return Sign(c, base, "loginusers", {},
                {{"user_id", S(userId)}, {"password", S(password)}, {"user_name", S(userName)}, {"level", S(level)},
                 {"companyid", S(companyId)}, {"shopid", S(shopId)}, {"contact_tel", S(contactTel)},
                 {"flag", S(flag)}});
}

// The edition goes out under the key "id".
std::string Getversion(const SigningContext &c, Arg base, Arg edition) {
    return Sign(c, base, "version", {}, {{"id", S(edition)}});
}

// Sends the same keys as GetQueryUrlstr under another method name.
std::string GetReverseUrlstr(const SigningContext &c, Arg base, Arg transactionId, Arg orderNo, Arg merchantId) {
    return Sign(c, base, "wxreverse", {},
                {{"transaction_id", S(transactionId)}, {"bill", S(orderNo)}, {"sjid", S(merchantId)}});
}

// The order number alone identifies the order, yet "transaction_id" is still sent, with an empty
// value.
std::string GetCloseUrlstr(const SigningContext &c, Arg base, Arg orderNo, Arg merchantId) {
    return Sign(c, base, "wxclose", {}, {{"transaction_id", ""}, {"bill", S(orderNo)}, {"sjid", S(merchantId)}});
}

std::string GetPaycodeadrUrlstr(const SigningContext &c, Arg base, Arg productId, Arg body, Arg total,
                                Arg orderNo, Arg merchantId, Arg shopId, Arg goodsTag) {
    return PayCode(c, base, "wxqrcode", productId, body, total, orderNo, merchantId, shopId, goodsTag);
}

// The body has no default here, so empty text stays empty. The total is converted to fen as in the
// other payments on this route.
std::string GetFkfspay(const SigningContext &c, Arg base, Arg body, Arg orderNo, Arg userId, Arg shopId,
                       Arg companyId, Arg total, Arg paymentMethodId) {
    return Sign(c, base, "fkfspay", body,
                {{"shopid", S(shopId)}, {"companyid", S(companyId)}, {"total", PayFen(total)}, {"userid", S(userId)},
                 {"fkid", S(paymentMethodId)}, {"bill", S(orderNo)}});
}

// Identifies the company by "companyid" where GetpayBillUrlstr sends "sjid", and adds the payment
// method as "fkid". The type still passes through StatementType.
std::string GetFkfsBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                              Arg paymentMethodId, Arg companyId, Arg shopId, Arg operatorId, Arg flag) {
    return Sign(c, base, "fkfsbill", {},
                {{"bill_date1", S(fromDate)}, {"bill_date2", S(toDate)}, {"bill_type", StatementType(type)},
                 {"companyid", S(companyId)}, {"shopid", S(shopId)}, {"operator", S(operatorId)},
                 {"fkid", S(paymentMethodId)}, {"flag", S(flag)}});
}

// All values are plain text copied as given, with no conversion and no default.
std::string GetNewJB(const SigningContext &c, Arg base, Arg companyId, Arg shopId, Arg operatorId, Arg userName,
                     Arg remark) {
    return Sign(c, base, "payjbnew", {},
                {{"shopid", S(shopId)}, {"companyid", S(companyId)}, {"operator", S(operatorId)},
                 {"username", S(userName)}, {"beizhu", S(remark)}});
}

// The total amount and count are copied as text, not run through the money conversions. Their form
// is thus up to the caller, and a zero amount is accepted.
std::string GetSaveJB(const SigningContext &c, Arg base, Arg companyId, Arg shopId, Arg handoverId, Arg remark,
                      Arg handoverDate, Arg totalAmount, Arg totalCount) {
    return Sign(c, base, "payjbsave", {},
                {{"shopid", S(shopId)}, {"companyid", S(companyId)}, {"jbid", S(handoverId)}, {"beizhu", S(remark)},
                 {"JBRQ", S(handoverDate)}, {"ZJE", S(totalAmount)}, {"ZBS", S(totalCount)}});
}

// Only "total" is checked and rewritten with two decimals; "utotal" is sent exactly as given, so
// it may be empty. This is the one builder that passes a goods text, which goes to BuildSignedUrl
// beside the parameters, as the body does.
std::string GetAlibarpay(const SigningContext &c, Arg base, Arg orderNo, Arg authCode, Arg total,
                         Arg secondAmount, Arg shopId, Arg storeId, Arg userId, Arg appId, Arg partnerId,
                         Arg subject, Arg body, Arg goods, Arg appAuthToken) {
    return Sign(c, base, "alibarpay", body,
                {{"bill", S(orderNo)}, {"auth_code", S(authCode)}, {"total", PayYuan(total)}, {"utotal", S(secondAmount)},
                 {"shopid", S(shopId)}, {"user_id", S(userId)}, {"app_id", S(appId)}, {"subject", S(subject)},
                 {"PID", S(partnerId)}, {"app_auth_token", S(appAuthToken)}, {"StoreId", S(storeId)}},
                kRouteF2fpay, goods);
}

// The route must be named explicitly, because Sign would otherwise fall back to kRouteZfmod.
std::string GetAliQuery(const SigningContext &c, Arg base, Arg tradeNo, Arg merchantOrderNo, Arg merchantId,
                        Arg appAuthToken) {
    return Sign(c, base, "aliquery", {},
                {{"trade_no", S(tradeNo)}, {"out_trade_no", S(merchantOrderNo)}, {"app_auth_token", S(appAuthToken)},
                 {"sjid", S(merchantId)}},
                kRouteF2fpay);
}

// The refund is sent as yuan with two decimals, so "3" becomes "3.00", whereas GetRefundUrlstr
// sends fen. The original total is not part of this request.
std::string GetAlirefund(const SigningContext &c, Arg base, Arg tradeNo, Arg merchantOrderNo, Arg refundAmount,
                         Arg merchantId, Arg operatorId, Arg appAuthToken) {
    return Sign(c, base, "alirefund", {},
                {{"trade_no", S(tradeNo)}, {"out_trade_no", S(merchantOrderNo)}, {"refund_fee", PayYuan(refundAmount)},
                 {"app_auth_token", S(appAuthToken)}, {"sjid", S(merchantId)}, {"operator", S(operatorId)}},
                kRouteF2fpay);
}

// Keys and their order match GetpayBillUrlstr; the method name and the route differ.
std::string GetAlipayBillUrlstr(const SigningContext &c, Arg base, Arg fromDate, Arg toDate, Arg type,
                                Arg merchantId, Arg shopId, Arg operatorId, Arg flag) {
    return Sign(c, base, "alipaybill", {},
                {{"bill_date1", S(fromDate)}, {"bill_date2", S(toDate)}, {"bill_type", StatementType(type)},
                 {"sjid", S(merchantId)}, {"shopid", S(shopId)}, {"operator", S(operatorId)}, {"flag", S(flag)}},
                kRouteF2fpay);
}

}  // namespace tovan
