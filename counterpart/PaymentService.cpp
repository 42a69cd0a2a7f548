/*
 * Answers the payment requests of the terminals from the database: payments, queries, closes,
 * refunds, logins and shift handovers. Call runs Dispatch inside a transaction, and Dispatch
 * passes the decoded parameters to the handler of the named method, which returns JSON text. The
 * handlers share the orders table, where FindOrder looks a row up within one way of payment. A
 * scenario derived from the payment code decides whether an order is paid, refused or left
 * waiting, and later queries move a waiting one on. Card payments also change a member's balance,
 * which refunds and reversals restore through CreditMemberOrder.
 */
#include "counterpart/PaymentService.h"

#include <algorithm>
#include <cmath>

#include "counterpart/OrderLists.h"
#include "counterpart/Scenarios.h"
#include "request/JsonLimits.h"

namespace tovan::counterpart {

namespace {

// Failure of the request itself: return_code is FAIL and result_code is absent. WeChatRefusal is
// for business refusals, where return_code is SUCCESS and result_code FAIL, so a reader has to
// test both fields in that order.
OrderedJson WeChatFailure(const std::string &message) {
    return {{"return_code", "FAIL"}, {"return_msg", message}};
}

OrderedJson WeChatRefusal(const std::string &errCode, const std::string &des) {
    return {{"return_code", "SUCCESS"}, {"return_msg", "OK"},    {"result_code", "FAIL"},
            {"err_code", errCode},      {"err_code_des", des}};
}

// code gives the broad class, such as 40004 for a business failure or 10003 for a payment still
// waiting, and sub_code the precise reason.
OrderedJson AlipayRefusal(const std::string &code, const std::string &msg, const std::string &subCode,
                          const std::string &subMsg) {
    return {{"code", code}, {"msg", msg}, {"sub_code", subCode}, {"sub_msg", subMsg}};
}

OrderedJson AlipayBusinessFailure(const std::string &subCode, const std::string &subMsg) {
    return AlipayRefusal("40004", "Business Failed", subCode, subMsg);
}

const char *StateDescription(const std::string &state) {
    if (state == "SUCCESS") return "支付成功";
    if (state == "REFUND") return "转入退款";
    if (state == "NOTPAY") return "未支付";
    if (state == "CLOSED") return "已关闭";
    if (state == "REVOKED") return "已撤销";
    if (state == "USERPAYING") return "用户支付中";
    if (state == "PAYERROR") return "支付失败";
    return "";
}

// result_code SUCCESS says that the order was found, not that it was paid; trade_state tells that.
// return_msg is VIP when the order has a member_openid, which WeChatPay stores for member cards.
OrderedJson WeChatOrder(const Row &o) {
    OrderedJson reply = {{"return_code", "SUCCESS"},
                         {"return_msg", o.at("member_openid").empty() ? "OK" : "VIP"},
                         {"result_code", "SUCCESS"},
                         {"err_code", ""},
                         {"err_code_des", ""},
                         {"trade_state", o.at("state")},
                         {"trade_state_desc", StateDescription(o.at("state"))},
                         {"transaction_id", o.at("transaction_id")},
                         {"out_trade_no", o.at("bill")},
                         {"time_end", o.at("time_end")},
                         {"total_fee", Int(o, "total_fen")},
                         {"cash_fee", Int(o, "cash_fen")}};
    return reply;
}

// Advances a waiting order by one query of the customer's phone.
void AdvanceWaiting(ServiceContext &c, Row &order) {
    // Settled orders return unchanged, so repeating a query after the outcome writes nothing. The
    // NOTPAY orders of NativeOrder are not moved either.
    if (order.at("state") != "USERPAYING") return;
    // The preset kind has no branch below, so an order keeps waiting unless its scenario name
    // yields one of the three settling kinds.
    Scenario::Kind kind = Scenario::Kind::PasswordForever;
    ScenarioKindFromName(order.at("scenario"), kind);
    const int polls = static_cast<int>(Int(order, "polls")) + 1;
    const int limit = ScenarioForCode(c.db, order.at("auth_code")).polls;
    std::string state = "USERPAYING";
    // The query that reaches the limit settles the order: with a limit of 3, the first two leave
    // USERPAYING and the third changes the state.
    if (polls >= limit) {
        if (kind == Scenario::Kind::PasswordThenPaid) state = "SUCCESS";
        if (kind == Scenario::Kind::PasswordThenNotPay) state = "NOTPAY";
        if (kind == Scenario::Kind::PasswordThenPayError) state = "PAYERROR";
    }
    // The payment time is that of the successful query, not of the order's creation. Lists and
    // handovers date a payment by it.
    const std::string timeEnd = state == "SUCCESS" ? TimeDigits(c.Now()) : order.at("time_end");
    c.db.Run("UPDATE orders SET polls = ?, state = ?, time_end = ? WHERE bill = ?",
             {std::int64_t{polls}, state, timeEnd, order.at("bill")});
    // Callers build their reply from this row, so it must mirror the update just written.
    order["polls"] = std::to_string(polls);
    order["state"] = state;
    order["time_end"] = timeEnd;
}

std::optional<Row> FindOrder(ServiceContext &c, const std::string &way, const std::string &bill,
                             const std::string &transactionId) {
    // The bill wins when both ids are given: an unknown bill yields nothing even if the
    // transaction id would match. With both empty no query runs.
    if (!bill.empty()) return First(c.db.Query("SELECT * FROM orders WHERE bill = ? AND way = ?", {bill, way}));
    if (!transactionId.empty())
        return First(c.db.Query("SELECT * FROM orders WHERE transaction_id = ? AND way = ?", {transactionId, way}));
    return std::nullopt;
}

// Discount of a member ("9.5" = 95 %), as a fraction of the price paid.
std::int64_t MemberPrice(std::int64_t total, const std::string &discount) {
    const auto tenths = ParseYuan(discount);   // "9.5" -> 950
    // Unreadable text, zero, negative values and 10 or more mean no discount; "10" parses to 1000,
    // which is the full price anyway.
    if (!tenths || *tenths <= 0 || *tenths >= 1000) return total;
    // The result is rounded to the nearest fen: 2000 at "9.5" gives 2000 × 950 / 1000 = 1900, and
    // 333 gives 316.35, so 316.
    return static_cast<std::int64_t>(std::llround(static_cast<double>(total) * static_cast<double>(*tenths) / 1000.0));
}

// A coupon of the shop chosen on the cashier page lowers what the customer pays.
std::int64_t CouponDiscount(const Row &shop, const std::string &goodsTag, std::int64_t total) {
    if (goodsTag.empty()) return 0;
    const auto coupons = ParseOutsideJson<nlohmann::json>(shop.at("goods_info"));
    if (!coupons.is_array()) return 0;
    // The first coupon with the chosen id counts. Its value is held between 0 and total - 1, so at
    // least 1 fen remains to be paid: a coupon of 5 yuan on 100 fen takes off 99. Callers must
    // refuse totals below 1 beforehand, since std::clamp needs a lower bound that is not above the
    // upper one.
    for (const auto &coupon : coupons)
        if (coupon.is_object() && coupon.value("goods_id", "") == goodsTag)
            return std::clamp<std::int64_t>(ParseYuan(coupon.value("goods_price", "")).value_or(0), 0, total - 1);
    return 0;
}

// The Alipay goods list: price times quantity of each entry.
std::int64_t GoodsDiscount(const std::string &goods, std::int64_t total) {
    const auto list = ParseOutsideJson<nlohmann::json>(goods);
    if (!list.is_array()) return 0;
    // Bounded amounts and quantities still multiply beyond 64 bits (10^10 × 10^10): such a product
    // is beyond the total either way. The sum is kept within the total's reach, where it stays
    // whatever follows.
    std::int64_t sum = 0;
    for (const auto &entry : list)
        if (entry.is_object()) {
            // A missing price counts as 0 and a missing quantity as 1, and so do texts that cannot
            // be parsed. The price is converted from yuan to fen: "2.50" with quantity "2" is 250
            // × 2 = 500.
            const std::int64_t price = ParseAmountYuan(entry.value("price", "")).value_or(0);
            const std::int64_t quantity = ParseAmountFen(entry.value("quantity", "1")).value_or(1);
            std::int64_t product = 0;
            // After an overflow product holds a wrapped value, so the signs of the two factors
            // decide which end of the range replaces it.
            if (__builtin_mul_overflow(price, quantity, &product)) product = (price < 0) != (quantity < 0) ? -total : total;
            sum = std::clamp<std::int64_t>(sum + std::clamp<std::int64_t>(product, -total, total), -total, total);
        }
    // Negative entries may lower the sum, but the discount is held at 0 or above, and at least 1
    // fen stays to be paid. As in CouponDiscount, total has to be 1 or more.
    return std::clamp<std::int64_t>(sum, 0, total - 1);
}

void CreditMemberOrder(ServiceContext &c, const std::string &bill, const std::string &reason) {
    // The refunded = 0 condition makes a second call for the same bill do nothing, so the balance
    // is credited once. A bill without a member order returns here too, which lets callers skip
    // that check.
    const auto order = First(c.db.Query("SELECT * FROM member_orders WHERE out_trade_no = ? AND refunded = 0", {bill}));
    if (!order) return;
    c.db.Run("UPDATE members SET balance_fen = balance_fen + ? WHERE openid = ?",
             {Int(*order, "total_fen"), order->at("openid")});
    c.db.Run("UPDATE member_orders SET refunded = 1, reason = ?, refund_time = ? WHERE out_trade_no = ?",
             {reason, TimeDigits(c.Now()), bill});
}

}  // namespace

std::string PaymentService::SignatureRefusal(Route route) {
    if (route == Route::F2fpay)
        return ReplyText(AlipayRefusal("40001", "Invalid Arguments", "isv.invalid-signature", "签名验证失败，请检查签名"));
    return ReplyText(WeChatFailure("签名错误"));
}

std::string PaymentService::UnknownMethodRefusal(Route route, const std::string &method) {
    if (route == Route::F2fpay)
        return ReplyText(AlipayRefusal("40002", "Invalid Arguments", "isv.invalid-method", "不存在的方法名:" + method));
    return ReplyText(WeChatFailure("不存在的接口:" + method));
}

MethodReply PaymentService::Call(Route route, const std::string &method, const DecodedRequest &request,
                                 const Params &extras) {
    // The handler's reads and writes run in one transaction, such as a balance check and the
    // deduction after it. Refusals are ordinary return values; exceptions land in the catch below
    // and become a system error in the format of the route.
    try {
        return context_.db.Transaction([&] { return Dispatch(route, method, request, extras); });
    } catch (const std::exception &e) {
        if (route == Route::F2fpay)
            return {ReplyText(AlipayRefusal("20000", "Service Currently Unavailable", "aop.unknow-error", e.what()))};
        return {ReplyText(WeChatFailure(std::string("系统错误:") + e.what()))};
    }
}

MethodReply PaymentService::Dispatch(Route route, const std::string &m, const DecodedRequest &request,
                                     const Params &extras) {
    const Params &p = request.params;
    // The F2fpay route knows the four Alipay methods and the others know the rest, so a name sent
    // to the wrong route is answered as unknown. Only that answer sets the second field of the
    // reply to false.
    if (route == Route::F2fpay) {
        if (m == "alibarpay") return {AlipayPay(p, request)};
        if (m == "aliquery") return {AlipayQuery(p)};
        if (m == "alirefund") return {AlipayRefund(p)};
        if (m == "alipaybill") return {AlipayBill(context_, p)};
        return {UnknownMethodRefusal(route, m), false};
    }
    if (m == "loginusers") return {Login(p)};
    if (m == "version") return {Version(p)};
    if (m == "wxfkpay") return {WeChatPay(p, request.body)};
    if (m == "wxorderquery") return {WeChatQuery(p)};
    // Closing and reversing share one handler; true allows a paid order to be undone, which a
    // plain close refuses.
    if (m == "wxclose") return {WeChatClose(p, false)};
    if (m == "wxreverse") return {WeChatClose(p, true)};
    if (m == "wxrefund") return {WeChatRefund(p, extras)};
    if (m == "viprefund") return {StoredValueRefund(p, extras)};
    if (m == "wxnative2" || m == "wxqrcode") return {NativeOrder(p, m)};
    if (m == "wxewm") return {ShopCode(p)};
    if (m == "fkfspay") return {OtherPayment(p, request.body, extras)};
    if (m == "zfmodbill") return {WeChatBill(context_, p)};
    // Both names ask for a single day as a list: the end date becomes the start date, and a
    // statistics flag is overwritten. The parameters are copied because the request is const.
    if (m == "wxbillone" || m == "wxbillstr") {
        Params day = p;
        day["bill_date2"] = Get(p, "bill_date1");
        day["flag"] = "0";
        return {WeChatBill(context_, day)};
    }
    if (m == "fkfsbill") return {OtherPaymentBill(context_, p)};
    if (m == "vipbill") return {MemberBill(context_, p)};
    if (m == "wxgetpaybill" || m == "wxAllpaybill") return {Synchronise(p)};
    if (m == "payjbnew") return {NewHandover(p)};
    if (m == "payjbsave") return {SaveHandover(p)};
    return {UnknownMethodRefusal(route, m), false};
}

// Three operations share this method: the flag loginhx logs in, xgmm changes the password, and
// with neither flag the presence of user_name and level saves a user.
std::string PaymentService::Login(const Params &p) {
    const std::string user = Get(p, "user_id");
    const std::string flag = Get(p, "flag");
    auto &db = context_.db;
    const auto cashier = First(db.Query("SELECT * FROM cashiers WHERE user_id = ?", {user}));
    if (flag == "loginhx") {
        if (!cashier || cashier->at("password") != Get(p, "password"))
            return ReplyText(WeChatFailure("用户名或密码错误"));
        const auto shop = First(db.Query("SELECT * FROM shops WHERE companyid = ? AND shopid = ?",
                                         {cashier->at("companyid"), cashier->at("shopid")}));
        if (!shop) return ReplyText(WeChatFailure("该用户没有所属门店"));
        // A key stored for the cashier takes the place of the shop's. NULL is tested in SQL, so no
        // row means that the cashier has none and the shop's key_zfb is sent.
        const auto key = db.Query("SELECT key_zfb FROM cashiers WHERE user_id = ? AND key_zfb IS NOT NULL", {user});
        OrderedJson shopinfo;
        for (const char *field : {"companyid", "shopid", "shopname"}) shopinfo[field] = shop->at(field);
        shopinfo["level"] = cashier->at("level");
        for (const char *field : {"mchid_wx", "mainid_zfb", "goodstag", "appsecret_zfb", "appid_zfb", "alipayStoreId",
                                  "appid_wx", "printmod", "key_wx"})
            shopinfo[field] = shop->at(field);
        shopinfo["key_zfb"] = key.empty() ? shop->at("key_zfb") : key[0].at("key_zfb");
        shopinfo["FKFSSTR"] = shop->at("FKFSSTR");
        shopinfo["rate"] = shop->at("rate");
        OrderedJson reply = {{"return_code", "SUCCESS"}, {"shopinfo", shopinfo}};
        for (const char *field : {"goods_info", "fp_info", "shoplist"}) {
            // These columns hold JSON as text. What parses is nested in the reply as real JSON,
            // while empty or invalid text is passed on as a plain string, so a badly filled column
            // does not break the login.
            const std::string &text = shop->at(field);
            OrderedJson value = ParseOutsideJson<OrderedJson>(text);
            reply[field] = text.empty() || value.is_discarded() ? OrderedJson(text) : value;
        }
        return ReplyText(reply);
    }
    if (flag == "xgmm") {
        // The terminal shows this reply as it stands, so it is a plain JSON string.
        if (!cashier || cashier->at("password") != Get(p, "password")) return ReplyText("原密码错误，修改失败！");
        const std::string fresh = Get(p, "newpassword");
        if (fresh.empty()) return ReplyText("新密码不能为空！");
        db.Run("UPDATE cashiers SET password = ? WHERE user_id = ?", {fresh, user});
        return ReplyText("密码修改成功！");
    }
    if (p.count("user_name") && p.count("level")) {
        if (user.empty() || Get(p, "password").empty()) return ReplyText(WeChatFailure("用户名和密码不能为空"));
        // One statement creates or changes a user. For an existing user_id the listed columns are
        // all overwritten, so the caller has to send the full record; key_zfb is not listed and
        // keeps its value.
        db.Run("INSERT INTO cashiers (user_id, password, level, companyid, shopid, user_name, contact_tel) "
               "VALUES (?,?,?,?,?,?,?) ON CONFLICT(user_id) DO UPDATE SET password = excluded.password, "
               "level = excluded.level, companyid = excluded.companyid, shopid = excluded.shopid, "
               "user_name = excluded.user_name, contact_tel = excluded.contact_tel",
               {user, Get(p, "password"), Get(p, "level"), Get(p, "companyid"), Get(p, "shopid"), Get(p, "user_name"),
                Get(p, "contact_tel")});
        return ReplyText(OrderedJson{{"return_code", "SUCCESS"}, {"return_msg", "用户资料已保存"}});
    }
    return ReplyText(WeChatFailure("未知的操作:" + flag));
}

std::string PaymentService::Version(const Params &p) {
    const auto row = First(context_.db.Query("SELECT * FROM versions WHERE edition = ?", {Get(p, "id")}));
    if (!row) return ReplyText(OrderedJson{{"version", "1.0.0"}, {"updatemsg", ""}, {"flag", 0}});
    return ReplyText(OrderedJson{{"version", row->at("version")},
                                 {"updatemsg", row->at("updatemsg")},
                                 {"flag", ParseFen(row->at("flag")).value_or(0)}});
}

std::string PaymentService::WeChatPay(const Params &p, const std::string &body) {
    auto &db = context_.db;
    const std::string code = Get(p, "auth_code");
    const std::string bill = Get(p, "bill");
    const auto total = ParseAmountFen(Get(p, "total"));
    if (bill.empty()) return ReplyText(WeChatFailure("缺少参数bill"));
    if (!total) return ReplyText(WeChatFailure("total不是有效的金额"));
    // The comparison in ORDER BY is 1 for a shop whose name equals the shopid parameter and 0 for
    // others, so DESC puts the match first. Without a match, some shop of the same merchant is
    // still taken.
    const auto shop = First(db.Query("SELECT * FROM shops WHERE mchid_wx = ? ORDER BY shopname = ? DESC LIMIT 1",
                                     {Get(p, "sjid"), Get(p, "shopid")}));
    // The empty sjid is tested as well, because shops stored with an empty merchant number would
    // match it.
    if (!shop || Get(p, "sjid").empty()) return ReplyText(WeChatFailure("商户号不存在"));
    if (!IsAlphanumeric(code)) return ReplyText(WeChatRefusal("AUTH_CODE_INVALID", "付款码无效，请顾客刷新付款码"));
    if (*total <= 0) return ReplyText(WeChatRefusal("PARAM_ERROR", "支付金额必须大于0"));

    if (auto existing = FindOrder(context_, "wx", bill, {})) {
        // A repeated request with the same bill number answers the stored order; it never pays twice.
        if (existing->at("auth_code") != code || Int(*existing, "total_fen") != *total)
            return ReplyText(WeChatRefusal("OUT_TRADE_NO_USED", "商户订单号重复"));
        if (existing->at("state") == "PAYERROR") {
            const Scenario s = ScenarioForCode(db, code);
            return ReplyText(WeChatRefusal(s.errCode, s.errCodeDes));
        }
        // Sending the payment again does not count as a poll; it takes WeChatQuery to advance the
        // order.
        if (existing->at("state") == "USERPAYING") return ReplyText(WeChatRefusal("USERPAYING", "需要用户输入支付密码"));
        return ReplyText(WeChatOrder(*existing));
    }

    const std::time_t now = context_.Now();
    // The station is what follows the first "~" of the body: "abc~K1" gives K1, and a body without
    // "~" gives an empty text. It is stored as operator, which the lists send as area.
    const std::string station = body.find('~') == std::string::npos ? std::string() : body.substr(body.find('~') + 1);
    const std::string transactionId = NewId("42", now);
    // Holds what is the same for each outcome; the caller adds state, paid amount, scenario and
    // member. time_end is filled for SUCCESS and otherwise left empty until the order is paid.
    auto insert = [&](const std::string &state, std::int64_t cash, const std::string &scenario,
                      const std::string &member) {
        db.Run("INSERT INTO orders (bill, way, companyid, shopid, merchant, auth_code, total_fen, cash_fen, state, "
               "transaction_id, time_end, created, body, operator, scenario, goods_tag, device_info, member_openid) "
               "VALUES (?, 'wx', ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
               {bill, shop->at("companyid"), shop->at("shopid"), Get(p, "sjid"), code, *total, cash, state,
                transactionId, state == "SUCCESS" ? TimeDigits(now) : std::string(), TimeDigits(now), body, station,
                scenario, Get(p, "goods_tag"), Get(p, "shopid"), member});
    };

    // The scanned code is tried as a member card before the wallet scenarios. The company is part
    // of the search, so a card of another company is not charged here.
    const auto member = First(db.Query("SELECT * FROM members WHERE cardcode = ? AND companyid = ?",
                                       {code, shop->at("companyid")}));
    if (member) {
        const std::int64_t price = MemberPrice(*total, member->at("discount"));
        // A short balance still stores the order, as PAYERROR with nothing deducted, so a query
        // can report it. A balance equal to the price is enough.
        if (Int(*member, "balance_fen") < price) {
            insert("PAYERROR", price, "refused", member->at("openid"));
            return ReplyText(WeChatRefusal("NOTENOUGH", "会员卡余额不足"));
        }
        db.Run("UPDATE members SET balance_fen = balance_fen - ? WHERE openid = ?", {price, member->at("openid")});
        insert("SUCCESS", price, "paid", member->at("openid"));
        // total_fen is the price after discount here, the amount CreditMemberOrder gives back
        // later: 2000 at "9.5" stores 1900 with a discount of 100, and a refund returns 1900 to
        // the balance.
        db.Run("INSERT INTO member_orders (out_trade_no, openid, companyid, total_fen, discount_fen, time_end, "
               "device_info) VALUES (?,?,?,?,?,?,?)",
               {bill, member->at("openid"), shop->at("companyid"), price, *total - price, TimeDigits(now),
                shop->at("shopname")});
        return ReplyText(WeChatOrder(*FindOrder(context_, "wx", bill, {})));
    }

    const Scenario s = ScenarioForCode(db, code);
    // The coupon lowers cash_fen and leaves total_fen alone, because a repeated request and a
    // later refund are both compared with the full total.
    const std::int64_t paid = *total - CouponDiscount(*shop, Get(p, "goods_tag"), *total);
    switch (s.kind) {
    case Scenario::Kind::InvalidCode:   // not a wallet's code: bad input, nothing is stored
        return ReplyText(WeChatRefusal(s.errCode, s.errCodeDes));
    // The refusal is stored so that a repeat of the bill meets the PAYERROR branch above and a
    // query finds the order.
    case Scenario::Kind::Refused:
        insert("PAYERROR", *total, s.name, {});
        return ReplyText(WeChatRefusal(s.errCode, s.errCodeDes));
    case Scenario::Kind::Paid:
        insert("SUCCESS", paid, s.name, {});
        return ReplyText(WeChatOrder(*FindOrder(context_, "wx", bill, {})));
    // The remaining kinds wait for the customer. The scenario name is stored with the order
    // because AdvanceWaiting and WeChatClose read it later to decide how the wait ends.
    default:
        insert("USERPAYING", paid, s.name, {});
        return ReplyText(WeChatRefusal("USERPAYING", "需要用户输入支付密码"));
    }
}

std::string PaymentService::WeChatQuery(const Params &p) {
    auto order = FindOrder(context_, "wx", Get(p, "bill"), Get(p, "transaction_id"));
    // An order of another merchant is answered as if it did not exist. Orders stored without a
    // merchant skip the comparison.
    if (!order || (!order->at("merchant").empty() && order->at("merchant") != Get(p, "sjid")))
        return ReplyText(WeChatRefusal("ORDERNOTEXIST", "此交易订单号不存在"));
    AdvanceWaiting(context_, *order);
    return ReplyText(WeChatOrder(*order));
}

std::string PaymentService::WeChatClose(const Params &p, bool reverse) {
    auto order = FindOrder(context_, "wx", Get(p, "bill"), Get(p, "transaction_id"));
    if (!order || (!order->at("merchant").empty() && order->at("merchant") != Get(p, "sjid")))
        return ReplyText(WeChatRefusal("ORDERNOTEXIST", "此交易订单号不存在"));
    const std::string &state = order->at("state");
    const std::string &scenario = order->at("scenario");
    auto setState = [&](const std::string &next, const std::string &timeEnd) {
        context_.db.Run("UPDATE orders SET state = ?, time_end = ? WHERE bill = ?", {next, timeEnd, order->at("bill")});
    };
    const OrderedJson closed = {{"return_code", "SUCCESS"}, {"return_msg", "OK"}, {"result_code", "SUCCESS"},
                                {"err_code", ""},           {"err_code_des", ""}};
    // A reversal works from any state but REFUND. A paid member order gets its money back first; a
    // second reversal finds REVOKED, skips the credit and succeeds again. Revoked orders leave the
    // payment lists and handover amounts, which select SUCCESS and REFUND.
    if (reverse) {
        if (state == "REFUND") return ReplyText(WeChatRefusal("TRADE_ERROR", "订单已退款，不能撤销"));
        if (state == "SUCCESS") CreditMemberOrder(context_, order->at("bill"), "撤销");
        setState("REVOKED", order->at("time_end"));
        return ReplyText(closed);
    }
    // Plays a customer who pays while the close is under way: the order turns SUCCESS and the
    // close is refused, so the caller has to treat it as a sale.
    if (state == "USERPAYING" && scenario == "paid_on_close") {
        setState("SUCCESS", TimeDigits(context_.Now()));
        return ReplyText(WeChatRefusal("ORDERPAID", "订单已支付，不能发起关单"));
    }
    // Nothing is written, so the order stays USERPAYING and a reversal can still end it.
    if (state == "USERPAYING" && scenario == "close_fails")
        return ReplyText(WeChatRefusal("SYSTEMERROR", "系统错误，请稍后再试"));
    if (state == "SUCCESS" || state == "REFUND") return ReplyText(WeChatRefusal("ORDERPAID", "订单已支付，不能发起关单"));
    // Closing twice succeeds without another write. NOTPAY, PAYERROR and the remaining waiting
    // orders become CLOSED.
    if (state != "CLOSED" && state != "REVOKED") setState("CLOSED", order->at("time_end"));
    return ReplyText(closed);
}

std::string PaymentService::WeChatRefund(const Params &p, const Params &extras) {
    auto &db = context_.db;
    const auto order = FindOrder(context_, "wx", Get(p, "bill"), Get(p, "transaction_id"));
    if (!order || (!order->at("merchant").empty() && order->at("merchant") != Get(p, "sjid")))
        return ReplyText(WeChatRefusal("ORDERNOTEXIST", "订单不存在"));
    const auto refund = ParseAmountFen(Get(p, "refund"));
    const auto total = ParseAmountFen(Get(p, "total"));
    // Tested ahead of the general state check so that a repeated refund gets its own error code
    // instead of the one for unpaid orders.
    if (order->at("state") == "REFUND") return ReplyText(WeChatRefusal("REFUND_EXISTS", "订单已全额退款，不能重复退款"));
    if (order->at("state") != "SUCCESS") return ReplyText(WeChatRefusal("TRADE_STATE_ERROR", "订单未支付，不能退款"));
    // The limit is the full price, not the cash paid after a coupon. The request must also repeat
    // that price in total, which stops a refund whose amount belongs to a different order.
    if (!refund || *refund <= 0 || *refund > Int(*order, "total_fen"))
        return ReplyText(WeChatRefusal("PARAM_ERROR", "退款金额无效"));
    if (!total || *total != Int(*order, "total_fen"))
        return ReplyText(WeChatRefusal("INVALID_REQUEST", "订单金额与原订单不一致"));
    const std::time_t now = context_.Now();
    const std::string refundId = NewId("50", now);
    const std::string reason = Get(extras, "reason");
    // The values go in by position, without a column list, so they must follow the column order of
    // refunds. The other two inserts into this table depend on it too.
    db.Run("INSERT INTO refunds VALUES (?,?,?,?,?,?)",
           {refundId, order->at("bill"), *refund, TimeDigits(now), Get(p, "user_id"), reason});
    db.Run("UPDATE orders SET state = 'REFUND' WHERE bill = ?", {order->at("bill")});
    CreditMemberOrder(context_, order->at("bill"), reason);
    return ReplyText(OrderedJson{{"return_code", "SUCCESS"},
                                 {"return_msg", "OK"},
                                 {"result_code", "SUCCESS"},
                                 {"err_code", ""},
                                 {"err_code_des", ""},
                                 {"refund_id", refundId},
                                 {"out_trade_no", order->at("bill")},
                                 {"transaction_id", order->at("transaction_id")},
                                 {"total_fee", Int(*order, "total_fen")},
                                 {"refund_fee", *refund},
                                 {"cash_fee", Int(*order, "cash_fen")}});
}

std::string PaymentService::StoredValueRefund(const Params &p, const Params &extras) {
    auto &db = context_.db;
    const std::string bill = Get(p, "bill");
    const auto order = First(db.Query("SELECT * FROM member_orders WHERE out_trade_no = ?", {bill}));
    // sjid is compared with the company id here, while the WeChat handlers compare it with the
    // merchant number.
    if (!order || order->at("companyid") != Get(p, "sjid"))
        return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", "订单不存在"}, {"out_trade_no", bill}});
    if (order->at("refunded") != "0")
        return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", "该订单已经退款"}, {"out_trade_no", bill}});
    const std::string reason = Get(extras, "reason");
    CreditMemberOrder(context_, bill, reason);
    // A bill paid through WeChatPay also has a WeChat order. Marking it keeps the two tables in
    // step, and a later WeChatRefund then answers REFUND_EXISTS. A member order without such a row
    // is finished after the credit.
    if (auto wx = FindOrder(context_, "wx", bill, {}); wx && wx->at("state") == "SUCCESS") {
        // The row carries the price before discount because the lists show the payment with that
        // figure: an order of 2000 paid with 1900 is listed as 2000 and -2000, while the member
        // gets 1900 back.
        db.Run("INSERT INTO refunds VALUES (?,?,?,?,?,?)",
               {NewId("50", context_.Now()), bill, Int(*wx, "total_fen"), TimeDigits(context_.Now()),
                Get(p, "user_id"), reason});
        db.Run("UPDATE orders SET state = 'REFUND' WHERE bill = ?", {bill});
    }
    return ReplyText(OrderedJson{{"return_code", "SUCCESS"}, {"return_msg", "退款成功"}, {"out_trade_no", bill}});
}

std::string PaymentService::NativeOrder(const Params &p, const std::string &method) {
    auto &db = context_.db;
    const std::string bill = Get(p, "bill");
    const auto total = ParseAmountFen(Get(p, "total"));
    const auto shop = First(db.Query("SELECT * FROM shops WHERE mchid_wx = ? LIMIT 1", {Get(p, "sjid")}));
    if (!shop || Get(p, "sjid").empty()) return ReplyText(WeChatFailure("商户号不存在"));
    if (bill.empty() || !total || *total <= 0) return ReplyText(WeChatRefusal("PARAM_ERROR", "订单号或金额无效"));
    // Unlike in WeChatPay, a repeated bill is refused even with the same amount: the prepay id of
    // the first reply is not stored and could not be given again.
    if (FindOrder(context_, "wx", bill, {})) return ReplyText(WeChatRefusal("OUT_TRADE_NO_USED", "商户订单号重复"));
    const std::time_t now = context_.Now();
    const std::string prepay = NewId("wx", now);
    // The order starts as NOTPAY without a payment time. AdvanceWaiting acts on USERPAYING alone,
    // so queries go on reporting it as unpaid until a close or reversal changes it.
    db.Run("INSERT INTO orders (bill, way, companyid, shopid, merchant, total_fen, cash_fen, state, transaction_id, "
           "created, device_info, scenario) VALUES (?, 'wx', ?,?,?,?,?, 'NOTPAY', ?,?,?, 'password_forever')",
           {bill, shop->at("companyid"), shop->at("shopid"), Get(p, "sjid"), *total, *total, NewId("42", now),
            TimeDigits(now), Get(p, "shopid")});
    return ReplyText(OrderedJson{{"return_code", "SUCCESS"},
                                 {"return_msg", "OK"},
                                 {"result_code", "SUCCESS"},
                                 {"trade_type", "NATIVE"},
                                 {"prepay_id", prepay},
                                 {"code_url", "weixin://wxpay/bizpayurl?pr=" + prepay + "&m=" + method},
                                 {"out_trade_no", bill}});
}

std::string PaymentService::ShopCode(const Params &p) {
    const std::string payUrl = Get(p, "payurl");
    if (payUrl.empty()) return ReplyText(WeChatFailure("缺少参数payurl"));
    // The separator depends on whether payurl already has a query part: "a" becomes "a?shop=" and
    // "a?b=1" becomes "a?b=1&shop=", each followed by the shop id.
    return ReplyText(OrderedJson{{"return_code", "SUCCESS"},
                                 {"return_msg", "OK"},
                                 {"code_url", payUrl + (payUrl.find('?') == std::string::npos ? "?" : "&") +
                                                  "shop=" + Get(p, "shopid") + "&appid=" + Get(p, "subappid")}});
}

std::string PaymentService::OtherPayment(const Params &p, const std::string &body, const Params &extras) {
    auto &db = context_.db;
    const std::string bill = Get(p, "bill");
    const auto total = ParseAmountFen(Get(p, "total"));
    const std::string fkid = Get(p, "fkid");
    auto refuse = [](const std::string &msg) { return ReplyText(OrderedJson{{"code", "1"}, {"msg", msg}}); };
    const auto shop = First(db.Query("SELECT * FROM shops WHERE companyid = ? AND shopid = ?",
                                     {Get(p, "companyid"), Get(p, "shopid")}));
    if (!shop) return refuse("门店不存在");
    if (bill.empty()) return refuse("订单号不能为空");
    if (!total) return refuse("金额无效");
    if (*total <= 0) return refuse("收款金额必须大于0");
    if (fkid != "1" && fkid != "2") return refuse("付款方式不存在");
    // Built from the stored row, so a repeated request gets the same answer as the first, with the
    // original time_end.
    auto success = [](const Row &o) {
        return ReplyText(OrderedJson{{"code", "0"},
                                     {"msg", "收款成功"},
                                     {"trade_no", o.at("bill")},
                                     {"out_trade_no", o.at("bill")},
                                     {"time_end", o.at("time_end")},
                                     {"total_amount", FenToYuanText(Int(o, "total_fen"))}});
    };
    // A repeat with equal amount and payment kind returns the stored sale and adds no second one;
    // the same bill with another amount or kind is a conflict.
    if (auto existing = FindOrder(context_, "fkfs", bill, {})) {
        if (Int(*existing, "total_fen") != *total || existing->at("fkid") != fkid) return refuse("订单号重复");
        return success(*existing);
    }
    const std::string now = TimeDigits(context_.Now());
    // The payment is complete when it arrives: SUCCESS at once, time_end equal to created, and
    // cash_fen equal to total_fen because no discount applies.
    db.Run("INSERT INTO orders (bill, way, companyid, shopid, total_fen, cash_fen, state, transaction_id, time_end, "
           "created, body, operator, fkid, remark, device_info) VALUES (?, 'fkfs', ?,?,?,?, 'SUCCESS', ?,?,?,?,?,?,?,?)",
           {bill, shop->at("companyid"), shop->at("shopid"), *total, *total, "F" + bill, now, now, body,
            Get(p, "userid"), fkid, Get(extras, "beiz"), shop->at("shopname")});
    return success(*FindOrder(context_, "fkfs", bill, {}));
}

std::string PaymentService::Synchronise(const Params &p) {
    const std::string from = NormalizeDate(Get(p, "bill_date1"));
    const std::string to = NormalizeDate(Get(p, "bill_date2"));
    if (from.empty() || to.empty()) return ReplyText(WeChatFailure("日期格式错误"));
    // No order is changed; the reply just counts the paid and refunded ones, both end days
    // included. COUNT returns one row even when nothing matches, so rows[0] exists.
    const auto rows = context_.db.Query(
        "SELECT COUNT(*) AS n FROM orders WHERE way = 'wx' AND merchant = ? AND state IN ('SUCCESS','REFUND') "
        "AND substr(time_end, 1, 8) BETWEEN ? AND ?",
        {Get(p, "sjid"), from, to});
    return ReplyText(OrderedJson{{"return_code", "SUCCESS"},
                                 {"return_msg", "同步完成"},
                                 {"count", ParseFen(rows[0].at("n")).value_or(0)}});
}

namespace {

// Figures of one payment way in one shift, in fen. amount is the takings before refunds and refund
// is zero or negative, so their sum is the net figure.
struct WayFigures {
    std::int64_t amount = 0, refund = 0, count = 0, refundCount = 0;
};

// args serves both queries, so both need the same placeholders in the same order: those of where,
// then start and end. The range excludes start and includes end; since the next shift starts at
// this end, a payment in that second is not counted there again. Refunds go by their own time and
// may belong to an order of an earlier shift.
WayFigures Figures(Database &db, const std::string &where, const std::vector<Value> &args) {
    WayFigures f;
    const auto p = db.Query("SELECT COALESCE(SUM(total_fen),0) AS s, COUNT(*) AS n FROM orders o WHERE " + where +
                                " AND o.state IN ('SUCCESS','REFUND') AND o.time_end > ? AND o.time_end <= ?",
                            args);
    f.amount = ParseFen(p[0].at("s")).value_or(0);
    f.count = ParseFen(p[0].at("n")).value_or(0);
    const auto r = db.Query("SELECT COALESCE(SUM(r.amount_fen),0) AS s, COUNT(*) AS n FROM refunds r JOIN orders o "
                            "ON o.bill = r.bill WHERE " + where + " AND r.time_end > ? AND r.time_end <= ?",
                            args);
    f.refund = -ParseFen(r[0].at("s")).value_or(0);
    f.refundCount = ParseFen(r[0].at("n")).value_or(0);
    return f;
}

}  // namespace

std::string PaymentService::NewHandover(const Params &p) {
    auto &db = context_.db;
    const std::string company = Get(p, "companyid");
    const std::string shopId = Get(p, "shopid");
    auto refuse = [](const std::string &msg) { return ReplyText(OrderedJson{{"code", "1"}, {"msg", msg}}); };
    if (db.Query("SELECT 1 FROM shops WHERE companyid = ? AND shopid = ?", {company, shopId}).empty())
        return refuse("门店不存在");
    const std::time_t now = context_.Now();
    // Only a saved handover moves the start of the next shift, so the payments of an unconfirmed
    // draft are included again. Without a saved one the shift starts at midnight of the current
    // day.
    const auto last = db.Query("SELECT bill_time2 FROM handovers WHERE companyid = ? AND shopid = ? AND saved = 1 "
                               "ORDER BY jbid DESC LIMIT 1",
                               {company, shopId});
    const std::string start = last.empty() ? TimeDigits(now).substr(0, 8) + "000000" : last[0].at("bill_time2");
    const std::string end = TimeDigits(now);
    const std::string where = "o.companyid = ? AND o.shopid = ?";
    // Arranges the values as Figures needs them: company and shop, then an fkid if the call gives
    // one, then the range, as in {company, shop, "1", start, end}.
    auto figures = [&](const std::string &extra, std::vector<Value> args) {
        args.insert(args.begin(), {company, shopId});
        args.push_back(start);
        args.push_back(end);
        return Figures(db, where + extra, args);
    };
    const WayFigures wx = figures(" AND o.way = 'wx'", {});
    const WayFigures ali = figures(" AND o.way = 'ali'", {});
    const WayFigures first = figures(" AND o.way = 'fkfs' AND o.fkid = ?", {std::string("1")});
    const WayFigures second = figures(" AND o.way = 'fkfs' AND o.fkid = ?", {std::string("2")});

    // A flat object: the terminal reads the figures from the first "{" to the first "}".
    OrderedJson reply = {{"code", "0"}, {"msg", "ok"}};
    // The values are plain texts and must stay so, because a nested object would bring an earlier
    // "}" and cut off the figures after it.
    auto put = [&](const char *amount, const char *refund, const char *count, const char *refundCount,
                   const WayFigures &f) {
        reply[amount] = FenToYuanText(f.amount);
        reply[refund] = FenToYuanText(f.refund);
        reply[count] = std::to_string(f.count);
        reply[refundCount] = std::to_string(f.refundCount);
    };
    put("wxje", "wxtk", "wxbs", "wxtkbs", wx);
    put("zfbje", "zfbtk", "zfbbs", "zfbtkbs", ali);
    put("FKJE1", "FKTK1", "FKBS1", "TKBS1", first);
    put("FKJE2", "FKTK2", "FKBS2", "TKBS2", second);
    reply["bill_time1"] = DigitsToDashed(start);
    reply["bill_time2"] = DigitsToDashed(end);
    reply["DATEMAIN"] = DateDashed(now);

    // An unsaved handover of the shop is reused, so asking repeatedly refreshes one draft instead
    // of piling up unfinished rows.
    const auto pending = db.Query("SELECT jbid FROM handovers WHERE companyid = ? AND shopid = ? AND saved = 0 "
                                  "ORDER BY jbid DESC LIMIT 1",
                                  {company, shopId});
    std::string jbid;
    if (pending.empty()) {
        // Inserted with empty figures because the stored reply contains jbid, which is known only
        // after the insert; the update below fills them in.
        db.Run("INSERT INTO handovers (companyid, shopid, username, operator, bill_time1, bill_time2, datemain, figures) "
               "VALUES (?,?,?,?,?,?,?, '')",
               {company, shopId, Get(p, "username"), Get(p, "operator"), start, end, DateDashed(now)});
        jbid = std::to_string(db.LastInsertId());
    } else {
        jbid = pending[0].at("jbid");
    }
    reply["jbid"] = jbid;
    db.Run("UPDATE handovers SET username = ?, operator = ?, bill_time1 = ?, bill_time2 = ?, datemain = ?, figures = ? "
           "WHERE jbid = ?",
           {Get(p, "username"), Get(p, "operator"), start, end, DateDashed(now), ReplyText(reply), jbid});
    return ReplyText(reply);
}

std::string PaymentService::SaveHandover(const Params &p) {
    auto &db = context_.db;
    auto refuse = [](const std::string &msg) { return ReplyText(OrderedJson{{"code", "1"}, {"msg", msg}}); };
    const auto row = First(db.Query("SELECT * FROM handovers WHERE jbid = ? AND companyid = ? AND shopid = ?",
                                    {Get(p, "jbid"), Get(p, "companyid"), Get(p, "shopid")}));
    if (!row) return refuse("交班记录不存在，请重新交班");
    // Once saved, a shift's bill_time2 is the start of the next one, so a second submission is
    // refused and leaves the stored remark and totals as they are.
    if (row->at("saved") != "0") return refuse("该班次已经交班，请勿重复提交");
    db.Run("UPDATE handovers SET saved = 1, beizhu = ?, zje = ?, zbs = ? WHERE jbid = ?",
           {Get(p, "beizhu"), Get(p, "ZJE"), Get(p, "ZBS"), row->at("jbid")});
    return ReplyText(OrderedJson{{"code", "0"}, {"msg", "交班成功"}});
}

namespace {

// Amounts leave as yuan texts. total_amount is the full price, and the other two are what was paid
// after the goods discount: 2000 fen with 500 off means 20 yuan and 15 yuan.
OrderedJson AlipayOrder(const Row &o) {
    const std::string total = FenToYuanText(ParseFen(o.at("total_fen")).value_or(0));
    const std::string paid = FenToYuanText(ParseFen(o.at("cash_fen")).value_or(0));
    return {{"code", "10000"},
            {"msg", "Success"},
            {"trade_no", o.at("transaction_id")},
            {"out_trade_no", o.at("bill")},
            {"buyer_logon_id", "159****5620"},
            {"gmt_payment", DigitsToDashed(o.at("time_end"))},
            {"total_amount", total},
            {"receipt_amount", paid},
            {"buyer_pay_amount", paid}};
}

}  // namespace

std::string PaymentService::AlipayPay(const Params &p, const DecodedRequest &request) {
    auto &db = context_.db;
    const std::string bill = Get(p, "bill");
    const std::string code = Get(p, "auth_code");
    const auto total = ParseAmountYuan(Get(p, "total"));
    const auto shop = First(db.Query("SELECT * FROM shops WHERE appid_zfb = ? LIMIT 1", {Get(p, "app_id")}));
    // The app_id that selects the shop is stored as the order's merchant, and AlipayQuery and
    // AlipayRefund compare it with their sjid. The empty value is refused because shops with an
    // empty appid_zfb would match it.
    if (!shop || Get(p, "app_id").empty())
        return ReplyText(AlipayRefusal("40002", "Invalid Arguments", "isv.invalid-app-id", "无效的AppID参数"));
    if (bill.empty()) return ReplyText(AlipayRefusal("40002", "Invalid Arguments", "isv.missing-out-trade-no", "缺少商户订单号"));
    if (!total || *total <= 0)
        return ReplyText(AlipayRefusal("40002", "Invalid Arguments", "isv.invalid-total-amount", "订单金额无效"));
    if (!IsAlphanumeric(code)) return ReplyText(AlipayBusinessFailure("ACQ.PAYMENT_AUTH_CODE_INVALID", "付款码无效"));
    if (auto existing = FindOrder(context_, "ali", bill, {})) {
        if (existing->at("auth_code") != code || Int(*existing, "total_fen") != *total)
            return ReplyText(AlipayBusinessFailure("ACQ.TRADE_HAS_SUCCESS", "交易已存在"));
        if (existing->at("state") == "SUCCESS") return ReplyText(AlipayOrder(*existing));
        const Scenario s = ScenarioForCode(db, code);
        return ReplyText(AlipayBusinessFailure(s.errCode, s.errCodeDes));
    }
    const Scenario s = ScenarioForCode(db, code);
    // Returns before anything is stored, so the bill number stays free for another try with a
    // valid code.
    if (s.kind == Scenario::Kind::InvalidCode) return ReplyText(AlipayBusinessFailure(s.errCode, s.errCodeDes));
    const std::time_t now = context_.Now();
    // Paid keeps SUCCESS, Refused becomes PAYERROR, and the other kinds wait as USERPAYING until
    // AlipayQuery advances them.
    std::string state = "SUCCESS";
    if (s.kind == Scenario::Kind::Refused) state = "PAYERROR";
    else if (s.kind != Scenario::Kind::Paid) state = "USERPAYING";
    db.Run("INSERT INTO orders (bill, way, companyid, shopid, merchant, auth_code, total_fen, cash_fen, state, "
           "transaction_id, time_end, created, body, operator, scenario, goods, device_info) "
           "VALUES (?, 'ali', ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
           {bill, shop->at("companyid"), shop->at("shopid"), Get(p, "app_id"), code, *total,
            *total - GoodsDiscount(request.goods, *total), state,
            NewId("2026", now), state == "SUCCESS" ? TimeDigits(now) : std::string(), TimeDigits(now), request.body,
            Get(p, "user_id"), s.name, request.goods, shop->at("shopname")});
    if (state == "PAYERROR") return ReplyText(AlipayBusinessFailure(s.errCode, s.errCodeDes));
    if (state == "USERPAYING")
        return ReplyText(AlipayRefusal("10003", "order success pay inprocess", "ACQ.USER_PAYING", "等待用户付款"));
    return ReplyText(AlipayOrder(*FindOrder(context_, "ali", bill, {})));
}

std::string PaymentService::AlipayQuery(const Params &p) {
    auto order = FindOrder(context_, "ali", Get(p, "out_trade_no"), Get(p, "trade_no"));
    if (!order || order->at("merchant") != Get(p, "sjid"))
        return ReplyText(AlipayBusinessFailure("ACQ.TRADE_NOT_EXIST", "交易不存在"));
    // Has to come before the reply is built, because this query may itself complete the payment
    // and set its time.
    AdvanceWaiting(context_, *order);
    OrderedJson reply = AlipayOrder(*order);
    const std::string &state = order->at("state");
    // What is neither paid nor waiting is reported as closed, refunded and refused orders
    // included.
    reply["trade_status"] = state == "SUCCESS" ? "TRADE_SUCCESS" : state == "USERPAYING" ? "WAIT_BUYER_PAY" : "TRADE_CLOSED";
    reply["send_pay_date"] = DigitsToDashed(order->at("time_end"));
    reply.erase("gmt_payment");
    return ReplyText(reply);
}

std::string PaymentService::AlipayRefund(const Params &p) {
    auto &db = context_.db;
    const auto order = FindOrder(context_, "ali", Get(p, "out_trade_no"), Get(p, "trade_no"));
    if (!order || order->at("merchant") != Get(p, "sjid"))
        return ReplyText(AlipayBusinessFailure("ACQ.TRADE_NOT_EXIST", "交易不存在"));
    if (order->at("state") == "REFUND") return ReplyText(AlipayBusinessFailure("ACQ.TRADE_HAS_CLOSE", "交易已经全额退款"));
    if (order->at("state") != "SUCCESS") return ReplyText(AlipayBusinessFailure("ACQ.TRADE_STATUS_ERROR", "交易状态不合法"));
    const auto refund = ParseAmountYuan(Get(p, "refund_fee"));
    // The amount arrives in yuan and is compared in fen with the full price: on an order of 1990,
    // "19.90" passes and "19.91" is refused.
    if (!refund || *refund <= 0 || *refund > Int(*order, "total_fen"))
        return ReplyText(AlipayBusinessFailure("ACQ.REFUND_AMT_NOT_EQUAL_TOTAL", "退款金额超限"));
    const std::time_t now = context_.Now();
    // AlipayPay takes nothing from a member's balance, so no CreditMemberOrder follows as it does
    // in WeChatRefund. The reason is stored as an empty text.
    db.Run("INSERT INTO refunds VALUES (?,?,?,?,?,?)",
           {NewId("R", now), order->at("bill"), *refund, TimeDigits(now), Get(p, "operator"), std::string()});
    db.Run("UPDATE orders SET state = 'REFUND' WHERE bill = ?", {order->at("bill")});
    return ReplyText(OrderedJson{{"code", "10000"},
                                 {"msg", "Success"},
                                 {"trade_no", order->at("transaction_id")},
                                 {"out_trade_no", order->at("bill")},
                                 {"buyer_logon_id", "159****5620"},
                                 {"fund_change", "Y"},
                                 {"refund_fee", FenToYuanText(*refund)},
                                 {"gmt_refund_pay", TimeDashed(now)}});
}

}  // namespace tovan::counterpart
